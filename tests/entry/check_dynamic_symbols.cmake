# Checks the dynamic symbol table of a shared library with nm -D: it defines
# exactly the expected symbols (the C++ runtime's included ones are hidden).
#   cmake -DNM=<nm> -DLIBRARY=<lib.so> "-DEXPECTED=a;b" -P check_dynamic_symbols.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE table
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} -D --defined-only ${LIBRARY} failed")
endif()
# Rows are "address type name".
string(REGEX MATCHALL "[^\n]+" rows "${table}")
set(symbols)
foreach(row ${rows})
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${row}")
  list(APPEND symbols ${name})
endforeach()
list(SORT symbols)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT symbols STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} defines: ${symbols}\nexpected exactly: ${expected}")
endif()
message(STATUS "${LIBRARY}: ${symbols}")

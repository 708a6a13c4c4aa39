# Checks a DLL's tables with objdump -p: it exports exactly the expected
# functions under their plain names and imports from KERNEL32 and msvcrt only
# (the C and C++ runtimes are linked in).
#   cmake -DOBJDUMP=<objdump> -DDLL=<file.dll> "-DEXPORTS=<name;...>" -P check_dll_tables.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" import_lines "${dump}")
set(imports)
foreach(line ${import_lines})
  string(REGEX REPLACE "DLL Name: " "" name "${line}")
  string(TOLOWER "${name}" name)
  list(APPEND imports ${name})
endforeach()
list(SORT imports)
if(NOT imports STREQUAL "kernel32.dll;msvcrt.dll")
  message(FATAL_ERROR "imports: ${imports}; expected kernel32.dll and msvcrt.dll only")
endif()

string(FIND "${dump}" "[Ordinal/Name Pointer] Table" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no export name table")
endif()
string(SUBSTRING "${dump}" ${at} -1 names_part)
string(REGEX MATCH "Table[^\n]*\n(\t\\[ *[0-9]+\\] [^\n]+\n)+" names_block "${names_part}")
# Each row "\t[   0] Name" becomes a list element "Name" (CMake lists do not
# split inside brackets, so the rows are rewritten in one go).
string(REGEX REPLACE "^Table[^\n]*\n" "" names_block "${names_block}")
string(REGEX REPLACE "\t\\[ *[0-9]+\\] ([^\n]+)\n" "\\1;" exports "${names_block}")
list(REMOVE_ITEM exports "")
list(SORT exports)
set(expected ${EXPORTS})
list(SORT expected)
if(NOT exports STREQUAL expected)
  message(FATAL_ERROR "exports: ${exports}; expected ${expected}")
endif()
message(STATUS "imports: ${imports}; exports: ${exports}")

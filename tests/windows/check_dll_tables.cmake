# Checks a DLL's tables with objdump -p: it exports exactly the expected
# functions under their plain names and imports from KERNEL32 and msvcrt only
# (the C and C++ runtimes are linked in).
#   cmake -DOBJDUMP=<objdump> -DDLL=<file.dll> "-DEXPORTS=<name;...>" -P check_dll_tables.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/pe_imports.cmake)
lx_pe_imports(${OBJDUMP} ${DLL} imports)
set(dump "${imports_dump}")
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

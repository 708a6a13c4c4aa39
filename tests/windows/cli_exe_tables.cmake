# Checks lximport.exe's import table with objdump -p: it imports from
# KERNEL32 and msvcrt, and otherwise only from ADVAPI32 and SHELL32, which
# every Windows has; no runtime DLL may be needed beside it, and the only DLL
# beside it is the reference library it loads by path.
#   cmake -DOBJDUMP=<objdump> -DEXE=<lximport.exe> -P cli_exe_tables.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/pe_imports.cmake)
lx_pe_imports(${OBJDUMP} ${EXE} imports)
foreach(needed kernel32.dll msvcrt.dll)
  if(NOT needed IN_LIST imports)
    message(FATAL_ERROR "imports: ${imports}; ${needed} is missing")
  endif()
endforeach()
set(others ${imports})
list(REMOVE_ITEM others kernel32.dll msvcrt.dll advapi32.dll shell32.dll)
if(others)
  message(FATAL_ERROR "imports: ${imports}; not every Windows has ${others}")
endif()

get_filename_component(folder ${EXE} DIRECTORY)
file(GLOB beside RELATIVE ${folder} ${folder}/*.dll)
if(NOT beside STREQUAL "lxform.dll")
  message(FATAL_ERROR "DLLs beside ${EXE}: ${beside}; expected lxform.dll alone")
endif()
message(STATUS "imports: ${imports}")

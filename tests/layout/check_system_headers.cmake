# Fails when a file of the tool outside its platform folder includes an
# operating system's own header: the platform layer alone knows the system.
#   cmake -DTOOL_DIR=<tools/cli> -P check_system_headers.cmake
cmake_minimum_required(VERSION 3.25)
set(system_headers
  "unistd\\.h" "fcntl\\.h" "signal\\.h" "spawn\\.h" "poll\\.h" "termios\\.h" "dirent\\.h" "pthread\\.h"
  "sys/[^>]*" "windows\\.h" "winbase\\.h" "io\\.h" "direct\\.h" "process\\.h" "conio\\.h")
list(JOIN system_headers "|" alternatives)
set(offenders)
file(GLOB_RECURSE files RELATIVE ${TOOL_DIR} ${TOOL_DIR}/*.h ${TOOL_DIR}/*.cpp)
foreach(file ${files})
  if(file MATCHES "^platform/")
    continue()
  endif()
  file(STRINGS ${TOOL_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<(${alternatives})>")
  if(includes)
    list(APPEND offenders "${file}: ${includes}")
  endif()
endforeach()
if(NOT files)
  message(FATAL_ERROR "no sources under ${TOOL_DIR}")
endif()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "files outside tools/cli/platform include a system's header:\n${text}")
endif()
message(STATUS "only tools/cli/platform includes a system's header")

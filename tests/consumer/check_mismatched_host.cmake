# Compiles tests/consumer/mismatched_host.c once per case, as C and as C++,
# against the public headers: the control (case 0) must compile, and every
# mismatch must fail with a diagnostic naming the mismatched function. The
# calling-convention case only means something where __stdcall differs from
# __cdecl (32-bit Windows).
#   cmake -DC_COMPILER=... -DCXX_COMPILER=... -DINCLUDE=... -DSOURCE=...
#         [-DWITH_CALLING_CONVENTION=ON] -P check_mismatched_host.cmake
cmake_policy(SET CMP0007 NEW)
set(cases 0: 1:lxClose 2:lxWriteNum 3:lxWriteStr 4:lxBeginChildForm)
if(WITH_CALLING_CONVENTION)
  list(APPEND cases 5:lxOpen)
endif()

set(failures 0)
foreach(compiler ${C_COMPILER} ${CXX_COMPILER})
  set(language c)
  if(compiler STREQUAL "${CXX_COMPILER}")
    set(language c++)
  endif()
  foreach(case IN LISTS cases)
    string(REPLACE ":" ";" case "${case}")
    list(GET case 0 number)
    list(GET case 1 function)
    execute_process(
      COMMAND ${compiler} -x ${language} -fsyntax-only -Wall -Wextra -Werror -I${INCLUDE}
              -DLX_MISMATCH=${number} ${SOURCE}
      RESULT_VARIABLE status ERROR_VARIABLE diagnostics OUTPUT_VARIABLE diagnostics)
    if(number STREQUAL "0")
      if(NOT status EQUAL 0)
        message(SEVERE_ERROR "${language}: the matching definition does not compile:\n${diagnostics}")
        math(EXPR failures "${failures} + 1")
      endif()
    elseif(status EQUAL 0)
      message(SEVERE_ERROR "${language}: case ${number}, a mismatched ${function}, compiled")
      math(EXPR failures "${failures} + 1")
    elseif(NOT diagnostics MATCHES "error: [^\n]*${function}")
      message(SEVERE_ERROR "${language}: case ${number} failed, but not over ${function}:\n${diagnostics}")
      math(EXPR failures "${failures} + 1")
    else()
      string(REGEX MATCH "error: [^\n]*" first "${diagnostics}")
      message(STATUS "${language}: case ${number} refused: ${first}")
    endif()
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) of the host header check failed")
endif()

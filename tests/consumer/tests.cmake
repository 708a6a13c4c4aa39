# In the project's own trees: the host library of tests/consumer built against
# the public host header (the package test builds it again against the
# installed tree and converts through it), and definitions that differ from
# the header, which must not compile.
add_library(lximport_counting_host MODULE ${CMAKE_CURRENT_LIST_DIR}/counting_host.c)
target_include_directories(lximport_counting_host PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_compile_options(lximport_counting_host PRIVATE -Wall -Wextra -Wpedantic -Werror)
if(WIN32)
  set_target_properties(lximport_counting_host PROPERTIES PREFIX "")
endif()

if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(lx_with_calling_convention ON)
else()
  set(lx_with_calling_convention OFF)
endif()
add_test(NAME host_header_mismatches
  COMMAND ${CMAKE_COMMAND} -DC_COMPILER=${CMAKE_C_COMPILER} -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
          -DINCLUDE=${PROJECT_SOURCE_DIR}/include
          -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/mismatched_host.c
          -DWITH_CALLING_CONVENTION=${lx_with_calling_convention}
          -P ${CMAKE_CURRENT_LIST_DIR}/check_mismatched_host.cmake)

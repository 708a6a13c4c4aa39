# Helpers shared by the conversion and converter tests: the recording host,
# the recording trace, the test-return builder and the in-process runs.
# A test program links them with target_link_libraries(<test> PRIVATE lx_test_support).
add_library(lx_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/recording_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recording_trace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/return_builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaded_return.cpp
  ${CMAKE_CURRENT_LIST_DIR}/conversion_run.cpp)
target_include_directories(lx_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(lx_test_support PUBLIC lximport_writer PRIVATE lx_warnings)

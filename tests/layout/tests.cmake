# The library is built from the reading layers alone: none of their files
# includes our writer, whose folder the tools and tests reach on their own.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME reading_layers_without_writer
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
            -DREADING=base,platform,returnfile,decode,convert,forms,target,entry
            -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
endif()

# A folder of the core sees its own headers and those of the folders below it
# only: a file built as decode's finds a returnfile header and stops at a forms
# one.
add_library(lx_core_upward_probe OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/upward_core_include.cpp)
target_link_libraries(lx_core_upward_probe PRIVATE lx_core_decode)
add_test(NAME core_folders_refuse_an_upward_include
  COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target lx_core_upward_probe)
set_tests_properties(core_folders_refuse_an_upward_include PROPERTIES
  PASS_REGULAR_EXPRESSION "form_state\\.h: No such file")

if(TARGET lx_cli_support)
  # Only the tool's platform folder includes a system's own headers.
  add_test(NAME tool_system_headers_in_platform
    COMMAND ${CMAKE_COMMAND} -DTOOL_DIR=${PROJECT_SOURCE_DIR}/tools/cli
            -P ${CMAKE_CURRENT_LIST_DIR}/check_system_headers.cmake)
  # A folder of the tool sees the headers of the folders below it only: a
  # file built as support's that includes a batch header does not compile.
  add_library(lx_cli_upward_probe OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/upward_include.cpp)
  target_link_libraries(lx_cli_upward_probe PRIVATE lx_cli_support)
  add_test(NAME tool_folders_refuse_an_upward_include
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target lx_cli_upward_probe)
  set_tests_properties(tool_folders_refuse_an_upward_include PROPERTIES
    PASS_REGULAR_EXPRESSION "batch_pool\\.h: No such file")
endif()

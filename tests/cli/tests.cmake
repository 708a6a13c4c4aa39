# The command-line tool (native only): its description format and its paths in
# JSON in-process, and the executable itself as people and scripts run it.
if(NOT CMAKE_CROSSCOMPILING AND TARGET lximport_cli)
  find_package(nlohmann_json 3 REQUIRED)
  set(lx_cli_paths
    LX_CLI_PATH="$<TARGET_FILE:lximport_cli>"
    LX_SAMPLE_JSON="${PROJECT_SOURCE_DIR}/examples/sample-return.json"
    LX_SAMPLE_PASSWORD="${PROJECT_SOURCE_DIR}/examples/sample-password.txt"
    LX_LIBRARY_PATH="$<TARGET_FILE:lximport>"
    LX_GOLDEN_DIR="${LX_GOLDEN_DIR}"
    LX_CLI_DOC="${PROJECT_SOURCE_DIR}/docs/cli.md")

  # With the bounds tests' counting operator new, for the parser's heap.
  lx_add_test(cli_description_test ${CMAKE_CURRENT_LIST_DIR}/description_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/json_error_place_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/path_json_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../bounds/heap_counter.cpp)
  target_include_directories(cli_description_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(cli_description_test PRIVATE lximport_cli_support)

  # The rule that makes a password's text the host's bytes.
  lx_add_test(cli_password_text_test ${CMAKE_CURRENT_LIST_DIR}/password_text_test.cpp)
  target_link_libraries(cli_password_text_test PRIVATE lximport_cli_support)

  # The platform layer's files and paths, on this system's source.
  lx_add_test(cli_platform_test ${CMAKE_CURRENT_LIST_DIR}/platform_files_test.cpp)
  target_include_directories(cli_platform_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(cli_platform_test PRIVATE lx_cli_platform)

  # The one place that decides whether an output may be written, over every
  # kind of target; again as an ordinary user when the suite runs as root.
  lx_add_test(cli_output_target_test ${CMAKE_CURRENT_LIST_DIR}/output_target_test.cpp)
  target_include_directories(cli_output_target_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(cli_output_target_test PRIVATE lximport_cli_support)
  add_test(NAME cli_output_target_test_as_user
    COMMAND sh -c "[ \"$(id -u)\" = 0 ] || exit 77; exec setpriv --reuid=nobody --regid=nogroup --clear-groups \"$0\""
            $<TARGET_FILE:cli_output_target_test>)
  set_tests_properties(cli_output_target_test_as_user PROPERTIES SKIP_RETURN_CODE 77)

  # The heap of the passwords and results files and the description at and
  # past their bounds, with the same counting operator new.
  lx_add_test(cli_input_bounds_test ${CMAKE_CURRENT_LIST_DIR}/input_bounds_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../bounds/heap_counter.cpp)
  target_include_directories(cli_input_bounds_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(cli_input_bounds_test PRIVATE lximport_cli_support)

  lx_add_test(cli_commands_test
    ${CMAKE_CURRENT_LIST_DIR}/cli_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/damage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/help_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/passwords_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/prompt_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/report_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/return_openings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cli_runner.cpp)
  target_link_libraries(cli_commands_test PRIVATE lximport_cli_support nlohmann_json::nlohmann_json util)
  target_compile_definitions(cli_commands_test PRIVATE ${lx_cli_paths})
  add_dependencies(cli_commands_test lximport_cli lxform)

  # The manual page, made from docs/cli.md: it has a section for every command
  # the CLI has, NAME names them, it has the sections readers look for, and
  # man renders it without a warning; and no installed text names a build
  # folder.
  add_test(NAME cli_manual_page
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:lximport_cli> -DPAGE=${CMAKE_BINARY_DIR}/docs/lximport.1
            -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/cli_manual_page_install
            -DNO_BUILD_FOLDER=${PROJECT_SOURCE_DIR}/tests/package/check_no_build_folder.sh
            -P ${CMAKE_CURRENT_LIST_DIR}/check_manual_page.cmake)
endif()

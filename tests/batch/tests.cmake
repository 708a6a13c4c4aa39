# lximport batch (native only): the executable run over a mixed folder of
# returns, through the reference library and through a library that crashes,
# hangs or dawdles on chosen returns; the frames it and its workers exchange.
if(NOT CMAKE_CROSSCOMPILING AND TARGET lximport_cli)
  add_library(lxtraphost SHARED ${CMAKE_CURRENT_LIST_DIR}/trap_host.cpp)
  target_link_libraries(lxtraphost PRIVATE lx_warnings ${CMAKE_DL_LIBS})
  target_compile_definitions(lxtraphost PRIVATE LX_TRAP_FORWARD_PATH="$<TARGET_FILE:lxform>")
  add_dependencies(lxtraphost lxform)

  # The batch as people run it, what it keeps when the disk fills or it is
  # killed, and the migration's record it never replaces unasked.
  foreach(test cli_batch_test cli_batch_losses_test cli_batch_names_test cli_batch_record_test)
    string(REPLACE "cli_" "" source ${test})
    lx_add_test(${test}
      ${CMAKE_CURRENT_LIST_DIR}/${source}.cpp
      ${CMAKE_CURRENT_LIST_DIR}/batch_fixture.cpp
      ${CMAKE_CURRENT_LIST_DIR}/../cli/cli_runner.cpp)
    target_include_directories(${test} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
    target_link_libraries(${test} PRIVATE lximport_cli_support nlohmann_json::nlohmann_json util)
    target_compile_definitions(${test} PRIVATE
      LX_CLI_PATH="$<TARGET_FILE:lximport_cli>"
      LX_SAMPLE_JSON="${PROJECT_SOURCE_DIR}/examples/sample-return.json"
      LX_SAMPLE_PASSWORD="${PROJECT_SOURCE_DIR}/examples/sample-password.txt"
      LX_TRAP_HOST_PATH="$<TARGET_FILE:lxtraphost>"
      LX_GOLDEN_DIR="${LX_GOLDEN_DIR}"
      LX_BATCH_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures")
    add_dependencies(${test} lximport_cli lxform lxtraphost)
  endforeach()
  # Reports made a second apart compare byte for byte: they take their time
  # from here.
  set_tests_properties(cli_batch_test PROPERTIES ENVIRONMENT SOURCE_DATE_EPOCH=1767225600)

  foreach(test cli_pipe_frame_test cli_worker_protocol_test)
    string(REPLACE "cli_" "" source ${test})
    lx_add_test(${test} ${CMAKE_CURRENT_LIST_DIR}/${source}.cpp)
    target_link_libraries(${test} PRIVATE lximport_cli_support)
  endforeach()
endif()

# On both systems: the batch's wait for its workers' replies, with stand-in
# workers that reply as each case needs.
if(TARGET lx_cli_platform)
  add_executable(reply_writer ${CMAKE_CURRENT_LIST_DIR}/reply_writer.cpp)
  target_link_libraries(reply_writer PRIVATE lx_cli_platform lx_warnings)
  lx_add_test(cli_worker_wait_test ${CMAKE_CURRENT_LIST_DIR}/worker_wait_test.cpp)
  target_link_libraries(cli_worker_wait_test PRIVATE lx_cli_platform)
  target_compile_definitions(cli_worker_wait_test PRIVATE LX_REPLY_WRITER="$<TARGET_FILE:reply_writer>")
  add_dependencies(cli_worker_wait_test reply_writer)
endif()

# lximport report --open as people run it: natively with a browser stand-in
# that BROWSER or xdg-open finds, and lximport.exe under Wine with a stand-in
# that the shell opens .html pages with.
if(NOT TARGET lximport_cli)
  return()
endif()

if(NOT CMAKE_CROSSCOMPILING)
  set(lx_report_open_cases
    opens_in_reviews_folder two_clients_never_meet foreign_files_kept browser_commands
    xdg_open_and_home named_page refusals protected_prompts_once)
  foreach(case ${lx_report_open_cases})
    add_test(NAME report_open_${case}
      COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/report_open_test.py ${case} $<TARGET_FILE:lximport_cli>
              ${PROJECT_SOURCE_DIR}/examples/sample-return.json ${PROJECT_SOURCE_DIR}/examples/sample-password.txt
              ${CMAKE_CURRENT_BINARY_DIR}/report_open)
    set_tests_properties(report_open_${case} PROPERTIES TIMEOUT 120)
  endforeach()
endif()

if(CMAKE_CROSSCOMPILING)
  add_executable(lx_browser_stand_in ${CMAKE_CURRENT_LIST_DIR}/browser_stand_in_windows.cpp)
  target_link_libraries(lx_browser_stand_in PRIVATE lx_warnings)
  # The Linux tool that packs the returns (tests/windows names it too).
  set(LX_NATIVE_CLI ${PROJECT_SOURCE_DIR}/build/native/tools/cli/lximport
      CACHE FILEPATH "The Linux lximport that lximport.exe is compared with")
  add_test(NAME report_open_exe
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/report_open_exe_test.py $<TARGET_FILE:lximport_cli>
            ${LX_NATIVE_CLI} $<TARGET_FILE:lx_browser_stand_in> ${PROJECT_SOURCE_DIR}/examples/sample-return.json
            ${PROJECT_SOURCE_DIR}/examples/sample-password.txt ${CMAKE_CURRENT_BINARY_DIR}/report_open_exe)
  set_tests_properties(report_open_exe PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()

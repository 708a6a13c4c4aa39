# The Windows side of the tests: everything here runs in the cross build only,
# under Wine.
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

# Wine's first start in a fresh prefix takes a while: one setup test makes the
# prefix before any test program runs (lx_add_test makes them require it).
add_test(NAME wine_prefix COMMAND wineboot --init)
set_tests_properties(wine_prefix PROPERTIES
  FIXTURES_SETUP wine_prefix
  TIMEOUT 900
  ENVIRONMENT "WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDLLOVERRIDES=mscoree,mshtml=")

# Calling the DLL's __stdcall entry as a host does.
add_library(lx_stdcall_call STATIC ${CMAKE_CURRENT_LIST_DIR}/stdcall_call.cpp)
target_include_directories(lx_stdcall_call PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(lx_stdcall_call PRIVATE lx_warnings)

# Both DLLs' export and import tables.
add_test(NAME lximport_dll_tables
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:lximport>
          "-DEXPORTS=TTaxToLedgix\\;VavIDIzoVedezud"
          -P ${CMAKE_CURRENT_LIST_DIR}/check_dll_tables.cmake)
add_test(NAME lxform_dll_tables
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:lxform>
          "-DEXPORTS=lxOpen\\;lxClose\\;lxBeginForm\\;lxBeginChildForm\\;lxEndForm\\;lxWriteNum\\;lxWriteStr"
          -P ${CMAKE_CURRENT_LIST_DIR}/check_dll_tables.cmake)

# The version resources of the binaries that ship, as the SDK's stripped
# copies carry them (the MSI installs the same files).
set(lx_shipped_binaries ${CMAKE_BINARY_DIR}/sdk/bin/lximport.dll ${CMAKE_BINARY_DIR}/sdk/bin/lxform.dll)
if(TARGET lximport_cli)
  list(APPEND lx_shipped_binaries ${CMAKE_BINARY_DIR}/sdk/bin/lximport.exe)
endif()
add_test(NAME windows_version_resources
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/pe_version.py check ${PROJECT_VERSION}
          "${CPACK_PACKAGE_VENDOR}" "${lx_version_copyright}" ${lx_shipped_binaries})

# Hosts that load a DLL for every piece of work and free it again, 10,000
# times in one process, on the DLL files that ship. The lximport.dll host
# converts the sample the native tree packed (the full test run builds that
# tree first); without it the test is skipped.
add_library(lx_reload_cycles STATIC ${CMAKE_CURRENT_LIST_DIR}/reload_cycles.cpp)
target_include_directories(lx_reload_cycles PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(lx_reload_cycles PUBLIC psapi PRIVATE lx_warnings)

set(lx_reload_env "WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
set(LX_NATIVE_SAMPLE_RETURN ${PROJECT_SOURCE_DIR}/build/native/examples/sample-return.ret
    CACHE FILEPATH "The packed sample return the DLL reload test converts")

add_executable(reload_lximport ${CMAKE_CURRENT_LIST_DIR}/reload_lximport.cpp)
target_link_libraries(reload_lximport PRIVATE lx_reload_cycles lx_warnings)
add_dependencies(reload_lximport lximport lxform)
add_test(NAME reload_lximport_dll
  COMMAND sh -c "test -f \"$3\" || exit 77; exec wine \"$0\" \"$1\" \"$2\" \"$3\" \"$4\""
          $<TARGET_FILE:reload_lximport> $<TARGET_FILE:lximport> $<TARGET_FILE:lxform>
          ${LX_NATIVE_SAMPLE_RETURN} ${CMAKE_CURRENT_BINARY_DIR}/reload_lximport.json)
set_tests_properties(reload_lximport_dll PROPERTIES
  ENVIRONMENT "${lx_reload_env}" FIXTURES_REQUIRED wine_prefix SKIP_RETURN_CODE 77 TIMEOUT 900)

add_executable(reload_lxform ${CMAKE_CURRENT_LIST_DIR}/reload_lxform.cpp)
target_link_libraries(reload_lxform PRIVATE lx_reload_cycles lx_warnings)
add_dependencies(reload_lxform lxform)
add_test(NAME reload_lxform_dll
  COMMAND reload_lxform $<TARGET_FILE:lxform> ${CMAKE_CURRENT_BINARY_DIR}/reload_lxform.json)
set_tests_properties(reload_lxform_dll PROPERTIES
  ENVIRONMENT "${lx_reload_env}" FIXTURES_REQUIRED wine_prefix TIMEOUT 900)

# Two threads importing at once, each through its own copy of lxform.dll; the
# outputs must equal the sequential ones. Needs the native sample, as above.
add_executable(two_threads ${CMAKE_CURRENT_LIST_DIR}/two_threads.cpp)
target_link_libraries(two_threads PRIVATE lx_warnings)
add_dependencies(two_threads lximport lxform)
add_test(NAME two_threads_two_hosts
  COMMAND sh -c "test -f \"$3\" || exit 77; exec wine \"$0\" \"$1\" \"$2\" \"$3\" \"$4\""
          $<TARGET_FILE:two_threads> $<TARGET_FILE:lximport> $<TARGET_FILE:lxform>
          ${LX_NATIVE_SAMPLE_RETURN} ${CMAKE_CURRENT_BINARY_DIR}/two_threads)
set_tests_properties(two_threads_two_hosts PROPERTIES
  ENVIRONMENT "${lx_reload_env}" FIXTURES_REQUIRED wine_prefix SKIP_RETURN_CODE 77 TIMEOUT 600)

# File names outside the ANSI code page, through the internal entry (UTF-16
# names) and through the exported function (8-bit names). The split fake host
# imports from a helper DLL, and both are built into a folder of their own,
# where no search but one in the host's own folder finds the helper.
set(lx_split_host_dir ${CMAKE_CURRENT_BINARY_DIR}/split_host)
add_library(lxfakehelper SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_host_helper.cpp)
add_library(lxfakehost_split SHARED ${PROJECT_SOURCE_DIR}/tests/fakehost/fake_host.cpp)
target_compile_definitions(lxfakehost_split PRIVATE LXFAKE_NEEDS_HELPER)
target_link_libraries(lxfakehost_split PRIVATE lxfakehelper)
foreach(dll lxfakehelper lxfakehost_split)
  target_link_libraries(${dll} PRIVATE lx_warnings)
  set_target_properties(${dll} PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${lx_split_host_dir})
endforeach()

lx_add_test(wide_names_test ${CMAKE_CURRENT_LIST_DIR}/wide_names_test.cpp)
target_include_directories(wide_names_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(wide_names_test PRIVATE lx_fakehost_control lx_test_support lx_stdcall_call)
target_compile_definitions(wide_names_test PRIVATE
  LX_SPLIT_HOST_DIR="${lx_split_host_dir}"
  LX_LXFORM_PATH="$<TARGET_FILE:lxform>"
  LX_LIBRARY_PATH="$<TARGET_FILE:lximport>")
add_dependencies(wide_names_test lxfakehost_split lxform lximport)

# The one place that decides whether an output may be written, with what
# only Windows has: device names, the read-only attribute, rights lists.
if(TARGET lximport_cli_support)
  lx_add_test(output_target_windows_test ${CMAKE_CURRENT_LIST_DIR}/output_target_windows_test.cpp)
  target_include_directories(output_target_windows_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(output_target_windows_test PRIVATE lximport_cli_support)

  # Paths past MAX_PATH, in the system's own form, through every file
  # operation of a batch.
  lx_add_test(long_paths_windows_test ${CMAKE_CURRENT_LIST_DIR}/long_paths_windows_test.cpp)
  target_include_directories(long_paths_windows_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(long_paths_windows_test PRIVATE lx_cli_platform)

  # The path a review page names its return by: a share's path stays one.
  lx_add_test(review_place_windows_test ${CMAKE_CURRENT_LIST_DIR}/review_place_windows_test.cpp)
  target_include_directories(review_place_windows_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(review_place_windows_test PRIVATE lx_cli_review)
endif()

# lximport.exe as people run it, against the Linux tool the native tree built
# (skipped when that tree has not been built): every command's cases with the
# same exit statuses, texts and output bytes, names outside the code page,
# paths in Windows form, names that differ only in letter case; the same
# outputs, reviews and packs for the sample and returns of our writer; a
# password typed on Wine's console; and the exe's import table.
if(TARGET lximport_cli)
  set(LX_NATIVE_CLI ${PROJECT_SOURCE_DIR}/build/native/tools/cli/lximport
      CACHE FILEPATH "The Linux lximport that lximport.exe is compared with")
  set(lx_cli_exe_env "WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;LANG=C.UTF-8")
  foreach(mode cases equivalence)
    add_test(NAME cli_exe_${mode}
      COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/cli_exe_compare.py ${mode} ${LX_NATIVE_CLI}
              $<TARGET_FILE:lximport_cli> $<TARGET_FILE:lximport> ${PROJECT_SOURCE_DIR}/examples
              ${CMAKE_CURRENT_BINARY_DIR}/cli_exe_${mode} ${LX_GOLDEN_DIR})
    set_tests_properties(cli_exe_${mode} PROPERTIES
      ENVIRONMENT "${lx_cli_exe_env}" FIXTURES_REQUIRED wine_prefix SKIP_RETURN_CODE 77 TIMEOUT 900)
  endforeach()
  add_test(NAME cli_exe_console
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/cli_exe_console.py ${LX_NATIVE_CLI} $<TARGET_FILE:lximport_cli>
            ${PROJECT_SOURCE_DIR}/examples ${CMAKE_CURRENT_BINARY_DIR}/cli_exe_console)
  set_tests_properties(cli_exe_console PROPERTIES
    ENVIRONMENT "${lx_cli_exe_env}" FIXTURES_REQUIRED wine_prefix SKIP_RETURN_CODE 77 TIMEOUT 300)
  add_test(NAME cli_exe_tables
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DEXE=$<TARGET_FILE:lximport_cli>
            -P ${CMAKE_CURRENT_LIST_DIR}/cli_exe_tables.cmake)
endif()

# The host's code page: a library that records GetACP() and a text it decodes
# sees the same under lximport.exe as under a plain host of lximport.dll, and
# an output name outside that code page still converts.
if(TARGET lximport_cli)
  set(lx_code_page_dir ${CMAKE_CURRENT_BINARY_DIR}/code_page)
  add_library(lxcodepagehost SHARED ${CMAKE_CURRENT_LIST_DIR}/code_page_host.cpp)
  target_include_directories(lxcodepagehost PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(lxcodepagehost PRIVATE lx_warnings)
  set_target_properties(lxcodepagehost PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${lx_code_page_dir})
  add_executable(plain_host ${CMAKE_CURRENT_LIST_DIR}/plain_host.cpp)
  target_link_libraries(plain_host PRIVATE lx_warnings)
  add_dependencies(plain_host lximport lxcodepagehost lximport_cli)
  add_test(NAME cli_exe_code_page
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/code_page_check.py ${LX_NATIVE_CLI} $<TARGET_FILE:lximport_cli>
            $<TARGET_FILE:lximport> $<TARGET_FILE:lxcodepagehost> $<TARGET_FILE:plain_host>
            ${CMAKE_CURRENT_BINARY_DIR}/cli_exe_code_page)
  set_tests_properties(cli_exe_code_page PROPERTIES
    ENVIRONMENT "${lx_cli_exe_env}" FIXTURES_REQUIRED wine_prefix SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()

# lximport.exe batch under Wine, run by a script as people run it: the batch
# tests' cases that hold on Windows, a Greek and CJK tree with --resume, a
# host DLL that crashes or hangs, SIGKILL and Ctrl+C of the batch's Wine
# process, a passwords file Everyone may read, progress on a console, the
# same tree through the Linux batch, a Linux shard beside a Windows one, and
# one batch at a time per OUTDIR's shard and results file, a return past
# MAX_PATH and folders that Windows programs cannot open (the Linux tool is build/native's lximport, which also packs the returns;
# without it the tests are skipped).
if(TARGET lximport_cli)
  set(lx_batch_exe_host_dir ${CMAKE_CURRENT_BINARY_DIR}/batch_exe_host)
  add_library(lxtraphost_exe SHARED ${CMAKE_CURRENT_LIST_DIR}/batch_exe_trap_host.cpp)
  target_include_directories(lxtraphost_exe PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(lxtraphost_exe PRIVATE lx_warnings)
  set_target_properties(lxtraphost_exe PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${lx_batch_exe_host_dir})
  # It passes its calls on to the lxform.dll beside it.
  add_custom_command(TARGET lxtraphost_exe POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:lxform> ${lx_batch_exe_host_dir}/lxform.dll)
  add_dependencies(lxtraphost_exe lxform)

  set(lx_batch_exe_cases
    mixed_tree one_file_once crash_and_hang greek_cjk_resume sigkill_leaves_no_worker ctrl_c
    passwords_everyone_may_read refusals outputs_that_never_hurt host_refuses_write progress equivalence
    shards_shared_with_linux one_batch_at_a_time windows_names)
  foreach(case ${lx_batch_exe_cases})
    add_test(NAME batch_exe_${case}
      COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/batch_exe_test.py ${case})
    set_tests_properties(batch_exe_${case} PROPERTIES
      ENVIRONMENT "LANG=C.UTF-8;WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;LX_EXE=$<TARGET_FILE:lximport_cli>;LX_TRAP_DLL=$<TARGET_FILE:lxtraphost_exe>;LX_NATIVE_CLI=${LX_NATIVE_CLI};LX_SAMPLE_JSON=${PROJECT_SOURCE_DIR}/examples/sample-return.json;LX_SAMPLE_PASSWORD=${PROJECT_SOURCE_DIR}/examples/sample-password.txt"
      FIXTURES_REQUIRED wine_prefix SKIP_RETURN_CODE 77 TIMEOUT 600)
  endforeach()

  # An inheritable handle of the batch's is not usable in a worker.
  add_executable(batch_exe_handle_list ${CMAKE_CURRENT_LIST_DIR}/batch_exe_handle_list.cpp)
  target_link_libraries(batch_exe_handle_list PRIVATE lx_cli_platform lx_warnings)
  # Its streams go through a file: the prefix's services, which the first
  # Wine program of a session starts, keep that program's streams open.
  add_test(NAME batch_exe_handle_list
    COMMAND sh -c "wine \"$0\" >\"$1\" 2>&1; status=$?; cat \"$1\"; exit $status"
            $<TARGET_FILE:batch_exe_handle_list> ${CMAKE_CURRENT_BINARY_DIR}/batch_exe_handle_list.txt)
  set_tests_properties(batch_exe_handle_list PROPERTIES
    ENVIRONMENT "WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
    FIXTURES_REQUIRED wine_prefix TIMEOUT 300)
endif()

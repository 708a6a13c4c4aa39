# The conversion entry point over the recording fake host, and the reference
# form-writing library.
lx_add_test(entry_test ${CMAKE_CURRENT_LIST_DIR}/entry_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_path_test.cpp)
target_link_libraries(entry_test PRIVATE lx_fakehost_control lx_test_support)

lx_add_test(lxform_test ${CMAKE_CURRENT_LIST_DIR}/lxform_test.cpp)
target_compile_definitions(lxform_test PRIVATE LX_LXFORM_PATH="$<TARGET_FILE:lxform>")
add_dependencies(lxform_test lxform)

# One copy of the reference library shared by two and four threads: refusals,
# never a crash, a hang or a mixed return. Natively also under ThreadSanitizer,
# with the library and the program both built with it.
add_executable(lxform_threads ${CMAKE_CURRENT_LIST_DIR}/lxform_threads.cpp)
target_link_libraries(lxform_threads PRIVATE lx_warnings ${CMAKE_DL_LIBS})
add_dependencies(lxform_threads lxform)
set(lxform_thread_programs lxform_threads)
set(lxform_thread_libraries lxform)
if(NOT CMAKE_CROSSCOMPILING AND NOT LX_SANITIZE)
  add_library(lxform_tsan SHARED ${LXFORM_SOURCES})
  target_include_directories(lxform_tsan PRIVATE ${PROJECT_SOURCE_DIR}/lxform ${PROJECT_SOURCE_DIR}/include)
  target_compile_options(lxform_tsan PRIVATE -fsanitize=thread)
  target_link_options(lxform_tsan PRIVATE -fsanitize=thread)
  target_link_libraries(lxform_tsan PRIVATE lx_warnings)
  add_executable(lxform_threads_tsan ${CMAKE_CURRENT_LIST_DIR}/lxform_threads.cpp)
  target_compile_options(lxform_threads_tsan PRIVATE -fsanitize=thread)
  target_link_options(lxform_threads_tsan PRIVATE -fsanitize=thread)
  target_link_libraries(lxform_threads_tsan PRIVATE lx_warnings ${CMAKE_DL_LIBS})
  add_dependencies(lxform_threads_tsan lxform_tsan)
  list(APPEND lxform_thread_programs lxform_threads_tsan)
  list(APPEND lxform_thread_libraries lxform_tsan)
endif()
foreach(program library IN ZIP_LISTS lxform_thread_programs lxform_thread_libraries)
  foreach(threads 2 4)
    add_test(NAME ${program}_${threads}
      COMMAND ${program} $<TARGET_FILE:${library}> ${CMAKE_CURRENT_BINARY_DIR}/${program}_${threads}
              ${threads})
    set_tests_properties(${program}_${threads} PROPERTIES TIMEOUT 300
      ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 exitcode=66")
    if(CMAKE_CROSSCOMPILING)
      set_tests_properties(${program}_${threads} PROPERTIES
        ENVIRONMENT "WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
        FIXTURES_REQUIRED wine_prefix)
    endif()
  endforeach()
endforeach()

# The built shared library through its exports (in the Windows build: the DLL
# called as a __stdcall host calls it).
lx_add_test(exported_library_test ${CMAKE_CURRENT_LIST_DIR}/exported_library_test.cpp)
target_link_libraries(exported_library_test PRIVATE lx_fakehost_control lx_test_support)
target_compile_definitions(exported_library_test PRIVATE LX_LIBRARY_PATH="$<TARGET_FILE:lximport>")
add_dependencies(exported_library_test lximport)
if(WIN32)
  target_link_libraries(exported_library_test PRIVATE lx_stdcall_call)
endif()

if(NOT WIN32)
  # The dynamic symbol tables: the library exports its two functions, the
  # reference form-writing library its seven, and nothing else.
  add_test(NAME lximport_dynamic_symbols
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:lximport>
            "-DEXPECTED=TTaxToLedgix\\;VavIDIzoVedezud"
            -P ${CMAKE_CURRENT_LIST_DIR}/check_dynamic_symbols.cmake)
  add_test(NAME lxform_dynamic_symbols
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:lxform>
            "-DEXPECTED=lxOpen\\;lxClose\\;lxBeginForm\\;lxBeginChildForm\\;lxEndForm\\;lxWriteNum\\;lxWriteStr"
            -P ${CMAKE_CURRENT_LIST_DIR}/check_dynamic_symbols.cmake)
endif()

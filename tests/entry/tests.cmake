# The conversion entry point over the recording fake host, and the reference
# form-writing library.
lx_add_test(entry_test ${CMAKE_CURRENT_LIST_DIR}/entry_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_path_test.cpp)
target_link_libraries(entry_test PRIVATE lx_fakehost_control lx_test_support)

lx_add_test(lxform_test ${CMAKE_CURRENT_LIST_DIR}/lxform_test.cpp)
target_compile_definitions(lxform_test PRIVATE LX_LXFORM_PATH="$<TARGET_FILE:lxform>")
add_dependencies(lxform_test lxform)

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

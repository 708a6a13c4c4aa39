# The conversion entry point over the recording fake host, and the reference
# form-writing library.
lx_add_test(entry_test ${CMAKE_CURRENT_LIST_DIR}/entry_test.cpp)
target_link_libraries(entry_test PRIVATE lx_fakehost_control lx_test_support)

lx_add_test(lxform_test ${CMAKE_CURRENT_LIST_DIR}/lxform_test.cpp)
target_compile_definitions(lxform_test PRIVATE LX_LXFORM_PATH="$<TARGET_FILE:lxform>")
add_dependencies(lxform_test lxform)

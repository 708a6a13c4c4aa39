# The conversion entry point over the recording fake host, and the reference
# form-writing library.
lx_add_test(entry_test ${CMAKE_CURRENT_LIST_DIR}/entry_test.cpp)
target_link_libraries(entry_test PRIVATE lx_fakehost_control lx_test_support)

# The platform layer's large blocks, on each system's own allocator.
lx_add_test(platform_test ${CMAKE_CURRENT_LIST_DIR}/large_block_test.cpp)

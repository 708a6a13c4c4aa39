# Resource bounds: the stack of the deepest accepted nesting on a 1 MiB thread
# (pthreads natively, CreateThread under Wine) and the heap of a conversion
# against the body size (counted by the program's own operator new).
lx_add_test(lx_stack_bounds_test
  ${CMAKE_CURRENT_LIST_DIR}/stack_bounds_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stack_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crafted_bodies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quiet_host.cpp)
if(NOT WIN32)
  find_package(Threads REQUIRED)
  target_link_libraries(lx_stack_bounds_test PRIVATE Threads::Threads)
endif()

include(${PROJECT_SOURCE_DIR}/fuzz/seeds/seed_returns.cmake)
lx_add_test(lx_memory_bounds_test
  ${CMAKE_CURRENT_LIST_DIR}/memory_bounds_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/heap_counter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crafted_bodies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quiet_host.cpp)
target_link_libraries(lx_memory_bounds_test PRIVATE lx_seed_returns)

target_sources(lx_core_target PRIVATE ${CMAKE_CURRENT_LIST_DIR}/target_binding.cpp)

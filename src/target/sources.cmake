target_sources(lximport_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/target_binding.cpp)

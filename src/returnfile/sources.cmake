target_sources(lximport_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/memory_reader.cpp)

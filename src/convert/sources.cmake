target_sources(lximport_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/field_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mapping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schedule.cpp)

target_sources(lx_core_convert PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/field_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mapping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schedule.cpp)

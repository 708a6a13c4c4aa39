target_sources(lx_core_returnfile PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cipher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cipher_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/container_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/header_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/conversion_opening.cpp
  ${CMAKE_CURRENT_LIST_DIR}/return_file.cpp)

# Our writer of return files: descriptions of a return's forms, the body
# written from them (with our compressor) and the container around it.
target_sources(lximport_writer PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/body_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/container_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/form_description.cpp
  ${CMAKE_CURRENT_LIST_DIR}/return_writer.cpp)

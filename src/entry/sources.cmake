# The entry point's steps; the exported functions themselves are compiled into
# the shared library only (library.cmake).
target_sources(lx_core_entry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/conversion_entry.cpp)

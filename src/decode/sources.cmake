# Every file of this folder belongs to the decode library.
file(GLOB lx_decode_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(lx_core_decode PRIVATE ${lx_decode_sources})

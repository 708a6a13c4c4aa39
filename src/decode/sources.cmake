# Every file of this folder belongs to the core library.
file(GLOB lx_decode_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(lximport_core PRIVATE ${lx_decode_sources})

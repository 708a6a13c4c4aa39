# Every converter file of this folder belongs to the core library.
file(GLOB lx_forms_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(lximport_core PRIVATE ${lx_forms_sources})

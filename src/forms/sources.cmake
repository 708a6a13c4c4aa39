# Every converter file of this folder belongs to the forms library.
file(GLOB lx_forms_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(lx_core_forms PRIVATE ${lx_forms_sources})

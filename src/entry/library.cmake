# The shared library the host loads: liblximport.so natively, lximport.dll
# (32-bit, __stdcall entry, static runtimes) with the mingw toolchain. It holds
# the two exported functions over the core library and exports only them.
add_library(lximport SHARED
  ${CMAKE_CURRENT_LIST_DIR}/exports.cpp
  ${LX_PLATFORM_LIBRARY_SOURCES})
target_link_libraries(lximport PRIVATE lximport_core lx_warnings)
target_compile_definitions(lximport PRIVATE LXIMPORT_BUILDING)
# Users of the library (and of its installed package) get its header.
target_include_directories(lximport INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

if(WIN32)
  # lximport.dll, not liblximport.dll; the .def file gives the plain names.
  set_target_properties(lximport PROPERTIES PREFIX "")
  target_sources(lximport PRIVATE ${CMAKE_CURRENT_LIST_DIR}/lximport.def)
else()
  # liblximport.so.4: the major version is the interface's.
  set_target_properties(lximport PROPERTIES VERSION ${PROJECT_VERSION}
                        SOVERSION ${PROJECT_VERSION_MAJOR})
  target_link_options(lximport PRIVATE
    -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/lximport.map
    -Wl,--no-undefined)
  set_target_properties(lximport PROPERTIES LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/lximport.map)
endif()

# The platform layer: the only code that knows Windows from Linux. The loader,
# the file names and the large-block allocator matching the target system go
# into the core; the DLL's load notification
# is compiled into the DLL itself (LX_PLATFORM_LIBRARY_SOURCES, added by
# entry/library.cmake; lxform.dll takes it too), where the C runtime's startup
# code looks for it.
if(WIN32)
  target_sources(lx_core_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/dynamic_library_windows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_name_windows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/large_block_windows.cpp)
  set(LX_PLATFORM_LIBRARY_SOURCES ${CMAKE_CURRENT_LIST_DIR}/dll_main.cpp)
else()
  target_sources(lx_core_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/dynamic_library_posix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_name_posix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/large_block_posix.cpp)
  target_link_libraries(lximport_core PUBLIC ${CMAKE_DL_LIBS})
  set(LX_PLATFORM_LIBRARY_SOURCES)
endif()

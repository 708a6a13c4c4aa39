# The Windows side of the tests: everything here runs in the cross build only,
# under Wine.
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

# Wine's first start in a fresh prefix takes a while: one setup test makes the
# prefix before any test program runs (lx_add_test makes them require it).
add_test(NAME wine_prefix COMMAND wineboot --init)
set_tests_properties(wine_prefix PROPERTIES
  FIXTURES_SETUP wine_prefix
  TIMEOUT 900
  ENVIRONMENT "WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDLLOVERRIDES=mscoree,mshtml=")

# Calling the DLL's __stdcall entry as a host does.
add_library(lx_stdcall_call STATIC ${CMAKE_CURRENT_LIST_DIR}/stdcall_call.cpp)
target_include_directories(lx_stdcall_call PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(lx_stdcall_call PRIVATE lx_warnings)

# The DLL's export and import tables.
add_test(NAME lximport_dll_tables
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:lximport>
          -P ${CMAKE_CURRENT_LIST_DIR}/check_dll_tables.cmake)

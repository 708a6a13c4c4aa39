# The golden conversions of the independent writer, read from ../shared/golden
# beside the repository; each case converts through the built shared library
# (the DLL under Wine when cross-building) over the recording fake host.
if(CMAKE_CROSSCOMPILING)
  # nlohmann/json is header-only: an include folder that holds only a link to
  # the system's copy serves the cross compiler without the rest of /usr/include.
  set(lx_golden_include ${CMAKE_BINARY_DIR}/golden-include)
  file(MAKE_DIRECTORY ${lx_golden_include})
  file(CREATE_LINK /usr/include/nlohmann ${lx_golden_include}/nlohmann SYMBOLIC)
  set(lx_json_found TRUE)
else()
  find_package(nlohmann_json 3 QUIET)
  set(lx_json_found ${nlohmann_json_FOUND})
endif()

if(lx_json_found AND TARGET lximport)
  lx_add_test(golden_test ${CMAKE_CURRENT_LIST_DIR}/golden_test.cpp)
  target_link_libraries(golden_test PRIVATE lx_fakehost_control)
  if(CMAKE_CROSSCOMPILING)
    target_include_directories(golden_test SYSTEM PRIVATE ${lx_golden_include})
  else()
    target_link_libraries(golden_test PRIVATE nlohmann_json::nlohmann_json)
  endif()
  target_compile_definitions(golden_test PRIVATE LX_LIBRARY_PATH="$<TARGET_FILE:lximport>")
  lx_reads_golden(golden_test)
  add_dependencies(golden_test lximport)
endif()

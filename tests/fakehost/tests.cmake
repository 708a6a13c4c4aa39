# The recording fake host libraries the entry tests load in place of the
# host's form-writing library: one with all seven functions, one without
# lxWriteStr.
foreach(variant lxfakehost lxfakehost_nowritestr)
  add_library(${variant} SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_host.cpp)
  target_link_libraries(${variant} PRIVATE lx_warnings)
  if(WIN32)
    set_target_properties(${variant} PROPERTIES PREFIX "")
  else()
    # A unique symbol (from an inline function's static) would make the loader
    # keep the library loaded after dlclose, and the tests check unloading.
    target_compile_options(${variant} PRIVATE -fno-gnu-unique)
  endif()
endforeach()
target_compile_definitions(lxfakehost_nowritestr PRIVATE LXFAKE_WITHOUT_WRITESTR)

# What the tests use to drive the fake hosts: their paths, their configuration
# variables and their logs.
add_library(lx_fakehost_control STATIC ${CMAKE_CURRENT_LIST_DIR}/fake_host_control.cpp)
target_include_directories(lx_fakehost_control PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(lx_fakehost_control PRIVATE lx_warnings ${CMAKE_DL_LIBS})
target_compile_definitions(lx_fakehost_control PRIVATE
  LX_FAKEHOST_PATH="$<TARGET_FILE:lxfakehost>"
  LX_FAKEHOST_NOWRITESTR_PATH="$<TARGET_FILE:lxfakehost_nowritestr>")
add_dependencies(lx_fakehost_control lxfakehost lxfakehost_nowritestr)

lx_add_test(fakehost_test ${CMAKE_CURRENT_LIST_DIR}/fake_host_test.cpp)
target_link_libraries(fakehost_test PRIVATE lx_fakehost_control)

# The Windows SDK's files (included by install.cmake in the mingw build): both
# DLLs, the .def that names the exports as callers see them, the mingw import
# library made from it, the MSVC-style one when llvm-dlltool is at hand, and
# the SDK's README.
#
# The import library the linker writes beside the DLL names TTaxToLedgix
# without the @16 that a __stdcall caller's object refers to, so it cannot be
# linked against; dlltool with --kill-at makes one that maps TTaxToLedgix@16 to
# the DLL's plain name. dlltool names the library's internal symbols after the
# path it writes to, so it writes in the SDK folder itself.
set(lx_sdk_def ${PROJECT_SOURCE_DIR}/packaging/windows/lximport.def)
set(lx_sdk_dir ${CMAKE_BINARY_DIR}/sdk)
file(MAKE_DIRECTORY ${lx_sdk_dir})
find_program(LX_MINGW_DLLTOOL NAMES i686-w64-mingw32-dlltool REQUIRED)
find_program(LX_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)

set(lx_import_libraries ${lx_sdk_dir}/liblximport.dll.a)
add_custom_command(
  OUTPUT ${lx_sdk_dir}/liblximport.dll.a
  COMMAND ${LX_MINGW_DLLTOOL} --kill-at -d ${lx_sdk_def} -l liblximport.dll.a
  WORKING_DIRECTORY ${lx_sdk_dir}
  DEPENDS ${lx_sdk_def}
  COMMENT "Making the mingw import library of lximport.dll"
  VERBATIM)
if(LX_LLVM_DLLTOOL)
  list(APPEND lx_import_libraries ${lx_sdk_dir}/lximport.lib)
  add_custom_command(
    OUTPUT ${lx_sdk_dir}/lximport.lib
    COMMAND ${LX_LLVM_DLLTOOL} -m i386 -k -d ${lx_sdk_def} -l lximport.lib
    WORKING_DIRECTORY ${lx_sdk_dir}
    DEPENDS ${lx_sdk_def}
    COMMENT "Making the MSVC-style import library of lximport.dll"
    VERBATIM)
endif()
add_custom_target(lx_import_libraries ALL DEPENDS ${lx_import_libraries})

install(FILES $<TARGET_FILE:lximport> $<TARGET_FILE:lxform> DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${lx_sdk_def} ${lx_import_libraries} DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)

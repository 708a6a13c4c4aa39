# The Windows SDK's files (included by install.cmake in the mingw build): both
# DLLs and lximport.exe (for a host's developer to review an import) without
# their debug sections, the .def that names the exports as
# callers see them, the mingw import library made from it, the MSVC-style one
# when llvm-dlltool is at hand, the headers, the SDK's README, the copyright
# file and the sample returns (plain and protected, with the protected one's
# password file) with their description. Their debug
# information goes to a folder of its own, which scripts/package.sh zips as
# lximport-<version>-win32-symbols.zip.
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

# Debug information of our own code too, not only of the runtime's start-up
# files, so that the symbols zip can name our functions in a crash's stack;
# source paths in it are relative to the source tree, not this machine's.
foreach(target lximport lxform lximport_writer lximport_cli lx_cli_platform lx_cli_support
               lx_cli_describe lx_cli_review lx_cli_conversion lx_cli_batch lx_cli_commands)
  target_compile_options(${target} PRIVATE -g -fdebug-prefix-map=${PROJECT_SOURCE_DIR}/=)
endforeach()
# The core's folders include each other's headers through the links of their
# include roots in the build tree (src/CMakeLists.txt): named as the sources.
target_compile_options(lx_core_options INTERFACE -g -fdebug-prefix-map=${PROJECT_SOURCE_DIR}/=)
foreach(folder ${LX_CORE_LAYERS})
  target_compile_options(lx_core_options INTERFACE
    -fdebug-prefix-map=${PROJECT_BINARY_DIR}/src/layers/${folder}/=src/)
endforeach()

# Each binary's debug information goes to <file>.debug, laid out as the SDK is
# so that the symbols zip unpacks beside the binaries, and the shipped one,
# stripped, names it with its CRC in .gnu_debuglink, where debuggers look.
set(lx_sdk_symbols_dir ${lx_sdk_dir}/symbols/lximport-${PROJECT_VERSION}-win32/${CMAKE_INSTALL_BINDIR})
file(MAKE_DIRECTORY ${lx_sdk_dir}/bin ${lx_sdk_symbols_dir})
set(lx_sdk_binaries)
foreach(binary lximport:lximport.dll lxform:lxform.dll lximport_cli:lximport.exe)
  string(REPLACE ":" ";" binary ${binary})
  list(GET binary 0 target)
  list(GET binary 1 name)
  set(stripped ${lx_sdk_dir}/bin/${name})
  set(symbols ${lx_sdk_symbols_dir}/${name}.debug)
  add_custom_command(
    OUTPUT ${stripped} ${symbols}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${symbols}
    COMMAND ${CMAKE_OBJCOPY} --strip-unneeded --add-gnu-debuglink=${symbols}
            $<TARGET_FILE:${target}> ${stripped}
    DEPENDS ${target}
    COMMENT "Splitting ${name}'s debug information off"
    VERBATIM)
  list(APPEND lx_sdk_binaries ${stripped} ${symbols})
endforeach()
add_custom_target(lx_sdk_binaries ALL DEPENDS ${lx_sdk_binaries})

# The sample returns are packed by the native tree's CLI, which the cross
# build has not got; scripts/package.sh builds that tree first.
set(LX_SDK_SAMPLE_RETURN ${PROJECT_SOURCE_DIR}/build/native/examples/sample-return.ret
    CACHE FILEPATH "The packed sample return the Windows SDK ships")
set(LX_SDK_PROTECTED_SAMPLE_RETURN ${PROJECT_SOURCE_DIR}/build/native/examples/sample-return-protected.ret
    CACHE FILEPATH "The packed protected sample return the Windows SDK ships, with its password file")

install(FILES ${lx_sdk_dir}/bin/lximport.dll ${lx_sdk_dir}/bin/lxform.dll
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${lx_sdk_dir}/bin/lximport.exe DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${lx_sdk_def} ${lx_import_libraries} DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION . RENAME copyright.txt)
install(FILES ${LX_SDK_SAMPLE_RETURN} ${LX_SDK_PROTECTED_SAMPLE_RETURN}
              ${PROJECT_SOURCE_DIR}/examples/sample-password.txt ${PROJECT_SOURCE_DIR}/examples/sample-return.json
        DESTINATION examples)

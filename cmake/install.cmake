# What `cmake --install` puts in place. Natively: the shared library with its
# SONAME, the reference form-writing library in the package's private folder
# (where the installed CLI finds it, relative to itself), the headers, the CLI
# with its manual page, the documents and the bundled sample (both return
# files, the description and the demo password), a relocatable
# CMake package and a pkg-config file. With the mingw toolchain: the two DLLs,
# the headers, the .def and the import libraries a Windows developer links,
# the sample return and the SDK's README (windows_sdk.cmake).
set(lx_doc_dir ${CMAKE_INSTALL_DOCDIR})
set(lx_private_dir ${CMAKE_INSTALL_LIBDIR}/lximport)

install(FILES ${PROJECT_SOURCE_DIR}/include/lximport/lximport.h ${PROJECT_SOURCE_DIR}/include/lximport/lxhost.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lximport)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_sdk.cmake)
  return()
endif()

install(TARGETS lximport EXPORT lximportTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS lxform EXPORT lximportTargets
        LIBRARY DESTINATION ${lx_private_dir})

if(TARGET lximport_cli)
  install(TARGETS lximport_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/docs/lximport.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_BINARY_DIR}/examples/sample-return.ret
                ${CMAKE_BINARY_DIR}/examples/sample-return-protected.ret
          DESTINATION ${lx_doc_dir}/examples)
endif()
# The guide and the CLI's reference mark what is said for one system only;
# pandoc keeps this system's passages (tools/docs/for-system.lua).
find_program(PANDOC pandoc REQUIRED)
if(WIN32)
  set(lx_doc_system windows)
else()
  set(lx_doc_system linux)
endif()
set(lx_system_docs)
foreach(document cli guide)
  set(written ${CMAKE_BINARY_DIR}/docs/${document}.md)
  add_custom_command(
    OUTPUT ${written}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/docs
    COMMAND ${PANDOC} --from gfm+fenced_divs+bracketed_spans --to gfm --wrap=preserve
            --lua-filter ${PROJECT_SOURCE_DIR}/tools/docs/for-system.lua -M system=${lx_doc_system}
            ${PROJECT_SOURCE_DIR}/docs/${document}.md -o ${written}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${document}.md ${PROJECT_SOURCE_DIR}/tools/docs/for-system.lua
    COMMENT "Writing ${document}.md for ${lx_doc_system}"
    VERBATIM)
  list(APPEND lx_system_docs ${written})
endforeach()
add_custom_target(lx_system_docs ALL DEPENDS ${lx_system_docs})
install(FILES ${CMAKE_BINARY_DIR}/docs/cli.md ${PROJECT_SOURCE_DIR}/docs/report.md
              ${PROJECT_SOURCE_DIR}/docs/library.md
        DESTINATION ${lx_doc_dir}/docs)
# The user's guide is what a package's user opens first.
install(FILES ${CMAKE_BINARY_DIR}/docs/guide.md DESTINATION ${lx_doc_dir} RENAME README.md)
install(FILES ${PROJECT_SOURCE_DIR}/examples/README.md ${PROJECT_SOURCE_DIR}/examples/sample-return.json
              ${PROJECT_SOURCE_DIR}/examples/sample-password.txt
        DESTINATION ${lx_doc_dir}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${lx_doc_dir})
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${lx_doc_dir})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${PROJECT_SOURCE_DIR}/packaging/changelog
          ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(lx_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)

# The CMake package: find_package(lximport 4.0 CONFIG) gives lximport::lximport
# and lximport::lxform; every path in it is relative to where it lies.
include(CMakePackageConfigHelpers)
set(lx_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/lximport)
install(EXPORT lximportTargets NAMESPACE lximport:: DESTINATION ${lx_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/lximportConfig.cmake.in
  ${CMAKE_BINARY_DIR}/packaging/lximportConfig.cmake INSTALL_DESTINATION ${lx_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/lximportConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/packaging/lximportConfig.cmake
              ${CMAKE_BINARY_DIR}/packaging/lximportConfigVersion.cmake
        DESTINATION ${lx_cmake_dir})

# pkg-config: lximport.pc, with the installed liblxform.so in a variable, since
# hosts load it by path rather than link it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/lximport.pc.in ${CMAKE_BINARY_DIR}/packaging/lximport.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/lximport.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

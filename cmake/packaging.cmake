# CPack: natively the Debian package lximport_<version>_amd64.deb, in the
# mingw build the Windows SDK lximport-<version>-win32.zip. scripts/package.sh
# makes both.
set(CPACK_PACKAGE_NAME lximport)
set(CPACK_PACKAGE_VENDOR "The lximport developers")
set(CPACK_PACKAGE_CONTACT "lximport developers <dev@lximport.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter of tax-year-2005 returns from another tax program")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME lximport-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the text below it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "lximport reads a return that a user saved with another tax program for tax
year 2005, decrypts it, decodes its forms and writes every form it knows
through a host application's form-writing library, loaded by path.

This package holds the shared library with its headers, CMake package and
pkg-config file, the reference form-writing library, which writes the output
return as JSON, a sample return, and the lximport command, whose commands
convert one return, batch-convert folders of returns, report on a conversion,
give the overview of a migration, inspect a return file, and pack and unpack
return files (convert, batch, report, overview, inspect, pack, unpack).")
  # Dependencies from the binaries themselves; our own libraries are in the
  # package (liblxform.so in its private folder), and a shlibs file serves the
  # packages that link liblximport.so.4. CPack calls ldconfig from maintainer
  # scripts; scripts/package.sh puts the ldconfig trigger in their place.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_INSTALL_LIBDIR} ${CMAKE_INSTALL_LIBDIR}/lximport)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
include(CPack)

# The version resource of every Windows binary that ships, from the project's
# version, the package's vendor and the copyright file, so that Explorer and
# a host's installer read the same version as `lximport --version` and the
# MSI. Included after packaging.cmake, which names the vendor.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/copyright lx_copyright_line REGEX "^Copyright: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright: " "Copyright " lx_version_copyright "${lx_copyright_line}")
if(NOT lx_version_copyright)
  message(FATAL_ERROR "packaging/copyright has no Copyright: line")
endif()

# A resource script's text doubles its quotes.
function(lx_rc_text out text)
  string(REPLACE "\"" "\"\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# lx_version_resource(TARGET FILE_TYPE DESCRIPTION): FILE_TYPE is VFT_APP or
# VFT_DLL; the original file name is the target's own.
function(lx_version_resource target file_type description)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  get_target_property(target_type ${target} TYPE)
  if(target_type STREQUAL "EXECUTABLE")
    set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
  else()
    set(suffix ${CMAKE_SHARED_LIBRARY_SUFFIX})
  endif()
  set(lx_version_file_name ${output_name}${suffix})
  set(lx_version_internal_name ${output_name})
  set(lx_version_numbers
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(lx_version_text ${PROJECT_VERSION})
  set(lx_version_file_type ${file_type})
  lx_rc_text(lx_version_company "${CPACK_PACKAGE_VENDOR}")
  lx_rc_text(lx_version_product "${PROJECT_NAME}")
  lx_rc_text(lx_version_description "${description}")
  lx_rc_text(lx_version_copyright "${lx_version_copyright}")
  set(rc ${CMAKE_BINARY_DIR}/version_resources/${lx_version_file_name}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

lx_version_resource(lximport VFT_DLL "lximport conversion library for tax-year-2005 returns")
lx_version_resource(lxform VFT_DLL "lximport reference form-writing library")
if(TARGET lximport_cli)
  lx_version_resource(lximport_cli VFT_APP "lximport: converts and reviews tax-year-2005 returns")
endif()

# The tools' header-only libraries in a cross build. The toolchain file keeps
# every search inside the target's root, and the Debian packages of CLI11 and
# nlohmann/json are the build machine's; their headers hold no machine code,
# so they serve the target as well. Their own packages cannot be taken from
# /usr as they are: both set their include folder to /usr/include, and that
# folder on the compiler's line would bring in the build machine's C library
# headers. So a root of their own in the build tree holds the two packages'
# files and their headers alone, linked, and is searched like the target's
# root: each package finds its prefix, and so its include folder, from where
# its files lie.
set(lx_header_root ${CMAKE_BINARY_DIR}/cross-header-packages)
foreach(entry
    share/cmake/CLI11
    share/cmake/nlohmann_json
    include/CLI
    include/nlohmann)
  if(NOT EXISTS /usr/${entry})
    message(FATAL_ERROR "/usr/${entry} is missing: scripts/install-deps.sh installs it")
  endif()
  get_filename_component(lx_entry_folder ${lx_header_root}/usr/${entry} DIRECTORY)
  file(MAKE_DIRECTORY ${lx_entry_folder})
  file(CREATE_LINK /usr/${entry} ${lx_header_root}/usr/${entry} SYMBOLIC)
endforeach()
list(APPEND CMAKE_FIND_ROOT_PATH ${lx_header_root})

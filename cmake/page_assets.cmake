# A page's style and script, kept as files in the source tree, embedded into
# a header at build time with the hash its Content-Security-Policy allows the
# script by (CMake cannot base64-encode a digest, so python3 does it all):
#   lx_page_assets(TARGET HEADER PREFIX STYLE SCRIPT)
# adds HEADER (a name, made in TARGET's binary folder) to TARGET's sources and
# that folder to its include path.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(lx_embed_page_assets ${CMAKE_CURRENT_LIST_DIR}/embed_page_assets.py)

function(lx_page_assets target header prefix style script)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_assets)
  add_custom_command(
    OUTPUT ${folder}/${header}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_page_assets.py
            ${folder}/${header} ${prefix} ${style} ${script}
    DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_page_assets.py ${style} ${script}
    COMMENT "Embedding ${header}'s style and script"
    VERBATIM)
  target_sources(${target} PRIVATE ${folder}/${header})
  target_include_directories(${target} PUBLIC ${folder})
endfunction()

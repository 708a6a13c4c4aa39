# The malformed-file corpus: damaged returns converted through the exported
# TTaxToLedgix of the shared library with the reference form-writing library.
# Native only (the same files go through the DLL in the equivalence tests).
if(NOT CMAKE_CROSSCOMPILING AND TARGET lximport AND TARGET lxform)
  include(${PROJECT_SOURCE_DIR}/fuzz/seeds/seed_returns.cmake)
  lx_add_test(lx_malformed_corpus_test
    ${CMAKE_CURRENT_LIST_DIR}/body_map.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mutations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/conversion_probe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/malformed_corpus_test.cpp)
  target_link_libraries(lx_malformed_corpus_test PRIVATE lximport lx_seed_returns)
  target_compile_definitions(lx_malformed_corpus_test PRIVATE
    LX_LXFORM_PATH="$<TARGET_FILE:lxform>")
  add_dependencies(lx_malformed_corpus_test lxform)
  # The bundled sample joins the bases when the tools pack it in this tree.
  if(TARGET lx_sample_returns)
    add_dependencies(lx_malformed_corpus_test lx_sample_returns)
    target_compile_definitions(lx_malformed_corpus_test PRIVATE
      LX_SAMPLE_RETURN="${CMAKE_BINARY_DIR}/examples/sample-return.ret")
  endif()
  # A hang is a failure too: no file may keep the corpus from ending.
  set_tests_properties(lx_malformed_corpus_test PROPERTIES TIMEOUT 600)
endif()

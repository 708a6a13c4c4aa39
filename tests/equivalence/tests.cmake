# Cross-platform equivalence. The converter program is built in both trees;
# the native test writes the corpus, converts it natively and, through Wine,
# with the mingw tree's converter, DLL and reference library, and compares.
set(lx_eq ${CMAKE_CURRENT_LIST_DIR})
if(TARGET lximport AND TARGET lxform)
  add_executable(lx_equivalence_convert ${lx_eq}/convert_corpus.cpp ${lx_eq}/manifest.cpp)
  target_link_libraries(lx_equivalence_convert PRIVATE lximport_writer lx_warnings)
  add_dependencies(lx_equivalence_convert lximport lxform)
  if(CMAKE_CROSSCOMPILING)
    # Where the native tree finds what this tree built.
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/equivalence-windows.txt CONTENT
      "$<TARGET_FILE:lx_equivalence_convert>\n$<TARGET_FILE:lximport>\n$<TARGET_FILE:lxform>\n")
    # The comparison is the native tree's test program; run from here too, it
    # runs whenever this tree is tested after the native one was built (the
    # order of the full test run), and is skipped when there is none.
    set(LX_NATIVE_BUILD_DIR ${PROJECT_SOURCE_DIR}/build/native CACHE PATH
        "The native build tree whose equivalence test compares with this tree's DLLs")
    add_test(NAME equivalence_under_wine
      COMMAND sh -c "test -x \"$0\" || exit 77; exec \"$0\""
              ${LX_NATIVE_BUILD_DIR}/tests/equivalence_test)
    set_tests_properties(equivalence_under_wine PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
  elseif(TARGET lximport_cli_support)
    set(LX_MINGW_BUILD_DIR ${PROJECT_SOURCE_DIR}/build/mingw CACHE PATH
        "The mingw build tree whose DLLs the equivalence test runs under Wine")
    find_program(LX_WINE_PROGRAM wine)
    lx_add_test(equivalence_test ${lx_eq}/equivalence_test.cpp ${lx_eq}/corpus.cpp
                ${lx_eq}/manifest.cpp)
    target_link_libraries(equivalence_test PRIVATE lximport_cli_support)
    target_compile_definitions(equivalence_test PRIVATE
      LX_EQUIVALENCE_WORK="${CMAKE_CURRENT_BINARY_DIR}/equivalence/work"
      LX_SAMPLE_PATH="${PROJECT_SOURCE_DIR}/examples/sample-return.json"
      LX_SAMPLE_PASSWORD_PATH="${PROJECT_SOURCE_DIR}/examples/sample-password.txt"
      LX_NATIVE_CONVERTER="$<TARGET_FILE:lx_equivalence_convert>"
      LX_NATIVE_LIBRARY="$<TARGET_FILE:lximport>"
      LX_NATIVE_HOST="$<TARGET_FILE:lxform>"
      LX_MINGW_BUILD_DIR="${LX_MINGW_BUILD_DIR}"
      LX_WINE="$<$<BOOL:${LX_WINE_PROGRAM}>:${LX_WINE_PROGRAM}>")
    add_dependencies(equivalence_test lx_equivalence_convert)
    set_tests_properties(equivalence_test PROPERTIES TIMEOUT 600)
  endif()
endif()

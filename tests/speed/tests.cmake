# The fast paths against the plain ones they replace: the interleaved chaining
# decryption, the word-buffered decompressor, selection without rewalking the
# form store, and the entry point's one reading for its two openings against the openings it
# stands for. Each reference is kept here, for these tests only.
lx_add_test(speed_sameness_test
  ${CMAKE_CURRENT_LIST_DIR}/reference_cipher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cipher_lanes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reference_decompress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decompress_sameness_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/literal_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/selection_sameness_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/opening_sameness_test.cpp)
target_compile_definitions(speed_sameness_test PRIVATE
  LX_FUZZ_CORPUS_DIR="${PROJECT_SOURCE_DIR}/fuzz/corpus")

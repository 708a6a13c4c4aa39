# Tests of the return data decoding: containers, decompression and our
# compressor, the record parser with our writer, selection and the field index.
lx_add_test(decode_containers_test ${CMAKE_CURRENT_LIST_DIR}/containers_test.cpp)
lx_add_test(decode_decompress_test ${CMAKE_CURRENT_LIST_DIR}/decompress_test.cpp)
lx_add_test(decode_field_index_test ${CMAKE_CURRENT_LIST_DIR}/field_index_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/description_fixtures.cpp)
lx_add_test(decode_parser_test ${CMAKE_CURRENT_LIST_DIR}/parser_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/description_fixtures.cpp)
lx_add_test(decode_table_arena_test ${CMAKE_CURRENT_LIST_DIR}/table_arena_test.cpp)
lx_add_test(decode_round_trip_test ${CMAKE_CURRENT_LIST_DIR}/round_trip_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/description_fixtures.cpp)

if(NOT CMAKE_CROSSCOMPILING)
  # Files of an independent writer, read where they lie; skipped when absent.
  find_package(nlohmann_json 3 QUIET)
  if(nlohmann_json_FOUND)
    lx_add_test(decode_golden_test ${CMAKE_CURRENT_LIST_DIR}/golden_decode_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/description_fixtures.cpp)
    target_link_libraries(decode_golden_test PRIVATE nlohmann_json::nlohmann_json)
    lx_reads_golden(decode_golden_test)
  endif()
endif()

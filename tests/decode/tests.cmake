# Tests of the return data decoding: containers, decompression and our
# compressor, the record parser with our writer, selection and the field index.
lx_add_test(decode_round_trip_test ${CMAKE_CURRENT_LIST_DIR}/round_trip_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/description_fixtures.cpp)

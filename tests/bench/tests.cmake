# The benchmarks' own arithmetic: what bench/report counts of a traced Windows
# batch and when a difference of two batches tells a return's cost.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME bench_wine_tally
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/wine_tally_test.py ${PROJECT_SOURCE_DIR}/bench)
endif()

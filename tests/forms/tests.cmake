# The converters of the asset, vehicle, schedule, statement, home office,
# deduction, credit and other-tax groups, run through the real form schedule.
lx_add_test(forms_test
  ${CMAKE_CURRENT_LIST_DIR}/forms_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicles_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schedules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/statements_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/home_office_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/deductions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/credits_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/other_taxes_test.cpp)
target_link_libraries(forms_test PRIVATE lx_test_support)

# The conversion review page (native only, with the command-line tool): its
# markup in-process, rendered from the hand-made reports in fixtures/, and
# the CLI's reviews of the bundled sample; then the same pages in headless
# Chromium (tests/browser).
if(NOT CMAKE_CROSSCOMPILING AND TARGET lximport_cli_support)
  find_package(OpenSSL REQUIRED)
  include(${PROJECT_SOURCE_DIR}/cmake/page_assets.cmake)
  set(lx_review_pages ${CMAKE_BINARY_DIR}/review-pages)

  lx_add_test(review_html_test ${CMAKE_CURRENT_LIST_DIR}/review_html_test.cpp)
  target_link_libraries(review_html_test PRIVATE lximport_cli_support OpenSSL::Crypto)
  target_compile_definitions(review_html_test PRIVATE
    LX_REVIEW_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures"
    LX_REVIEW_PAGES="${lx_review_pages}")
  set_tests_properties(review_html_test PROPERTIES FIXTURES_SETUP review_pages)

  lx_add_test(page_kit_test ${CMAKE_CURRENT_LIST_DIR}/page_kit_test.cpp)
  target_link_libraries(page_kit_test PRIVATE lximport_cli_support OpenSSL::Crypto)
  lx_page_assets(page_kit_test page_kit_test_assets.h kPageKitTest
    ${CMAKE_CURRENT_LIST_DIR}/page_assets/assets_test.css ${CMAKE_CURRENT_LIST_DIR}/page_assets/assets_test.js)
  # An asset that would end its own element is refused by the build.
  add_test(NAME page_assets_refuse_an_end_tag
    COMMAND ${Python3_EXECUTABLE} ${lx_embed_page_assets} ${CMAKE_CURRENT_BINARY_DIR}/refused/assets.h kRefused
            ${CMAKE_CURRENT_LIST_DIR}/page_assets/assets_test.css
            ${CMAKE_CURRENT_LIST_DIR}/page_assets/ends_its_element.js)
  set_tests_properties(page_assets_refuse_an_end_tag PROPERTIES
    PASS_REGULAR_EXPRESSION "an asset would end its own element")

  lx_add_test(overview_html_test ${CMAKE_CURRENT_LIST_DIR}/overview_html_test.cpp)
  target_link_libraries(overview_html_test PRIVATE lximport_cli_support OpenSSL::Crypto)
  target_compile_definitions(overview_html_test PRIVATE LX_OVERVIEW_PAGES="${lx_review_pages}")
  set_tests_properties(overview_html_test PROPERTIES FIXTURES_SETUP review_pages)

  # Reviews of the bundled sample, whole, cut short and with a wrong
  # password, made by the CLI for the browser test.
  set(lx_review_returns ${CMAKE_BINARY_DIR}/review-returns)
  add_test(NAME review_returns
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:lximport_cli> -DSAMPLES=${CMAKE_BINARY_DIR}/examples
            -DPASSWORD=${PROJECT_SOURCE_DIR}/examples/sample-password.txt -DOUT=${lx_review_returns}
            -P ${CMAKE_CURRENT_LIST_DIR}/make_review_returns.cmake)
  set_tests_properties(review_returns PROPERTIES FIXTURES_SETUP review_pages)

  # A small batch with its overview page, for the browser test.
  set(lx_overview_batch ${CMAKE_BINARY_DIR}/overview-batch)
  add_test(NAME overview_batch
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:lximport_cli> -DSAMPLES=${CMAKE_BINARY_DIR}/examples
            -DOUT=${lx_overview_batch} -P ${CMAKE_CURRENT_LIST_DIR}/make_overview_batch.cmake)
  set_tests_properties(overview_batch PROPERTIES FIXTURES_SETUP review_pages)

  include(${PROJECT_SOURCE_DIR}/tests/browser/browser_tests.cmake)
endif()

# The review pages in a real browser: Debian's chromium, headless, driven by
# puppeteer-core from npm (the version pinned in package-lock.json). The npm
# install is the test fixture browser_deps, so a fresh machine gets it from
# the test command; it asks the registry only when the lock file changed.
# Natively only, and not in the sanitizer build, which tests the same pages.
if(NOT LX_SANITIZE)
  find_program(LX_CHROMIUM NAMES chromium chromium-browser DOC "Chromium for the browser tests")
  if(NOT LX_CHROMIUM)
    # Named anyway, so the test fails saying what is missing: install-deps.sh installs it.
    set(LX_CHROMIUM /usr/bin/chromium)
  endif()
  set(lx_browser_dir ${CMAKE_BINARY_DIR}/browser)
  foreach(file package.json package-lock.json review_page_test.mjs overview_page_test.mjs browser_support.mjs)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${file} ${lx_browser_dir}/${file} COPYONLY)
  endforeach()

  add_test(NAME browser_deps
    COMMAND ${CMAKE_COMMAND} -DDIR=${lx_browser_dir} -P ${CMAKE_CURRENT_LIST_DIR}/npm_install.cmake)
  set_tests_properties(browser_deps PROPERTIES FIXTURES_SETUP browser_deps TIMEOUT 600)

  add_test(NAME review_page_browser_test
    COMMAND node ${lx_browser_dir}/review_page_test.mjs
            ${lx_review_pages} ${PROJECT_SOURCE_DIR}/tests/report/fixtures ${lx_review_returns}
            ${LX_CHROMIUM})
  set_tests_properties(review_page_browser_test PROPERTIES
    FIXTURES_REQUIRED "browser_deps;review_pages"
    TIMEOUT 300)

  add_test(NAME overview_page_browser_test
    COMMAND node ${lx_browser_dir}/overview_page_test.mjs ${lx_overview_batch} ${LX_CHROMIUM})
  set_tests_properties(overview_page_browser_test PROPERTIES
    FIXTURES_REQUIRED "browser_deps;review_pages"
    TIMEOUT 300)
endif()

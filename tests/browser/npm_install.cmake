# cmake -DDIR=<folder with package.json and package-lock.json> -P npm_install.cmake
# Installs exactly what the lock file pins, unless that lock was installed
# already. No package may run scripts, and none downloads a browser.
cmake_minimum_required(VERSION 3.25)
set(stamp ${DIR}/node_modules/.lximport-installed-lock)
if(EXISTS ${stamp})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/package-lock.json ${stamp}
                  RESULT_VARIABLE differs)
  if(differs EQUAL 0)
    message(STATUS "browser test packages: installed already")
    return()
  endif()
endif()
set(ENV{PUPPETEER_SKIP_DOWNLOAD} 1)
execute_process(
  COMMAND npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${DIR}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "npm ci failed in ${DIR} (${failed}); install-deps.sh installs nodejs and npm")
endif()
file(COPY_FILE ${DIR}/package-lock.json ${stamp})

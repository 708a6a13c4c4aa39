# Return file access: the cipher, the container reader and writer, the head check.
lx_add_test(returnfile_test
  ${CMAKE_CURRENT_LIST_DIR}/cipher_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/container_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/header_check_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/return_file_test.cpp)
target_include_directories(returnfile_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})

if(NOT CMAKE_CROSSCOMPILING)
  # The generator runs on the build machine only.
  if(TARGET pigen)
    lx_add_test(returnfile_pigen_test ${CMAKE_CURRENT_LIST_DIR}/pigen_test.cpp)
    add_dependencies(returnfile_pigen_test pigen)
    target_compile_definitions(returnfile_pigen_test PRIVATE
      LX_PIGEN_PATH="$<TARGET_FILE:pigen>"
      LX_CIPHER_TABLES_PATH="${PROJECT_SOURCE_DIR}/src/returnfile/cipher_tables.cpp")
  endif()

  # Files of the independent writer, read where they lie; skipped when absent.
  find_package(nlohmann_json 3 QUIET)
  if(nlohmann_json_FOUND)
    lx_add_test(returnfile_golden_test ${CMAKE_CURRENT_LIST_DIR}/golden_open_test.cpp)
    target_link_libraries(returnfile_golden_test PRIVATE nlohmann_json::nlohmann_json)
    lx_reads_golden(returnfile_golden_test)
  endif()
endif()

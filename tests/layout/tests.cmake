# The library is built from the reading layers alone: none of their files
# includes our writer, whose folder the tools and tests reach on their own.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME reading_layers_without_writer
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
            -DREADING=base,platform,returnfile,decode,convert,forms,target,entry
            -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
endif()

# The seed returns: our writer's returns with the fields the converters read.
# Shared by the seed generator and the malformed-file corpus test; included
# once by whichever tree comes first.
if(NOT TARGET lx_seed_returns)
  add_library(lx_seed_returns STATIC ${CMAKE_CURRENT_LIST_DIR}/seed_returns.cpp)
  target_include_directories(lx_seed_returns PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(lx_seed_returns PUBLIC lximport_writer PRIVATE lx_warnings)
endif()

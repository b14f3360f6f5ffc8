# The definition blocks read last, inflated as far as their entries were asked for.
target_sources(app_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/definition_block_cache.cpp)
wordmere_test(engine_block_cache_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/definition_block_cache_test.cpp
  LIBS app_engine)

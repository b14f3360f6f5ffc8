# The definition blocks read last, inflated as far as their entries were asked for.
target_sources(app_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/definition_block_cache.cpp)
wordmere_test(engine_block_cache_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/definition_block_cache_test.cpp
  LIBS app_engine)
# Sound blocks are decoded whole by libdeflate, built in (no shared library
# for the loader to map).
find_library(LIBDEFLATE_ARCHIVE NAMES libdeflate.a REQUIRED)
target_link_libraries(app_engine PUBLIC ${LIBDEFLATE_ARCHIVE})

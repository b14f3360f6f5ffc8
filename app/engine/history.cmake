# Search history store: the ring of the last entries shown and its file.
target_sources(app_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/history_store.cpp)
wordmere_test(history_store_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/history_store_test.cpp
  LIBS app_engine platform_testing)

# Headword search: the collation and the binary search over headwords.
target_sources(app_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/headword_search.cpp)
wordmere_test(headword_search_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/headword_search_test.cpp
  LIBS app_engine)

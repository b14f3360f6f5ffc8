# Storage values, the dictionary locator and the definition page builder's
# tests (the builder itself is listed with the reader).
target_sources(app_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/storage_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locator.cpp)
wordmere_test(locator_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/locator_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/definition_page_test.cpp
  LIBS app_engine)

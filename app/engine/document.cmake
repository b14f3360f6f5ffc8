# The document's engine half: start-up and shut-down of the dictionary, the
# search, the MyWord list and the history. A library of its own, so that the
# reader and the tools need no word-list code.
add_library(app_document STATIC ${CMAKE_CURRENT_LIST_DIR}/document.cpp)
target_include_directories(app_document PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(app_document PUBLIC app_engine app_mywords_model)

wordmere_test(document_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/document_test.cpp
  LIBS app_document)

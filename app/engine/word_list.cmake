# The MyWord list model and its file: no window code. A library of its own,
# so that the reader and the tools that need no word list go without it.
add_library(app_mywords_model STATIC ${CMAKE_CURRENT_LIST_DIR}/file_word_list.cpp)
target_include_directories(app_mywords_model PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(app_mywords_model PUBLIC platform_sys)

wordmere_test(word_list_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/word_list_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/word_list_file_test.cpp
  LIBS app_mywords_model)

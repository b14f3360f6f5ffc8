# The dictionary reader: validator, block inflater, file reader, headword cache,
# dictionary set, UTF-8 decoding.
target_sources(app_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/utf8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plain_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headword_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dictionary_validator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/block_inflater.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_dictionary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dictionary_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/definition_page.cpp)

wordmere_test(engine_reader_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/utf8_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_dictionary_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/block_inflater_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dictionary_set_test.cpp
  LIBS app_engine)

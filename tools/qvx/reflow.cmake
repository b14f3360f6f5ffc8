# Imported entries that read as the bundled ones do: plain text reflowed into
# paragraphs with its cross-references, the source's own header strings
# and DSL source dictionaries (the .syn is read in import_stardict.cpp).
target_sources(qvx_lib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/reflow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/source_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_dsl.cpp)
wordmere_test(qvx_reflow_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/reflow_test.cpp ${CMAKE_CURRENT_LIST_DIR}/import_dsl_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/source_info_test.cpp
  LIBS qvx_lib)
target_compile_definitions(qvx_reflow_test PRIVATE
  QVX_BINARY="$<TARGET_FILE:qvx>" QVX_TESTDATA="${CMAKE_CURRENT_LIST_DIR}/testdata")
add_dependencies(qvx_reflow_test qvx)

wordmere_test(qvx_reflow_import_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/reflow_import_test.cpp
  LIBS qvx_lib ZLIB::ZLIB)
target_compile_definitions(qvx_reflow_import_test PRIVATE
  QVX_BINARY="$<TARGET_FILE:qvx>" QVX_TESTDATA="${CMAKE_CURRENT_LIST_DIR}/testdata")
add_dependencies(qvx_reflow_import_test qvx)

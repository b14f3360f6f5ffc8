# Storage values, the dictionary locator and the definition page builder's
# tests (the builder itself is listed with the reader).
target_sources(app_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/storage_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locator.cpp)
wordmere_test(locator_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/locator_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/definition_page_test.cpp
  LIBS app_engine qvx_lib)

# The test that runs qvx page needs the qvx target, made later (tools/qvx).
function(wordmere_qvx_page_test)
  if(TARGET qvx)
    wordmere_test(qvx_page_test
      SOURCES ${PROJECT_SOURCE_DIR}/tools/qvx/page_command_test.cpp
      LIBS qvx_lib app_engine)
    target_compile_definitions(qvx_page_test PRIVATE QVX_PATH="$<TARGET_FILE:qvx>")
    add_dependencies(qvx_page_test qvx)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL wordmere_qvx_page_test)

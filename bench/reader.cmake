# The dictionary reader and encoder.
wordmere_benchmark(reader_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/reader_bench.cpp
  LIBS app_engine)
add_executable(make_source ${CMAKE_CURRENT_LIST_DIR}/make_source.cpp)
target_link_libraries(make_source PRIVATE app_engine)
set_target_properties(make_source PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

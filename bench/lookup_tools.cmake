# Suggestions, patterns and full-text search on an imported dictionary.
wordmere_benchmark(lookup_tools_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lookup_tools_bench.cpp
  LIBS qvx_lib)

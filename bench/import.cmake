# The importers' dictionaries as `qvx lookup` reads them.
wordmere_benchmark(import_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/import_bench.cpp
  LIBS qvx_lib)

# Merging and range checks on inputs shaped against them.
wordmere_benchmark(import_merge_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/import_merge_bench.cpp
  LIBS qvx_lib qvx_testing)

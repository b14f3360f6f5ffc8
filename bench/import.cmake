# The importers' dictionaries as `qvx lookup` reads them.
wordmere_benchmark(import_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/import_bench.cpp
  LIBS qvx_lib)

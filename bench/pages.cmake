# The MyWord list: a full repaint of its control and a sort, on 1,000 entries.
wordmere_benchmark(pages_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/pages_bench.cpp
                   LIBS app_mywords)

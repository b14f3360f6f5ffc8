# Window-system benchmarks: a full repaint through the paint cycle, text
# measurement through a window's context, posting and dispatching.
wordmere_benchmark(platform_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_bench.cpp
                   LIBS platform_controls)

# Drawing layer benchmarks.
wordmere_benchmark(gfx_bench SOURCES gfx_bench.cpp LIBS platform_gfx)

# The edit control: typing into a long field costs the same per key whatever
# the field holds.
wordmere_benchmark(edit_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/edit_bench.cpp
                   LIBS platform_controls)

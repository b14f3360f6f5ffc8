# HTML viewer control: parsing, layout and painting of dictionary pages.
wordmere_benchmark(html_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/html_bench.cpp
                   LIBS platform_html)

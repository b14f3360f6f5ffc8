# The Lookup page: a key press in the search field to the repainted list, on
# the bundled dictionary and on a generated one of 177,000 entries.
wordmere_benchmark(lookup_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/lookup_bench.cpp
                   LIBS app_lookup app_engine)
target_compile_definitions(lookup_bench PRIVATE
  WORDMERE_BUNDLED_DICTIONARY="${CMAKE_BINARY_DIR}/device/Program Files/Quarnel/Wordmere/Finance/Kestrel_Finance.qvx")
if(TARGET finance_device)
  add_dependencies(lookup_bench finance_device)
endif()

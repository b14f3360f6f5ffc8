# The dictionary encoder: sorting, block sizes, compression and layout.
target_sources(app_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/dictionary_encoder.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/block_deflater.cpp)
find_package(Threads REQUIRED)
target_link_libraries(app_engine PUBLIC Threads::Threads)
wordmere_test(engine_encoder_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dictionary_encoder_test.cpp
  LIBS app_engine)

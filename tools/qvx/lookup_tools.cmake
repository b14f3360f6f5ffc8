# What `qvx lookup` finds beyond headwords: suggestions on a miss and patterns,
# over the sorted headword keys (a sidecar file beside the dictionary).
target_sources(qvx_lib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/headword_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/suggest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pattern.cpp)
wordmere_test(qvx_lookup_tools_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/suggest_test.cpp ${CMAKE_CURRENT_LIST_DIR}/pattern_test.cpp
  LIBS qvx_lib)

wordmere_test(qvx_lookup_more_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lookup_more_test.cpp
  LIBS qvx_lib)
target_compile_definitions(qvx_lookup_more_test PRIVATE QVX_BINARY="$<TARGET_FILE:qvx>")
add_dependencies(qvx_lookup_more_test qvx)

# The DICT protocol server of `qvx serve`.
target_sources(qvx_lib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dict_protocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dict_server.cpp)
wordmere_test(qvx_dict_server_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dict_server_test.cpp ${CMAKE_CURRENT_LIST_DIR}/dict_protocol_test.cpp
  LIBS qvx_lib)
target_compile_definitions(qvx_dict_server_test PRIVATE QVX_BINARY="$<TARGET_FILE:qvx>")
add_dependencies(qvx_dict_server_test qvx)

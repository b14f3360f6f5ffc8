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

# Full-text search (SQLite FTS5) and the user's dictionaries. qvx is linked
# statically where it can be (import.cmake): then SQLite's archive is used.
find_package(SQLite3 REQUIRED)
find_library(QVX_SQLITE_ARCHIVE NAMES libsqlite3.a)
target_sources(qvx_lib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/search_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user_dictionaries.cpp)
if(QVX_SQLITE_ARCHIVE AND QVX_CAN_LINK_STATIC)
  target_link_libraries(qvx_lib PUBLIC ${QVX_SQLITE_ARCHIVE} m ${CMAKE_DL_LIBS})
else()
  target_link_libraries(qvx_lib PUBLIC SQLite::SQLite3)
endif()
wordmere_test(qvx_user_commands_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/user_commands_test.cpp
  LIBS qvx_lib)
target_compile_definitions(qvx_user_commands_test PRIVATE QVX_BINARY="$<TARGET_FILE:qvx>")
add_dependencies(qvx_user_commands_test qvx)

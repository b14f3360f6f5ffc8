# The DICT protocol load generator that bench/dict_server.sh drives.
add_executable(dict_load ${CMAKE_CURRENT_LIST_DIR}/dict_load.cpp)
find_package(Threads REQUIRED)
target_link_libraries(dict_load PRIVATE Threads::Threads)
set_target_properties(dict_load PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

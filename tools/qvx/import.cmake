# qvx is linked statically when the C library and zlib have archives: a
# lookup is a whole process, and loading and resolving the shared libraries
# at start-up cost more than the lookup itself (bench/import_lookup.sh:
# 1.60x a process that does nothing with the C++ libraries built in, 1.25x
# fully static, 2.5x dynamic). Otherwise the C++ libraries alone are.
# QVX_LINK_STATIC=OFF keeps zlib and the C library shared, as a
# distribution's package must (scripts/deb builds so).
option(QVX_LINK_STATIC "Link qvx statically where the archives are there" ON)
find_library(QVX_ZLIB_ARCHIVE NAMES libz.a)
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_LINK_OPTIONS -static)
check_cxx_source_compiles("int main() { return 0; }" QVX_CAN_LINK_STATIC)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(WORDMERE_SANITIZE)
  # The sanitizers' run-time libraries are shared: nothing is built in.
elseif(QVX_LINK_STATIC AND QVX_ZLIB_ARCHIVE AND QVX_CAN_LINK_STATIC AND CMAKE_GENERATOR MATCHES "Makefiles|Ninja")
  set_property(TARGET qvx PROPERTY RULE_LAUNCH_LINK
               "sh ${CMAKE_CURRENT_LIST_DIR}/link_static.sh ${QVX_ZLIB_ARCHIVE}")
else()
  target_link_options(qvx PRIVATE -static-libstdc++ -static-libgcc)
endif()

# Input files the importers' tests, benchmarks and fuzz target make in memory.
add_library(qvx_testing STATIC ${CMAKE_CURRENT_LIST_DIR}/testing/dictzip_fixture.cpp)
target_include_directories(qvx_testing PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qvx_testing PUBLIC ZLIB::ZLIB)

wordmere_test(qvx_import_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/import_test.cpp ${CMAKE_CURRENT_LIST_DIR}/import_real_test.cpp
  LIBS qvx_lib qvx_testing ZLIB::ZLIB)
target_compile_definitions(qvx_import_test PRIVATE QVX_BINARY="$<TARGET_FILE:qvx>")
add_dependencies(qvx_import_test qvx)

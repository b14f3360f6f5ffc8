# The desktop window timed from outside on an X display (bench/window_startup.sh
# runs it on its own Xvfb). Needs the XTest and Damage extensions' libraries.
find_package(X11)
if(X11_FOUND AND X11_Xtst_FOUND AND X11_Xdamage_FOUND)
  add_executable(window_timing window_timing.cpp)
  target_link_libraries(window_timing PRIVATE X11::X11 X11::Xtst X11::Xdamage)
  set_target_properties(window_timing PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
else()
  message(STATUS "libXtst or libXdamage not found: bench/window_timing is not built")
endif()

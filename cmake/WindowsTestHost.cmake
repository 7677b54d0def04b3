# The Windows program cross-built with mingw-w64, around a test engine instead of the Qt one: what the tests
# under the Windows runtime start (tests/win32). Configured by the "windows-cross" preset; the Linux build
# drives it (cmake/WindowsCross.cmake).
#
# build/windows/bin/: vellora_mobile.exe, libvellora_engine.dll (the test engine), the plug-in libraries,
# win_probe.exe, and data/ with app.so (a test app library) and assets/.
if(NOT WIN32)
  message(FATAL_ERROR "VELLORA_WINDOWS_TEST_HOST needs the Windows toolchain (cmake --preset windows-cross)")
endif()

# One folder that runs anywhere: the compiler's runtime linked in, nothing else to copy.
string(APPEND CMAKE_EXE_LINKER_FLAGS " -static")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -static")
add_compile_definitions(UNICODE _UNICODE NOMINMAX)

add_library(vellora_engine SHARED ${CMAKE_SOURCE_DIR}/tests/win32/engine/TestEngine.cpp)
target_include_directories(vellora_engine PUBLIC ${CMAKE_SOURCE_DIR}/engine/include)
target_include_directories(vellora_engine PRIVATE ${CMAKE_SOURCE_DIR}/engine/src)
target_compile_definitions(vellora_engine PRIVATE VELLORA_ENGINE_BUILD)
target_link_libraries(vellora_engine PRIVATE gdi32 user32)

add_subdirectory(${CMAKE_SOURCE_DIR}/plugins ${CMAKE_BINARY_DIR}/plugins)
add_subdirectory(${CMAKE_SOURCE_DIR}/host ${CMAKE_BINARY_DIR}/host)

add_library(vellora_test_app SHARED ${CMAKE_SOURCE_DIR}/tests/win32/app/TestApp.cpp)
target_link_libraries(vellora_test_app PRIVATE vellora_engine)
set_target_properties(vellora_test_app PROPERTIES OUTPUT_NAME app PREFIX "" SUFFIX ".so"
  RUNTIME_OUTPUT_DIRECTORY ${VELLORA_DATA_DIR})
add_custom_command(TARGET vellora_test_app POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELLORA_DATA_DIR}/assets)
add_dependencies(vellora_mobile vellora_test_app)

add_executable(win_probe ${CMAKE_SOURCE_DIR}/tests/win32/probe/Probe.cpp)
target_link_options(win_probe PRIVATE -municode)
target_link_libraries(win_probe PRIVATE user32 advapi32)

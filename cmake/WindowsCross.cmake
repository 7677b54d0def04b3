# Builds the Windows program with the cross compiler (preset "windows-cross", into <build>/windows) as part
# of the Linux build, and registers its tests under the Windows runtime (CTest label "windows").
find_program(VELLORA_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(VELLORA_WINE64 wine64 PATHS /usr/lib/wine)
if(NOT VELLORA_MINGW_CXX OR NOT VELLORA_WINE64)
  message(WARNING "mingw-w64 or wine64 is missing (scripts/setup-deps.sh installs both): the Windows program "
                  "is not built and its tests fail.")
endif()

set(VELLORA_WINDOWS_BUILD_DIR ${CMAKE_BINARY_DIR}/windows)
if(VELLORA_MINGW_CXX)
  include(ExternalProject)
  ExternalProject_Add(windows_program
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${VELLORA_WINDOWS_BUILD_DIR}
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${VELLORA_WINDOWS_BUILD_DIR} --preset windows-cross
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${VELLORA_WINDOWS_BUILD_DIR}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    # the sources are ours: nothing to download or update
    DOWNLOAD_COMMAND "" UPDATE_COMMAND "")
endif()

if(VELLORA_BUILD_TESTS)
  add_subdirectory(tests/win32 ${CMAKE_BINARY_DIR}/tests/win32)
endif()

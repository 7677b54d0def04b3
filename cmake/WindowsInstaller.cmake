# The Windows installer of the whole client (MSVC build, preset "windows"): `cmake --install` lays out the
# program's folder, windeployqt adds the Qt libraries and QML modules the engine and the app use, and
# `cpack` builds an NSIS installer with a Start-menu entry and an uninstaller. The student's downloads and
# preferences live in the user's own folders (Documents, AppData), which the uninstaller leaves alone.
include(GNUInstallDirs)

install(TARGETS vellora_mobile vellora_engine ${VELLORA_PLUGIN_LIBRARIES} RUNTIME DESTINATION .)
install(TARGETS app RUNTIME DESTINATION data LIBRARY DESTINATION data)
install(DIRECTORY ${VELLORA_DATA_DIR}/assets DESTINATION data)

get_target_property(_vellora_qmake Qt6::qmake IMPORTED_LOCATION)
get_filename_component(_vellora_qt_bin "${_vellora_qmake}" DIRECTORY)
find_program(VELLORA_WINDEPLOYQT windeployqt HINTS "${_vellora_qt_bin}" REQUIRED)
install(CODE "
  execute_process(COMMAND \"${VELLORA_WINDEPLOYQT}\" --release --no-translations --no-compiler-runtime
                          --qmldir \"${CMAKE_SOURCE_DIR}/app\"
                          --dir \"\${CMAKE_INSTALL_PREFIX}\"
                          \"\${CMAKE_INSTALL_PREFIX}/vellora_engine.dll\" \"\${CMAKE_INSTALL_PREFIX}/data/app.so\"
                  COMMAND_ERROR_IS_FATAL ANY)")
# The compiler's runtime libraries (vcruntime, msvcp) next to the program.
set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
include(InstallRequiredSystemLibraries)

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME "Vellora")
set(CPACK_PACKAGE_VENDOR "com.vellora")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Vellora")
set(CPACK_PACKAGE_EXECUTABLES "vellora_mobile" "Vellora")
set(CPACK_NSIS_DISPLAY_NAME "Vellora")
set(CPACK_NSIS_PACKAGE_NAME "Vellora")
set(CPACK_NSIS_INSTALLED_ICON_NAME "vellora_mobile.exe")
set(CPACK_NSIS_MUI_ICON "${CMAKE_SOURCE_DIR}/host/win32/resources/app_icon.ico")
set(CPACK_NSIS_MUI_UNIICON "${CMAKE_SOURCE_DIR}/host/win32/resources/app_icon.ico")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
include(CPack)

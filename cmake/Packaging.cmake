# Installation layout and the Debian packages (cpack -G DEB):
#   vellora              /usr/lib/vellora/{vellora_mobile, libvellora_engine.so, plug-ins, data/},
#                        /usr/bin/vellora, the menu entry, the icons and the AppStream metainfo
#   vellora-demo-server  /usr/bin/lms-devserver
# The program finds its libraries through RUNPATH $ORIGIN only, in the build folder as in the package, so the
# build folder and the installed folder run alike and neither names the other.

set(VELLORA_APP_ID com.vellora.Vellora)
set(VELLORA_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}+${PROJECT_VERSION_TWEAK}")
set(VELLORA_RELEASE_DATE 2026-12-14)
set(VELLORA_HOMEPAGE "https://vellora.com" CACHE STRING "The product's web site (the metainfo's screenshots are published under it)")
set(VELLORA_PACKAGE_MAINTAINER "Vellora <support@vellora.com>" CACHE STRING "Maintainer of the Debian packages")
set(VELLORA_INSTALL_DIR lib/vellora)

# ---- RUNPATH: $ORIGIN only (the app library in data/ reaches the engine one folder up) ----
set_target_properties(vellora_mobile vellora_engine ${VELLORA_PLUGIN_LIBRARIES} PROPERTIES
  INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
set_target_properties(app PROPERTIES INSTALL_RPATH "$ORIGIN/.." BUILD_WITH_INSTALL_RPATH ON)
set_target_properties(lms-devserver PROPERTIES INSTALL_RPATH "" BUILD_WITH_INSTALL_RPATH ON)

# ---- the client ----
install(TARGETS vellora_mobile RUNTIME DESTINATION ${VELLORA_INSTALL_DIR} COMPONENT client)
install(TARGETS vellora_engine ${VELLORA_PLUGIN_LIBRARIES} LIBRARY DESTINATION ${VELLORA_INSTALL_DIR} COMPONENT client)
install(TARGETS app LIBRARY DESTINATION ${VELLORA_INSTALL_DIR}/data COMPONENT client)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/app/assets/images ${CMAKE_SOURCE_DIR}/app/assets/fonts
  DESTINATION ${VELLORA_INSTALL_DIR}/data/assets COMPONENT client)
# The package's defaults: no server. The school names its server in /etc/xdg/vellora/deployment.json.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/deployment.json DESTINATION ${VELLORA_INSTALL_DIR}/data COMPONENT client)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/deployment.example.json DESTINATION share/doc/vellora COMPONENT client)

# /usr/bin/vellora: a link to the program (which finds its folder through /proc/self/exe).
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
file(CREATE_LINK ../${VELLORA_INSTALL_DIR}/vellora_mobile ${CMAKE_BINARY_DIR}/packaging/vellora SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/vellora DESTINATION bin COMPONENT client)

# Desktop integration: menu entry, icons in the hicolor theme, AppStream metainfo.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/${VELLORA_APP_ID}.desktop DESTINATION share/applications COMPONENT client)
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/${VELLORA_APP_ID}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/packaging/${VELLORA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${VELLORA_APP_ID}.metainfo.xml DESTINATION share/metainfo COMPONENT client)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/app/assets/icons/hicolor DESTINATION share/icons COMPONENT client)

# ---- the demo server ----
install(TARGETS lms-devserver RUNTIME DESTINATION bin COMPONENT demoserver)

# ---- Debian packages ----
# Packages the client loads at run time (dpkg-shlibdeps sees only what is linked). A part of the build that
# brings more (a QML module, a plug-in's library loaded by name, a helper program) adds them with
#   set_property(GLOBAL APPEND PROPERTY VELLORA_RUNTIME_PACKAGES <package>...)
set_property(GLOBAL APPEND PROPERTY VELLORA_RUNTIME_PACKAGES
  # QML modules of the screens
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtqml-workerscript
  # the X11/Wayland platform plug-ins, the SVG picture reader
  qt6-qpa-plugins libqt6svg6
  # the credential-store client (QtKeychain loads it by name)
  libsecret-1-0
  # a system font besides the app's own (Arabic and Latin are built in)
  "fonts-dejavu-core | fonts-noto-core")
get_property(_runtime GLOBAL PROPERTY VELLORA_RUNTIME_PACKAGES)
list(REMOVE_DUPLICATES _runtime)
list(JOIN _runtime ", " _runtime)

set(CPACK_PACKAGE_NAME vellora)
set(CPACK_PACKAGE_VENDOR Vellora)
set(CPACK_PACKAGE_CONTACT "${VELLORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client demoserver)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION "${VELLORA_VERSION_TEXT}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELLORA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELLORA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME vellora)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION education)
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "${_runtime}")
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager")
set(CPACK_DEBIAN_CLIENT_DESCRIPTION [=[desktop client for the students of an LMS server
Vellora (فيلورا) is the students' desktop client of a learning-management
server: browse the catalogue, buy courses or enrol free, follow video, PDF and
file lessons, take timed quizzes, join live classes and manage the account, in
Arabic (right to left) or any language the server supplies, light or dark.

The school names its server in /etc/xdg/vellora/deployment.json.

فيلورا هو تطبيق سطح المكتب لطلاب منصة التعلم: تصفّح الدورات وشراؤها أو
الالتحاق المجاني، ومتابعة دروس الفيديو وملفات PDF، وأداء الاختبارات الموقوتة،
وحضور الفصول المباشرة، وإدارة الحساب، بالعربية أو بأي لغة يوفرها الخادم.]=])

set(CPACK_DEBIAN_DEMOSERVER_PACKAGE_NAME vellora-demo-server)
set(CPACK_DEBIAN_DEMOSERVER_PACKAGE_SECTION education)
set(CPACK_DEBIAN_DEMOSERVER_DESCRIPTION [=[demo LMS server for the Vellora client
lms-devserver speaks the REST interface of the LMS server that Vellora talks to,
on the loopback interface, with a seeded Arabic/English academy: courses,
lessons, quizzes, classes, accounts and translation tables. It is meant for
trying the client and for its tests, not for real students.

خادم تجريبي لمنصة التعلم يعمل على الجهاز نفسه ببيانات أكاديمية نموذجية.]=])

include(CPack)

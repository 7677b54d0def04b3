# The lesson players: the PDF viewer (its document fetch and rules), the video player (its rules, the stream
# resolver, the screen's state, libmpv), their screens.
target_sources(app PRIVATE
  Controller/LessonPlayerRules.cpp Controller/LessonPlayerRules.h
  Controller/PdfViewController.cpp Controller/PdfViewController.h
  Views/VideoView/VideoRules.cpp Views/VideoView/VideoRules.h
  Views/VideoView/StreamResolver.cpp Views/VideoView/StreamResolver.h
  Views/VideoView/MediaPlayer.h Views/VideoView/YQPlayerState.cpp Views/VideoView/YQPlayerState.h
  Views/VideoView/MpvPlayer.cpp Views/VideoView/MpvPlayer.h
  Views/VideoView/MpvLibrary.cpp Views/VideoView/MpvLibrary.h
)

qt_target_qml_sources(app QML_FILES
  Views/VideoView/PDFViewPage.qml
  Views/VideoView/YQPlayer.qml
)

# The PDF renderer's QML module is loaded at run time only.
set_property(GLOBAL APPEND PROPERTY VELLORA_RUNTIME_PACKAGES qml6-module-qtquick-pdf)

# The video player plays through libmpv (its software renderer draws the pictures). The library is opened
# by name when the first player is made (MpvLibrary): the build needs its headers only, the package its
# run-time library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPV REQUIRED mpv)
target_include_directories(app PRIVATE ${MPV_INCLUDE_DIRS})
target_link_libraries(app PRIVATE ${CMAKE_DL_LIBS})
set_property(GLOBAL APPEND PROPERTY VELLORA_RUNTIME_PACKAGES libmpv2)
# The QML type registrations include the video screen's headers by their bare names.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Views/VideoView)

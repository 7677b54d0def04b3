# The lesson players: the PDF viewer (its document fetch and rules), the video player's rules, their screens.
target_sources(app PRIVATE
  Controller/LessonPlayerRules.cpp Controller/LessonPlayerRules.h
  Controller/PdfViewController.cpp Controller/PdfViewController.h
  Views/VideoView/VideoRules.cpp Views/VideoView/VideoRules.h
  Views/VideoView/StreamResolver.cpp Views/VideoView/StreamResolver.h
)

qt_target_qml_sources(app QML_FILES
  Views/VideoView/PDFViewPage.qml
)

# The PDF renderer's QML module is loaded at run time only.
set_property(GLOBAL APPEND PROPERTY VELLORA_RUNTIME_PACKAGES qml6-module-qtquick-pdf)

# The downloaded course files: rules, the download controller, the safe unpacker, the downloads browser.
find_package(QuaZip-Qt6 REQUIRED)
target_sources(app PRIVATE
  Controller/DownloadRules.cpp Controller/DownloadRules.h
  Service/SafeUnzip.cpp Service/SafeUnzip.h
  Service/LocalFiles.cpp Service/LocalFiles.h
)
target_link_libraries(app PRIVATE QuaZip::QuaZip)
target_sources(app PRIVATE
  Controller/DownloadController.cpp Controller/DownloadController.h
  Service/PlatformFiles.cpp Service/PlatformFiles.h
)
find_package(Qt6 6.4 REQUIRED COMPONENTS Concurrent)
target_sources(app PRIVATE
  Controller/DownloadsFolderModel.cpp Controller/DownloadsFolderModel.h
)
target_link_libraries(app PRIVATE Qt6::Concurrent)
qt_target_qml_sources(app QML_FILES
  Views/Downloads/DownloadsFolder.qml
  Views/Downloads/MyFilesItems.qml
  Views/Downloads/ButtonShare.qml
  Views/Downloads/FileKindIcon.qml
)

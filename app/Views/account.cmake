# The account: the place lists (shared with the billing address), the profile, the password, the settings.
target_sources(app PRIVATE
  Service/RemoteServicesPlaces.cpp
  Service/FileChooser.cpp Service/FileChooser.h
  utils/CapsLock.cpp utils/CapsLock.h
  Controller/EditProfileController.cpp Controller/EditProfileController.h
  Controller/ChangePasswordController.cpp Controller/ChangePasswordController.h
  Controller/SettingsController.cpp Controller/SettingsController.h
)

qt_target_qml_sources(app QML_FILES
  Views/Account/EditProfile.qml
  Views/Account/ChangePassword.qml
  Views/Account/SettingsPage.qml
  Views/Account/CapsLockNotice.qml
  Views/FileChooserHost.qml
)

# The session: the session and account controllers, the sign-in and registration screens, the drawer.
target_sources(app PRIVATE
  Controller/AccountController.cpp Controller/AccountController.h
  Service/RemoteServicesSession.cpp
)

qt_target_qml_sources(app QML_FILES
  Views/CustomDrawer.qml
  Views/Account/SignInPage.qml
  Views/Account/RegisterPage.qml
  Views/Account/AuthTextField.qml
  Views/Account/CustomTextField.qml
  Views/Account/Glyph.qml
  Views/Account/FormButton.qml
  Views/Account/FormLink.qml
)

# The shared controls and feedback: snackbars, dialogs, the progress dialog, the expansion card, the header
# bar, text styles, date and time texts.
target_sources(app PRIVATE
  utils/CustomSnackBar.cpp utils/CustomSnackBar.h
  utils/SnackBarAction.cpp utils/SnackBarAction.h
  utils/FocusVisible.cpp utils/FocusVisible.h
  utils/CustomAlertBox.cpp utils/CustomAlertBox.h
  utils/ProgressDialog.cpp utils/ProgressDialog.h
  utils/CustomText.cpp utils/CustomText.h
  utils/CustomDate.cpp utils/CustomDate.h
  utils/HeaderRules.cpp utils/HeaderRules.h
  utils/LayoutRules.cpp utils/LayoutRules.h
  utils/ShownHover.cpp utils/ShownHover.h
)

qt_target_qml_sources(app QML_FILES
  utils/SnackBarHost.qml
  utils/LoginAlertHost.qml
  utils/CustomAlertDialog.qml
  utils/AlertCustomizedForDecisions.qml
  utils/ProgressDialogView.qml
  utils/CustomExpansionTileCard.qml
  utils/AppHeaderBar.qml
  utils/CollapsedTitle.qml
  utils/SellAllText.qml
  utils/VectorIcon.qml
  utils/ScreenKeys.qml
  utils/LoadErrorState.qml
  utils/FocusRing.qml
  utils/IconButton.qml
  utils/WheelScroll.qml
  utils/RoundPicture.qml
  utils/Spinner.qml
)

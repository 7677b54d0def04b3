# Checkout and payments: the controller, the endpoints' operations, and the screens.
target_sources(app PRIVATE
  Controller/PaymentController.cpp Controller/PaymentController.h
  Controller/PaymentPlaces.cpp
  Service/RemoteServicesPayments.cpp
)

qt_target_qml_sources(app QML_FILES
  Views/Cart/CheckoutPage.qml
  Views/Cart/PaymentScreen.qml
  Views/Cart/ProviderPage.qml
  Views/Cart/ProviderView.qml
  Views/Cart/StripePaymentScreen.qml
  Views/Cart/AmountCard.qml
  Views/Cart/FormField.qml
  Views/Cart/PlacePicker.qml
  Views/Cart/WideButton.qml
)

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Vellora

// The checkout and payment screens over the demo server: a saved address, the new-address form with its
// place pickers, the order, the gateways and a wallet payment; with pictures of each.
Item {
    id: root
    width: 1000
    height: 760
    readonly property var site: Registry.get("SiteController")
    readonly property var home: Registry.get("HomeController")
    readonly property var cart: Registry.get("CartController")
    readonly property var payment: Registry.get("PaymentController")
    readonly property bool dark: ThemeService.dark

    Material.theme: dark ? Material.Dark : Material.Light
    Material.primary: AppStyles.primary(dark)
    Material.accent: AppStyles.primary(dark)
    Material.foreground: AppStyles.text(dark)
    LayoutMirroring.enabled: site ? site.layoutRtl : false
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: AppStyles.background(root.dark)
    }
    StackView {
        id: navigator
        anchors.fill: parent
        function pushScreen(url, props) { push(url, props || {}, StackView.Immediate) }
        function popScreen() { pop(StackView.Immediate) }
        function clearAndPush(url, props) { replace(null, url, props || {}, StackView.Immediate) }
        Component.onCompleted: Navigation.attach(navigator)
    }
    SnackBarHost {}

    TestCase {
        id: test
        name: "Checkout"
        when: windowShown

        function picture(name) {
            if (screenshotDir === "")
                return;
            wait(400);
            grabImage(root).save(screenshotDir + "/" + name + ".png");
        }
        function current() { return navigator.currentItem }

        function initTestCase() {
            if (wantDark !== ThemeService.dark)
                ThemeService.switchTheme();
            tryVerify(() => root.site.currentCode !== "", 10000);
            navigator.push(Qt.resolvedUrl("qrc:/Vellora/Views/Cart/CartPage.qml"), {}, StackView.Immediate);
            // One paid course in the cart.
            root.home.startOpenCourse(1);
            tryVerify(() => current().objectName === "courseDetailsPage" && !root.home.detailBusy, 15000);
            root.home.pressAction();
            tryVerify(() => root.home.inCart && !root.home.detailBusy, 10000);
            navigator.pop(StackView.Immediate);
            CustomSnackBar.dismiss();
            root.cart.startLoad();
            tryVerify(() => !root.cart.cartLoading && root.cart.count === 1, 10000);
        }

        function test_1_savedAddress() {
            const button = findChild(current(), "proceedToCheckout");
            tryVerify(() => button.enabled && button.opacity === 1, 3000);
            mouseClick(button);
            tryVerify(() => current().objectName === "checkoutPage", 3000);
            const page = current();
            tryVerify(() => !root.payment.checkoutBusy && root.payment.savedCount === 2, 10000);
            compare(findChild(findChild(page, "checkoutAmountCard"), "amountText").text, "2500.0 دج");
            tryVerify(() => findChild(page, "savedAddress1") !== null, 3000);
            verify(findChild(page, "savedAddress0").chosen);
            tryVerify(() => findChild(page, "proceedToPayment").opacity === 1, 2000);
            verify(!findChild(page, "newAddressForm").visible);
            picture("checkout-saved");
            mouseClick(findChild(page, "savedAddress1"));
            verify(findChild(page, "savedAddress1").chosen);
            compare(root.payment.billingTracking, "VLRSEED02");
            mouseClick(findChild(page, "savedAddress0"));
        }

        function test_2_newAddressForm() {
            const page = current();
            mouseClick(findChild(page, "toggleNewAddress"));
            const form = findChild(page, "newAddressForm");
            tryVerify(() => form.visible);
            tryVerify(() => findChild(page, "createOrder").opacity === 1, 2000);
            // The pickers chain country, state and city; the profile fills the names and contacts.
            tryVerify(() => root.payment.countries.length > 0 && root.payment.cityIndex === 0, 10000);
            compare(findChild(page, "countryPickerBox").text, root.payment.countries[0].name);
            compare(findChild(page, "firstNameField").text, "سارة بن");
            compare(findChild(page, "lastNameField").text, "علي");
            compare(findChild(page, "emailField").text, "student@vellora.test");
            picture("checkout-new-address");
            // Typed into: the list narrows as the student types; Enter takes the first match and moves on.
            const countryBox = findChild(page, "countryPickerBox");
            countryBox.forceActiveFocus();
            for (const c of "MORO")
                keyClick(c);
            tryVerify(() => findChild(page, "countryPicker").listShown);
            compare(findChild(page, "countryPicker").matches.map(p => p.name), ["Morocco"]);
            keyClick(Qt.Key_Return);
            tryVerify(() => root.payment.countries[root.payment.countryIndex].name === "Morocco");
            tryVerify(() => !findChild(page, "countryPicker").listShown);
            compare(countryBox.text, "Morocco");
            const stateBox = findChild(page, "statePickerBox");
            verify(stateBox.activeFocus);
            tryVerify(() => !root.payment.statesLoading && !root.payment.citiesLoading && root.payment.cityIndex === 0, 10000);
            // Without the accents, and a word inside the name.
            for (const c of "sale")
                keyClick(c);
            tryVerify(() => findChild(page, "statePicker").listShown);
            compare(findChild(page, "statePicker").matches.map(p => p.name), ["Rabat-Salé-Kénitra"]);
            keyClick(Qt.Key_Return);
            tryVerify(() => root.payment.states[root.payment.stateIndex].name === "Rabat-Salé-Kénitra");
            const cityBox = findChild(page, "cityPickerBox");
            verify(cityBox.activeFocus);
            tryVerify(() => !root.payment.citiesLoading && root.payment.cityIndex === 0, 10000);
            compare(cityBox.text, "Rabat");
            // Nothing matches; Escape puts the pick back and leaves the screen open.
            for (const c of "zz")
                keyClick(c);
            tryVerify(() => findChild(page, "cityPicker").listShown);
            compare(findChild(page, "cityPicker").matches.length, 0);
            keyClick(Qt.Key_Escape);
            tryVerify(() => !findChild(page, "cityPicker").listShown);
            compare(cityBox.text, "Rabat");
            compare(current(), page);
            // A country without states: the placeholder "Null" for the state and the city.
            const monaco = root.payment.countries.findIndex(c => c.name === "Monaco");
            verify(monaco >= 0);
            root.payment.startPickCountry(monaco);
            tryVerify(() => !root.payment.statesLoading && !root.payment.citiesLoading && root.payment.cityIndex === 0, 10000);
            compare(findChild(page, "statePickerBox").text, "Null");
            compare(findChild(page, "cityPickerBox").text, "Null");
            // An empty field stops the order before it is sent.
            mouseClick(findChild(page, "createOrder"));
            tryVerify(() => CustomSnackBar.visible);
            compare(CustomSnackBar.message, qsTr("Please fill-up all the fields"));
            picture("checkout-fill-all");
            CustomSnackBar.dismiss();
            mouseClick(findChild(page, "toggleNewAddress"));
            tryVerify(() => findChild(page, "proceedToPayment").opacity === 1, 2000);
        }

        function test_3_orderAndGateways() {
            const page = current();
            mouseClick(findChild(page, "proceedToPayment"));
            verify(root.payment.checkoutBusy);
            tryVerify(() => CustomSnackBar.visible && CustomSnackBar.title === qsTr("Done"), 10000);
            tryVerify(() => current().objectName === "paymentScreen", 8000);
            const screen = current();
            tryVerify(() => !root.payment.gatewaysLoading && root.payment.gateways.length === 9, 10000);
            compare(root.payment.selectedMethod, "Wallet");
            tryVerify(() => findChild(screen, "gateway_Sslcommerz") !== null, 3000);
            verify(findChild(screen, "gateway_paypal") === null);
            verify(findChild(screen, "gateway_Bkash") === null);
            // The logo that does not load gives way to the app's picture.
            // (Found anew each time: the list is rebuilt when the gateways load again.)
            const logo = () => findChild(findChild(screen, "gateway_Instamojo"), "gatewayLogo");
            tryVerify(() => logo() && logo().failed && logo().status === Image.Ready, 10000);
            CustomSnackBar.dismiss();
            picture("payment-gateways");
            mouseClick(findChild(screen, "gateway_FlutterWave"));
            compare(root.payment.selectedMethod, "FlutterWave");
            compare(findChild(screen, "continuePayment").label,
                    qsTr("Continue") + " FlutterWave " + qsTr("Payment"));
            mouseClick(findChild(screen, "continuePayment"));
            compare(CustomSnackBar.title, qsTr("Select a payment method"));
            CustomSnackBar.dismiss();
            mouseClick(findChild(screen, "gateway_Wallet"));
        }

        function test_4_walletPays() {
            const screen = current();
            mouseClick(findChild(screen, "continuePayment"));
            compare(CustomSnackBar.title, qsTr("Processing Wallet Payment"));
            // The report closes the payment screen and the checkout, then says "Done".
            tryVerify(() => navigator.depth === 1 && CustomSnackBar.title === qsTr("Done"), 15000);
            tryVerify(() => !root.cart.cartLoading && root.cart.count === 0, 10000);
            verify(!root.payment.checkoutBusy);
            picture("payment-done");
        }
    }
}

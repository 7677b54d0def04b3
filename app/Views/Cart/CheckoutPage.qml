import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The checkout: the amount, a saved billing address or a new one, and the order.
Page {
    id: page
    objectName: "checkoutPage"
    readonly property var payment: Registry.get("PaymentController")
    readonly property bool dark: ThemeService.dark
    readonly property bool busy: payment ? payment.checkoutBusy : false
    readonly property bool hasSaved: payment ? payment.savedCount > 0 : false
    readonly property bool showForm: !busy && (!hasSaved || (payment && payment.newAddress))
    readonly property real column: LayoutRules.columnWidth(width, LayoutRules.formColumn)
    // The form is filled from the profile the first time it shows while the screen is open.
    property bool prefilled: false
    onShowFormChanged: prefill()
    function prefill() {
        if (showForm && !prefilled && payment) {
            prefilled = true
            payment.setProfileData()
        }
    }
    Component.onCompleted: {
        payment.startLoadPlaces()
        prefill()
    }
    background: null

    header: AppHeaderBar {
        showBack: true
        onBackRequested: Navigation.back()
        onMenuRequested: Navigation.openDrawer()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.bottomMargin: bottomBar.height
        contentHeight: content.height + 24
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            width: page.column
            x: (flick.width - width) / 2
            y: 8
            spacing: 12

            Text {
                objectName: "checkoutHeading"
                width: parent.width
                text: qsTr("Select Billing")
                readonly property var style: CustomText.Texth1(page.dark)
                font: style.font
                color: style.color
            }
            AmountCard {
                objectName: "checkoutAmountCard"
                width: parent.width
                dark: page.dark
                amount: page.payment ? page.payment.checkoutAmountText : ""
            }
            Spinner {
                objectName: "checkoutBusy"
                anchors.horizontalCenter: parent.horizontalCenter
                running: page.busy
                visible: running
            }
            // New address, or back to the saved ones.
            ItemDelegate {
                id: toggleRow
                objectName: "toggleNewAddress"
                visible: !page.busy && page.hasSaved
                width: parent.width
                hoverEnabled: true
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                FocusRing {}
                readonly property bool on: page.payment ? page.payment.newAddress : false
                Accessible.name: on ? qsTr("Choose old Address") : qsTr("Add New Address")
                contentItem: Row {
                    spacing: 8
                    VectorIcon {
                        visible: toggleRow.on
                        name: "back"
                        width: 18
                        height: 18
                        color: AppStyles.primary(page.dark)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    CatalogueIcon {
                        visible: !toggleRow.on
                        name: "location"
                        width: 18
                        height: 18
                        color: AppStyles.primary(page.dark)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: toggleRow.Accessible.name
                        // The theme's text colour: the primary red is hard to read on the dark page.
                        color: AppStyles.text(page.dark)
                        font.family: Assets.fontFamily
                        font.bold: true
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                onClicked: page.payment.toggleNewAddress()
            }
            // The saved addresses, one to choose.
            Repeater {
                model: !page.busy && page.hasSaved && !page.payment.newAddress ? page.payment.savedAddresses : []
                Rectangle {
                    id: addressChoice
                    objectName: "savedAddress" + index
                    readonly property bool chosen: page.payment.chosenAddress === index
                    width: content.width
                    height: 64
                    radius: 10
                    color: AppStyles.card(page.dark)
                    border.width: chosen ? 1 : 0
                    border.color: AppStyles.text(page.dark)
                    RadioButton {
                        id: radio
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        checked: addressChoice.chosen
                        Accessible.name: modelData.title
                        onClicked: page.payment.chooseAddress(index)
                        FocusRing {}
                    }
                    Column {
                        anchors.left: radio.right
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            width: parent.width
                            text: modelData.title
                            textFormat: Text.PlainText
                            color: AppStyles.text(page.dark)
                            font.family: Assets.fontFamily
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            text: modelData.subtitle
                            textFormat: Text.PlainText
                            color: AppStyles.secondaryText(page.dark)
                            font.family: Assets.fontFamily
                            elide: Text.ElideRight
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        z: -1
                        cursorShape: Qt.PointingHandCursor
                        onClicked: page.payment.chooseAddress(index)
                    }
                }
            }
            // The new address.
            Column {
                id: form
                objectName: "newAddressForm"
                visible: page.showForm
                width: parent.width
                spacing: 10
                Text {
                    width: parent.width
                    text: qsTr("Add Billing Address")
                    readonly property var style: CustomText.Texth1(page.dark)
                    font: style.font
                    color: style.color
                }
                Row {
                    width: parent.width
                    spacing: 10
                    FormField {
                        objectName: "firstNameField"
                        width: (parent.width - 10) / 2
                        label: qsTr("First Name")
                        value: page.payment ? page.payment.firstName : ""
                        onEdited: (t) => page.payment.firstName = t
                    }
                    FormField {
                        objectName: "lastNameField"
                        width: (parent.width - 10) / 2
                        label: qsTr("Last Name")
                        value: page.payment ? page.payment.lastName : ""
                        onEdited: (t) => page.payment.lastName = t
                    }
                }
                PlacePicker {
                    objectName: "countryPicker"
                    width: parent.width
                    label: qsTr("Select Country")
                    places: page.payment ? page.payment.countries : []
                    current: page.payment ? page.payment.countryIndex : -1
                    loading: page.payment ? page.payment.countriesLoading : false
                    onPicked: (i) => page.payment.startPickCountry(i)
                }
                PlacePicker {
                    objectName: "statePicker"
                    width: parent.width
                    label: qsTr("Select State")
                    places: page.payment ? page.payment.states : []
                    current: page.payment ? page.payment.stateIndex : -1
                    loading: page.payment ? page.payment.statesLoading : false
                    onPicked: (i) => page.payment.startPickState(i)
                }
                PlacePicker {
                    objectName: "cityPicker"
                    width: parent.width
                    label: qsTr("Select City")
                    places: page.payment ? page.payment.cities : []
                    current: page.payment ? page.payment.cityIndex : -1
                    loading: page.payment ? page.payment.citiesLoading : false
                    onPicked: (i) => page.payment.pickCity(i)
                }
                FormField {
                    objectName: "addressField"
                    width: parent.width
                    label: qsTr("Address")
                    value: page.payment ? page.payment.address : ""
                    onEdited: (t) => page.payment.address = t
                }
                FormField {
                    objectName: "emailField"
                    width: parent.width
                    label: qsTr("Email")
                    value: page.payment ? page.payment.email : ""
                    onEdited: (t) => page.payment.email = t
                }
                FormField {
                    objectName: "phoneField"
                    width: parent.width
                    label: qsTr("Phone")
                    value: page.payment ? page.payment.phone : ""
                    onEdited: (t) => page.payment.phone = t
                }
            }
        }
    }

    WheelScroll {
        anchors.fill: flick
        view: flick
    }

    // The order: with a new address, or with the saved one chosen.
    Rectangle {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 70
        radius: 16
        color: AppStyles.card(page.dark)
        border.color: Qt.rgba(0, 0, 0, 0.08)
        readonly property bool newOrder: !page.hasSaved || (page.payment && page.payment.newAddress)
        Item {
            id: lane
            width: page.column + 20
            height: parent.height
            anchors.horizontalCenter: parent.horizontalCenter
        }
        WideButton {
            objectName: "createOrder"
            anchors.fill: lane
            anchors.margins: 10
            dark: page.dark
            iconName: "plus"
            label: qsTr("Create Order")
            shown: bottomBar.newOrder
            enabled: shown && !page.busy
            onClicked: page.payment.createOrder()
        }
        WideButton {
            objectName: "proceedToPayment"
            anchors.fill: lane
            anchors.margins: 10
            dark: page.dark
            iconName: "payment"
            label: qsTr("Proceed to Payment")
            shown: !bottomBar.newOrder
            enabled: shown && !page.busy
            onClicked: page.payment.proceedToPayment()
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The cart tab: the entries, the order summary with the coupon, and the way to checkout.
Page {
    id: page
    objectName: "cartPage"
    readonly property var cart: Registry.get("CartController")
    // The checkout is made with the cart screen (it starts loading the addresses and the gateways).
    readonly property var payment: Registry.get("PaymentController")
    Component.onCompleted: Registry.get("HomeController").useNavigation(Navigation)
    readonly property bool dark: ThemeService.dark
    readonly property bool loading: cart ? cart.cartLoading : false
    readonly property bool hasEntries: cart ? cart.count > 0 : false
    // The content column; on a wide window the order summary stands beside the entries.
    readonly property real column: LayoutRules.columnWidth(width, LayoutRules.listColumn)
    readonly property bool wide: LayoutRules.wide(column)
    readonly property real gap: LayoutRules.gridSpacing
    background: null

    ScreenKeys {
        canRefresh: !page.loading
        onRefresh: page.cart.startLoad()
    }

    header: AppHeaderBar {
        onMenuRequested: Navigation.openDrawer()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.bottomMargin: bottomBar.height
        contentHeight: content.height + 24
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Item {
            id: content
            width: page.column
            x: (flick.width - width) / 2
            y: 8
            readonly property real summaryHeight: summaryCard.visible ? summaryCard.height : 0
            height: page.wide ? Math.max(entries.height, summaryHeight) : entries.height + page.gap + summaryHeight

        Column {
            id: entries
            objectName: "cartEntries"
            anchors.left: parent.left
            width: page.wide ? parent.width - LayoutRules.sidePane - page.gap : parent.width
            spacing: 12

            Text {
                objectName: "cartHeading"
                width: parent.width
                text: qsTr("Cart List")
                readonly property var style: CustomText.Texth1(page.dark)
                font: style.font
                color: style.color
            }
            Spinner {
                objectName: "cartBusy"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 32
                height: 32
                running: page.loading
                visible: running
            }
            LoadErrorState {
                objectName: "cartError"
                width: parent.width
                height: 220
                load: page.cart ? page.cart.cartState : null
                visible: shown && !page.loading && !page.hasEntries
            }
            Text {
                objectName: "cartEmpty"
                width: parent.width
                visible: !page.loading && !page.hasEntries && !(page.cart && page.cart.cartState.failed)
                text: qsTr("There are no items in Cart")
                color: AppStyles.text(page.dark)
                font.family: Assets.fontFamily
            }
            Repeater {
                model: page.loading || !page.cart ? [] : page.cart.cartItems
                Rectangle {
                    objectName: "cartEntry" + index
                    width: entries.width
                    height: 105
                    radius: 10
                    color: AppStyles.card(page.dark)
                    border.color: Qt.rgba(0, 0, 0, 0.08)
                    Image {
                        id: entryPicture
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        y: 10
                        width: 88
                        height: 85
                        source: modelData.image
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        sourceSize.width: 176
                        visible: modelData.image !== "" && status !== Image.Error
                    }
                    Image {
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        y: 10
                        width: 88
                        height: 85
                        visible: modelData.image !== "" && entryPicture.status === Image.Error
                        source: Assets.url("images/person_placeholder.png")
                        fillMode: Image.PreserveAspectFit
                    }
                    Spinner {
                        anchors.centerIn: entryPicture
                        width: 36
                        height: 36
                        running: entryPicture.status === Image.Loading
                        visible: running
                    }
                    Column {
                        anchors.left: entryPicture.right
                        anchors.leftMargin: 12
                        anchors.right: menuButton.left
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text {
                            objectName: "cartEntryTitle"
                            readonly property var style: CustomText.courseTitle(page.dark)
                            width: parent.width
                            text: modelData.title
                            textFormat: Text.PlainText
                            font: style.font
                            color: style.color
                            elide: Text.ElideRight
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                        }
                        Text {
                            readonly property var style: CustomText.courseTPublisher(page.dark)
                            width: parent.width
                            text: modelData.instructor
                            textFormat: Text.PlainText
                            font: style.font
                            color: style.color
                        }
                        Text {
                            objectName: "cartEntryPrice"
                            readonly property var style: CustomText.cartMoney(page.dark)
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: modelData.priceText
                            font: style.font
                            color: style.color
                        }
                    }
                    IconButton {
                        id: menuButton
                        objectName: "cartEntryMenu" + index
                        tip: qsTr("Remove")
                        Accessible.name: modelData.title
                        anchors.right: parent.right
                        anchors.top: parent.top
                        contentItem: CatalogueIcon { name: "more"; width: 20; height: 20; color: AppStyles.text(page.dark) }
                        onClicked: entryMenu.open()
                        Menu {
                            id: entryMenu
                            MenuItem {
                                objectName: "removeEntry"
                                readonly property string value: "remove"
                                text: qsTr("Remove")
                                onTriggered: page.cart.removeEntry(modelData.entryId)
                            }
                        }
                    }
                }
            }

        }

            // The order summary: beside the entries on a wide window, under them otherwise.
            Rectangle {
                id: summaryCard
                objectName: "orderSummary"
                visible: !page.loading && page.hasEntries
                anchors.right: parent.right
                y: page.wide ? 0 : entries.height + page.gap
                width: page.wide ? LayoutRules.sidePane : parent.width
                height: summary.height + 24
                radius: 10
                color: AppStyles.card(page.dark)
                border.color: Qt.rgba(0, 0, 0, 0.08)
                Column {
                    id: summary
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 8
                    Text {
                        width: parent.width
                        text: qsTr("Order Summary")
                        readonly property var style: CustomText.Texth1(page.dark)
                        font: style.font
                        color: style.color
                    }
                    Repeater {
                        model: page.loading || !page.cart ? [] : page.cart.cartItems
                        Item {
                            width: summary.width
                            height: 22
                            Text {
                                anchors.left: parent.left
                                readonly property var style: CustomText.cartTitle(page.dark)
                                width: parent.width - priceLabel.width - 8
                                text: modelData.title
                                textFormat: Text.PlainText
                                font: style.font
                                color: style.color
                                elide: Text.ElideRight
                            }
                            Text {
                                id: priceLabel
                                anchors.right: parent.right
                                readonly property var style: CustomText.cartMoney(page.dark)
                                text: modelData.priceText
                                font: style.font
                                color: style.color
                            }
                        }
                    }
                    // An accepted coupon.
                    Item {
                        visible: page.cart && page.cart.couponApplied
                        width: summary.width
                        height: 28
                        Text {
                            objectName: "couponSuccess"
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            readonly property var style: CustomText.couponTotal()
                            text: page.cart ? page.cart.couponMessage : ""
                            textFormat: Text.PlainText
                            font: style.font
                            color: style.color
                        }
                        IconButton {
                            objectName: "removeCoupon"
                            tip: qsTr("Remove")
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 32
                            height: 32
                            contentItem: CatalogueIcon { name: "close"; width: 18; height: 18; color: AppStyles.text(page.dark) }
                            onClicked: page.cart.removeCoupon()
                        }
                    }
                    Text {
                        objectName: "couponError"
                        width: parent.width
                        visible: page.cart && !page.cart.couponApplied && page.cart.couponMessage !== ""
                        readonly property var style: CustomText.couponError()
                        text: page.cart ? page.cart.couponMessage : ""
                        textFormat: Text.PlainText
                        font: style.font
                        color: style.color
                    }
                    Rectangle {
                        visible: page.cart && !page.cart.couponApplied
                        width: summary.width
                        height: 1
                        color: Qt.rgba(0, 0, 0, 0.12)
                    }
                    Item {
                        width: summary.width
                        height: 26
                        Text {
                            anchors.left: parent.left
                            readonly property var style: CustomText.cartTotal(page.dark)
                            text: qsTr("Total")
                            font: style.font
                            color: style.color
                        }
                        Text {
                            objectName: "cartTotal"
                            anchors.right: parent.right
                            readonly property var style: CustomText.cartTotal(page.dark)
                            text: page.cart ? page.cart.totalText : ""
                            font: style.font
                            color: style.color
                        }
                    }
                    Row {
                        visible: page.cart && !page.cart.couponApplied
                        spacing: 8
                        width: summary.width
                        TextField {
                            id: couponField
                            objectName: "couponField"
                            Accessible.name: placeholderText
                            width: parent.width - applyButton.width - 8
                            placeholderText: qsTr("Enter coupon code")
                            placeholderTextColor: AppStyles.secondaryText(page.dark)
                        }
                        Button {
                            id: applyButton
                            objectName: "applyCoupon"
                            background: Rectangle { radius: 8; color: AppStyles.primary(page.dark); opacity: parent.enabled ? 1 : 0.5 }
                            text: qsTr("Apply")
                            enabled: page.cart ? page.cart.couponEnabled(couponField.text) && !page.cart.couponRunning : false
                            hoverEnabled: true
                            HoverHandler { cursorShape: Qt.PointingHandCursor }
                            FocusRing {}
                            Material.background: AppStyles.primary(page.dark)
                            Material.foreground: "white"
                            onClicked: page.cart.startApplyCoupon(couponField.text)
                        }
                    }
                }
            }
        }
    }

    WheelScroll {
        anchors.fill: flick
        view: flick
    }

    // The bottom bar: checkout, or back to the catalogue.
    Rectangle {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 70
        radius: 16
        color: AppStyles.card(page.dark)
        border.color: Qt.rgba(0, 0, 0, 0.08)
        readonly property bool checkout: page.hasEntries && !page.loading
        // The buttons keep to the content column; on a wide window under the order summary.
        Item {
            id: buttonLane
            // Beside the entries: under the summary; an empty cart: a form-wide button in the middle.
            readonly property bool besideSummary: page.wide && bottomBar.checkout
            width: besideSummary ? LayoutRules.sidePane + 20 : Math.min(page.column, LayoutRules.formColumn) + 20
            height: parent.height
            x: besideSummary ? (LayoutMirroring.enabled ? (parent.width - page.column) / 2 - 10
                                                        : (parent.width + page.column) / 2 - width + 10)
                             : (parent.width - width) / 2
        }

        Button {
            id: checkoutButton
            objectName: "proceedToCheckout"
            background: Rectangle { radius: 12; color: AppStyles.primary(page.dark); opacity: parent.enabled ? 1 : 0.5 }
            Accessible.name: qsTr("Proceed to Checkout")
            anchors.fill: buttonLane
            anchors.margins: 10
            opacity: bottomBar.checkout ? 1 : 0
            visible: opacity > 0
            enabled: bottomBar.checkout
            Behavior on opacity { NumberAnimation { duration: 300 } }
            Material.background: AppStyles.primary(page.dark)
            // The icon and the label together in the middle of the button.
            contentItem: Item {
              Row {
                spacing: 8
                anchors.centerIn: parent
                CatalogueIcon { name: "cart"; width: 20; height: 20; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: qsTr("Proceed to Checkout")
                    color: "white"
                    font.family: Assets.fontFamily
                    font.bold: true
                    anchors.verticalCenter: parent.verticalCenter
                }
              }
            }
            onClicked: page.cart.proceedToCheckout()
            hoverEnabled: true
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            FocusRing {}
        }
        Button {
            objectName: "browseCourses"
            background: Rectangle { radius: 12; color: AppStyles.primary(page.dark); opacity: parent.enabled ? 1 : 0.5 }
            Accessible.name: qsTr("Browse Courses")
            anchors.fill: buttonLane
            anchors.margins: 10
            opacity: bottomBar.checkout ? 0 : 1
            visible: opacity > 0
            enabled: !bottomBar.checkout
            Behavior on opacity { NumberAnimation { duration: 300 } }
            Material.background: AppStyles.primary(page.dark)
            // The icon and the label together in the middle of the button.
            contentItem: Item {
              Row {
                spacing: 8
                anchors.centerIn: parent
                CatalogueIcon { name: "search"; width: 20; height: 20; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: qsTr("Browse Courses")
                    color: "white"
                    font.family: Assets.fontFamily
                    font.bold: true
                    anchors.verticalCenter: parent.verticalCenter
                }
              }
            }
            onClicked: page.cart.browseCourses()
            hoverEnabled: true
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            FocusRing {}
        }
    }
}

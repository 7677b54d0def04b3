import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The payment: the amount, the server's gateways as choices, and "Continue … Payment".
Page {
    id: page
    objectName: "paymentScreen"
    readonly property var payment: Registry.get("PaymentController")
    readonly property bool dark: ThemeService.dark
    readonly property bool loading: payment ? payment.gatewaysLoading : false
    readonly property real column: LayoutRules.columnWidth(width, LayoutRules.formColumn)
    property int chosen: 0
    // The first gateway is chosen when the screen opens (and when the list arrives).
    Component.onCompleted: choose(0)
    Connections {
        target: page.payment
        function onGatewaysChanged() { page.choose(0) }
    }
    function choose(index) {
        chosen = index
        payment.chooseGateway(index)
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
                width: parent.width
                text: qsTr("Select Payment Method")
                readonly property var style: CustomText.Texth1(page.dark)
                font: style.font
                color: style.color
            }
            AmountCard {
                objectName: "paymentAmountCard"
                width: parent.width
                dark: page.dark
                amount: page.payment ? page.payment.checkoutAmountText : ""
            }
            Spinner {
                objectName: "gatewaysBusy"
                anchors.horizontalCenter: parent.horizontalCenter
                running: page.loading
                visible: running
            }
            LoadErrorState {
                objectName: "gatewaysError"
                width: parent.width
                height: 160
                load: page.payment ? page.payment.gatewayState : null
                visible: shown && !page.loading && page.payment.gateways.length === 0
            }
            Repeater {
                model: page.loading || !page.payment ? [] : page.payment.gateways
                Rectangle {
                    id: row
                    objectName: "gateway_" + modelData.method
                    readonly property bool selected: page.chosen === index
                    width: content.width
                    height: 56
                    radius: 10
                    color: AppStyles.card(page.dark)
                    border.width: selected ? 1 : 0
                    border.color: AppStyles.text(page.dark)
                    RadioButton {
                        id: radio
                        objectName: "gatewayRadio_" + modelData.method
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        checked: row.selected
                        Accessible.name: modelData.method
                        onClicked: page.choose(index)
                        // A gateway reached by the keyboard is scrolled into view.
                        onActiveFocusChanged: if (activeFocus) {
                            const top = row.mapToItem(flick.contentItem, 0, 0).y
                            flick.contentY = LayoutRules.scrollToShow(flick.contentY, flick.height, top, row.height,
                                                                      flick.contentHeight)
                        }
                        FocusRing {}
                    }
                    Text {
                        anchors.left: radio.right
                        anchors.right: logo.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.method
                        textFormat: Text.PlainText
                        color: AppStyles.text(page.dark)
                        font.family: Assets.fontFamily
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Image {
                        id: logo
                        objectName: "gatewayLogo"
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 70
                        height: 35
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        sourceSize.width: 140
                        // A logo that does not load gives way to the app's own picture, once.
                        property bool failed: false
                        source: failed ? Assets.url("images/fcimg.png") : modelData.logo
                        onStatusChanged: if (status === Image.Error) failed = true
                        Spinner {
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            running: logo.status === Image.Loading
                            visible: running
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        z: -1
                        cursorShape: Qt.PointingHandCursor
                        onClicked: page.choose(index)
                    }
                }
            }
        }
    }

    WheelScroll {
        anchors.fill: flick
        view: flick
    }

    Rectangle {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 70
        radius: 16
        color: AppStyles.card(page.dark)
        border.color: Qt.rgba(0, 0, 0, 0.08)
        WideButton {
            objectName: "continuePayment"
            width: page.column
            height: 50
            anchors.centerIn: parent
            dark: page.dark
            label: page.payment ? page.payment.continueLabel : ""
            enabled: page.payment && !page.payment.checkoutBusy
            onClicked: page.payment.continuePayment()
        }
    }
}

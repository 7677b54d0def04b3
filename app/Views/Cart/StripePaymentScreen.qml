import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// Paying by card with Stripe: the provider's card form (the card goes only into its fields), "Continue", and
// while a card asks for it, its bank's authentication page in the same place.
Page {
    id: page
    objectName: "stripeScreen"
    readonly property var payment: Registry.get("PaymentController")
    readonly property bool dark: ThemeService.dark
    readonly property bool busy: payment ? payment.stripeBusy : false
    readonly property bool authenticating: payment ? payment.stripeAuthPage.toString() !== "" : false
    readonly property real column: LayoutRules.columnWidth(width, LayoutRules.formColumn)
    background: null
    Component.onDestruction: if (payment) payment.stripeClosed()
    // A card that did not pay: the form afresh for the next one.
    onBusyChanged: if (!busy && !authenticating) view.reload()

    header: AppHeaderBar {
        showBack: true
        onBackRequested: Navigation.back()
        onMenuRequested: Navigation.openDrawer()
    }

    Connections {
        target: page.payment
        function onStripeAlert(title, text) {
            alert.heading = title
            alert.text = text
            alert.open()
        }
    }

    // A click outside the card's fields takes the keyboard away from them.
    MouseArea {
        anchors.fill: parent
        onClicked: page.forceActiveFocus()
    }

    Column {
        id: body
        width: page.column
        x: (page.width - width) / 2
        y: 12
        spacing: 16
        // Dimmed while the payment runs, but not the bank's page, which waits for the payer.
        opacity: page.busy && !page.authenticating ? 0.3 : 1

        Text {
            width: parent.width
            text: "دفع Stripe"
            // At the start of the column in either direction (the fixed text is Arabic in every language).
            horizontalAlignment: Text.AlignLeft
            readonly property var style: CustomText.Texth1(page.dark)
            font: style.font
            color: style.color
        }
        Rectangle {
            width: parent.width
            height: page.authenticating ? 320 : 230
            radius: 12
            color: AppStyles.card(page.dark)
            ProviderView {
                id: view
                objectName: "stripeCardView"
                anchors.fill: parent
                anchors.margins: 6
                backgroundColor: "transparent"
                url: !page.payment ? "about:blank"
                     : page.authenticating ? page.payment.stripeAuthPage
                     : page.payment.stripeCardForm.toString() + (page.dark ? "&theme=night" : "")
                mayLoad: function(url) { return page.payment ? page.payment.stripePageMayLoad(url) : false }
            }
        }
        Spinner {
            objectName: "stripeBusy"
            anchors.horizontalCenter: parent.horizontalCenter
            running: page.busy
            visible: running
            Material.accent: AppStyles.primary(page.dark)
        }
        WideButton {
            objectName: "stripeContinue"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(120, page.width * 0.3)
            height: 40
            dark: page.dark
            label: qsTr("Continue")
            visible: !page.busy && !page.authenticating
            // The card form hands the card to the provider, which comes back with a payment method.
            onClicked: view.runJavaScript("document.getElementById('card') && document.getElementById('card').requestSubmit()")
        }
    }

    Dialog {
        id: alert
        objectName: "stripeAlert"
        property string heading
        property string text
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(380, parent ? parent.width - 40 : 380)
        modal: true
        closePolicy: Popup.CloseOnEscape
        Material.theme: page.dark ? Material.Dark : Material.Light
        contentItem: Column {
            spacing: 12
            Text {
                objectName: "stripeAlertTitle"
                width: parent.width
                text: alert.heading
                color: AppStyles.text(page.dark)
                font.pixelSize: 16
                font.bold: true
                font.family: Assets.fontFamily
            }
            Text {
                objectName: "stripeAlertText"
                width: parent.width
                wrapMode: Text.Wrap
                text: alert.text
                color: AppStyles.text(page.dark)
                font.family: Assets.fontFamily
            }
        }
        onClosed: view.reload()
        footer: DialogButtonBox {
            Button {
                objectName: "stripeAlertOk"
                text: "OK"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
    }
}

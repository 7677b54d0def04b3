import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// A payment provider's own page (its card form or payment page) over the payment screen, with the provider's
// host and a lock in its title row. The flow ends when the page goes to one of the flow's end addresses.
Page {
    id: page
    objectName: "providerPage"
    readonly property var payment: Registry.get("PaymentController")
    readonly property bool dark: ThemeService.dark
    readonly property url address: payment ? payment.providerPage : ""
    readonly property url shown: view.url
    background: null

    header: ToolBar {
        objectName: "providerPageBar"
        height: 56
        Material.background: AppStyles.card(page.dark)
        Row {
            anchors.fill: parent
            anchors.leftMargin: 4
            spacing: 6
            IconButton {
                objectName: "providerPageBack"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: page.payment.leaveProviderPage()
                VectorIcon {
                    anchors.centerIn: parent
                    name: "back"
                    width: 22
                    height: 22
                    color: AppStyles.text(page.dark)
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 60
                Text {
                    objectName: "providerPageTitle"
                    width: parent.width
                    text: page.payment ? page.payment.providerTitle : ""
                    readonly property var style: CustomText.Texth1(page.dark)
                    font: style.font
                    color: style.color
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                // Where the page comes from, and whether its connection is private.
                Row {
                    anchors.left: parent.left
                    spacing: 4
                    visible: hostText.text !== ""
                    Glyph {
                        objectName: "providerPageLock"
                        name: page.payment && page.payment.pageSecure(page.shown) ? "lock" : "unlock"
                        width: 14
                        height: 14
                        color: AppStyles.text(page.dark)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        id: hostText
                        objectName: "providerPageHost"
                        text: page.payment ? page.payment.pageHost(page.shown) : ""
                        color: AppStyles.text(page.dark)
                        font.pixelSize: 12
                    }
                }
            }
        }
    }

    Spinner {
        objectName: "providerPageWaiting"
        anchors.centerIn: parent
        running: page.address.toString() === "" || (view.loading && view.loadProgress < 20)
        Material.accent: AppStyles.primary(page.dark)
    }

    ProgressBar {
        objectName: "providerPageProgress"
        anchors.top: parent.top
        width: parent.width
        z: 1
        from: 0
        to: 100
        value: view.loadProgress
        visible: view.loading && view.loadProgress < 100
    }

    // A page posting its answer (Paytm's): its hidden form fields, never what the payer typed, go back to the
    // controller, which keeps those of the form posting to the flow's end.
    Connections {
        target: page.payment
        function onPostedFieldsWanted() {
            view.runJavaScript("JSON.stringify(Array.from(document.forms).map(function(f) { return { action: f.action, "
                               + "fields: Array.from(f.elements).filter(function(e) { return e.name && e.type === 'hidden' })"
                               + ".map(function(e) { return [e.name, String(e.value)] }) } }))",
                               function(result) { page.payment.postedFieldsRead(result === undefined ? "" : String(result)) })
        }
    }

    ProviderView {
        id: view
        objectName: "providerPageView"
        anchors.fill: parent
        visible: page.address.toString() !== ""
        url: page.address.toString() === "" ? "about:blank" : page.address
        mayLoad: function(url) { return page.payment ? page.payment.pageMayLoad(url) : false }
    }
}

import QtQuick
import Vellora

// "Amount to checkout" and the amount with its symbol, on a card.
Rectangle {
    id: card
    property bool dark: false
    property string amount
    height: 56
    radius: 10
    color: AppStyles.card(dark)
    border.color: Qt.rgba(0, 0, 0, 0.08)
    Text {
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Amount to checkout")
        color: AppStyles.text(card.dark)
        font.family: Assets.fontFamily
        font.pixelSize: 15
    }
    Text {
        objectName: "amountText"
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: card.amount
        color: AppStyles.primary(card.dark)
        font.family: Assets.fontFamily
        font.pixelSize: 17
        font.bold: true
    }
}

import QtQuick
import QtQuick.Controls
import Vellora

// The checkout's stand-in: the amount and the cart's tracking it was handed.
Page {
    objectName: "checkoutPage"
    property string amount
    property string tracking
    background: null
    header: AppHeaderBar { showBack: true; onBackRequested: Navigation.back() }
    Column {
        anchors.centerIn: parent
        spacing: 10
        Text {
            objectName: "checkoutAmount"
            text: amount + " دج"
            color: AppStyles.text(ThemeService.dark)
            font.pixelSize: 22
            font.family: Assets.fontFamily
        }
        Text {
            objectName: "checkoutTracking"
            text: tracking
            color: AppStyles.text(ThemeService.dark)
            font.family: Assets.fontFamily
        }
    }
}

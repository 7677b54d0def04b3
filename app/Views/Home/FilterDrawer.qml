import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Vellora

// The filter drawer: one category and one price class, asked from the server.
Drawer {
    id: drawer
    objectName: "filterDrawer"
    readonly property bool dark: ThemeService.dark
    readonly property var site: Registry.get("SiteController")
    // Most of a narrow window; on a wide desktop window a side panel of a comfortable width.
    width: parent ? Math.min(parent.width * 0.9, 480) : 360
    height: parent ? parent.height : 640
    // Takes the keyboard when open, so Escape closes it.
    focus: true
    edge: (site && site.layoutRtl) ? Qt.LeftEdge : Qt.RightEdge
    background: Rectangle { color: drawer.dark ? "#1E1E1E" : "white" }
    // The drawer sits on the window's overlay, outside the screens: it takes the theme and direction itself.
    Material.theme: dark ? Material.Dark : Material.Light
    // The same dimming behind it in both themes.
    Overlay.modal: Rectangle { color: AppStyles.dimmer(ThemeService.dark) }

    FilterPanel {
        id: panel
        Component.onCompleted: load()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 18
        LayoutMirroring.enabled: drawer.site ? drawer.site.layoutRtl : false
        LayoutMirroring.childrenInherit: true

        Text {
            objectName: "filterHeading"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: qsTr("Filter Courses")
            readonly property var style: CustomText.Texth1(drawer.dark)
            font: style.font
            color: style.color
        }
        Row {
            spacing: 12
            width: parent.width
            Text {
                width: 90
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Category")
                color: AppStyles.text(drawer.dark)
                font.family: Assets.fontFamily
            }
            ComboBox {
                id: categoryBox
                objectName: "filterCategory"
                Accessible.name: qsTr("Category")
                width: parent.width - 102
                enabled: panel.categoriesReady
                model: panel.categoryNames
                // The hint until a category is chosen (a category without a name is not "chosen").
                currentIndex: panel.selectedCategoryIndex
                displayText: currentIndex < 0 ? (panel.categoriesReady ? panel.categoryHint : "") : currentText
                onActivated: function(index) { panel.chooseCategoryAt(index) }
                // Category names are shown as they are (an "&" is not a keyboard mnemonic).
                delegate: MenuItem {
                    required property int index
                    required property var modelData
                    width: ListView.view ? ListView.view.width : implicitWidth
                    text: CustomText.literal(modelData)
                    font.family: Assets.fontFamily
                    highlighted: categoryBox.highlightedIndex === index
                }
            }
        }
        Row {
            spacing: 12
            width: parent.width
            Text {
                width: 90
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Price")
                color: AppStyles.text(drawer.dark)
                font.family: Assets.fontFamily
            }
            ComboBox {
                id: priceBox
                objectName: "filterPrice"
                Accessible.name: qsTr("Price")
                width: parent.width - 102
                model: panel.priceOptions
                currentIndex: panel.priceOptions.indexOf(panel.selectedPrice)
                displayText: currentIndex < 0 ? panel.priceHint : currentText
                onActivated: function(index) { panel.choosePrice(panel.priceOptions[index]) }
            }
        }
        Row {
            spacing: 12
            Button {
                objectName: "filterReset"
                background: Rectangle { radius: 8; color: "#D7598F"; opacity: parent.enabled ? 1 : 0.5 }
                text: qsTr("Reset")
                Material.background: "#D7598F"
                Material.foreground: "white"
                onClicked: {
                    drawer.close();
                    panel.reset();
                }
            }
            Button {
                objectName: "filterApply"
                background: Rectangle { radius: 8; color: AppStyles.primary(drawer.dark); opacity: parent.enabled ? 1 : 0.5 }
                text: qsTr("Apply")
                Material.background: AppStyles.primary(drawer.dark)
                Material.foreground: "white"
                onClicked: {
                    drawer.close();
                    panel.apply();
                }
            }
        }
    }
}

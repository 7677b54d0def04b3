import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vellora

// The shell's side drawer, at the end side of the window: the account (signed in) or the sign-in prompt
// (signed out), the theme row and the settings.
Drawer {
    id: drawer
    objectName: "customDrawer"
    readonly property var session: Registry.get("DashboardController")
    readonly property bool signedIn: session ? session.signedIn : false
    readonly property bool busy: session ? session.busy : false
    readonly property bool dark: ThemeService.dark
    // Popups live in the window's overlay: direction and colours come from the shell.
    property bool rtl: false

    width: Math.min(parent ? parent.width * 0.8 : 320, 360)
    height: parent ? parent.height : 600
    edge: rtl ? Qt.LeftEdge : Qt.RightEdge
    focus: true
    Material.background: AppStyles.card(dark)

    background: Rectangle { color: drawer.dark ? "#212121" : "white" }
    // Darkens the page behind it in both themes.
    Overlay.modal: Rectangle { color: AppStyles.dimmer(drawer.dark) }

    // A screen opened from the drawer: the drawer closes first, so the screen is not drawn beneath it.
    function openScreen(url, props) {
        drawer.close();
        Navigation.push(url, props || {});
    }

    // Escape closes the drawer (the window's Escape is the back step, which has nothing to close here).
    Shortcut {
        sequence: "Esc"
        enabled: drawer.opened
        context: Qt.ApplicationShortcut
        onActivated: drawer.close()
    }

    component DrawerRow: ItemDelegate {
        id: row
        property url iconSource
        property string glyph: ""
        width: parent ? parent.width : 300
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        font.family: Assets.fontFamily
        font.pixelSize: 16
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        FocusRing { inset: 2 }
        contentItem: RowLayout {
            spacing: 16
            LayoutMirroring.enabled: drawer.rtl
            LayoutMirroring.childrenInherit: true
            Item {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                IconImage {
                    anchors.fill: parent
                    visible: row.glyph === ""
                    source: row.iconSource
                    sourceSize.width: 24
                    sourceSize.height: 24
                    color: AppStyles.primary(drawer.dark)
                }
                Glyph {
                    anchors.fill: parent
                    visible: row.glyph !== ""
                    name: row.glyph
                    color: AppStyles.primary(drawer.dark)
                }
            }
            Label {
                Layout.fillWidth: true
                text: row.text
                font: row.font
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Glyph {
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                name: "forward"
                color: "#8E99B7"
            }
        }
    }

    contentItem: Flickable {
        contentHeight: column.implicitHeight + 16
        // Drag-scrolling only when the rows do not fit.
        interactive: contentHeight > height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        LayoutMirroring.enabled: drawer.rtl
        LayoutMirroring.childrenInherit: true

        Column {
            id: column
            width: parent.width
            spacing: 4

            RowLayout {
                width: parent.width
                height: 56
                spacing: 4
                IconButton {
                    objectName: "drawerBack"
                    tip: qsTr("Back")
                    contentItem: Glyph { name: "back"; implicitWidth: 24; implicitHeight: 24; color: drawer.Material.foreground }
                    onClicked: drawer.close()
                }
                Label {
                    objectName: "drawerTitle"
                    Layout.fillWidth: true
                    text: qsTr("Account")
                    font.pixelSize: 20
                    font.family: Assets.fontFamily
                    font.weight: Font.DemiBold
                }
            }

            // Signed in: the avatar and the name side by side.
            RowLayout {
                objectName: "drawerUser"
                visible: drawer.signedIn
                width: parent.width - 32
                x: 16
                height: 84
                spacing: 16
                Item {
                    Layout.preferredWidth: 60
                    Layout.preferredHeight: 60
                    RoundPicture {
                        id: avatar
                        anchors.fill: parent
                        pictureName: "drawerAvatar"
                        fill: "#e8ebf2"
                        source: drawer.session ? drawer.session.avatarSource : ""
                    }
                    Spinner {
                        objectName: "drawerAvatarSpinner"
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        running: avatar.status === Image.Loading
                        visible: running
                    }
                }
                Label {
                    objectName: "drawerName"
                    Layout.fillWidth: true
                    text: drawer.busy || !drawer.session ? "" : drawer.session.userName
                    textFormat: Text.PlainText
                    font.pixelSize: 18
                    font.family: Assets.fontFamily
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                }
            }

            // Signed out: the placeholder picture and the prompt.
            Column {
                objectName: "drawerSignedOut"
                visible: !drawer.signedIn
                width: parent.width
                spacing: 8
                topPadding: 8
                bottomPadding: 12
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 60
                    height: 60
                    radius: 30
                    color: "white"
                    border.width: 1
                    border.color: "#e8ebf2"
                    Image {
                        anchors.fill: parent
                        anchors.margins: 6
                        source: Assets.url("images/fcimg.png")
                        sourceSize.width: 96
                        sourceSize.height: 96
                        fillMode: Image.PreserveAspectFit
                    }
                }
                Label {
                    objectName: "drawerPleaseLogIn"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Please Log in")
                    font.pixelSize: 16
                    font.family: Assets.fontFamily
                }
            }

            MenuSeparator { width: parent.width }

            DrawerRow {
                objectName: "drawerEditProfile"
                visible: drawer.signedIn
                text: qsTr("Edit Profile")
                iconSource: Assets.url("images/icon_person.svg")
                onClicked: drawer.openScreen(Qt.resolvedUrl("Account/EditProfile.qml"))
            }
            DrawerRow {
                objectName: "drawerChangePassword"
                visible: drawer.signedIn
                text: qsTr("Change Password")
                iconSource: Assets.url("images/icon_key.svg")
                onClicked: drawer.openScreen(Qt.resolvedUrl("Account/ChangePassword.qml"))
            }
            DrawerRow {
                objectName: "drawerTheme"
                text: drawer.dark ? qsTr("Light Theme") : qsTr("Dark Theme")
                glyph: drawer.dark ? "moon" : "sun"
                onClicked: ThemeService.switchTheme()
            }
            DrawerRow {
                objectName: "drawerSettings"
                text: qsTr("Settings")
                glyph: "gear"
                onClicked: drawer.openScreen(Qt.resolvedUrl("Account/SettingsPage.qml"))
            }
            DrawerRow {
                objectName: "drawerSignOut"
                visible: drawer.signedIn
                text: qsTr("Sign Out")
                iconSource: Assets.url("images/icon_signout.svg")
                onClicked: drawer.session.startRemoveToken()
            }
        }
    }
}

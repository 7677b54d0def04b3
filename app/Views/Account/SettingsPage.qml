import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vellora

// The settings screen: the interface language (signed in only), the video player, the theme, and deleting
// the account. Each choice opens its sheet or dialog; the rules live in SettingsController.
Page {
    id: page
    objectName: "settingsPage"
    readonly property var session: Registry.get("DashboardController")
    readonly property var site: Registry.get("SiteController")
    // The profile controller of the deletion (shared with the profile screen while both are open).
    readonly property var profile: Registry.use("EditProfileController", page)
    readonly property bool signedIn: session ? session.signedIn : false
    readonly property bool dark: ThemeService.dark
    readonly property bool rtl: site ? site.layoutRtl : false
    background: null

    Component.onCompleted: settings.open()
    Component.onDestruction: Registry.leave("EditProfileController", page)

    SettingsController {
        id: settings
        onLanguageApplied: languageSheet.close()
        onAccountDeleted: {
            deleteDialog.close();
            // The confirmation stays on screen while the settings go.
            Navigation.closeScreen();
        }
    }

    header: AppHeaderBar {
        showBack: true
        onBackRequested: Navigation.back()
        onMenuRequested: Navigation.openDrawer()
    }

    component SettingsRow: ItemDelegate {
        id: row
        property string glyph: "gear"
        property color glyphColor: AppStyles.primary(page.dark)
        width: parent ? parent.width : 300
        height: 56
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        font.family: Assets.fontFamily
        font.pixelSize: 16
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        FocusRing { inset: 2 }
        contentItem: RowLayout {
            spacing: 16
            Glyph {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                name: row.glyph
                color: row.glyphColor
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

    Column {
        id: rows
        objectName: "settingsRows"
        width: LayoutRules.columnWidth(page.width, LayoutRules.formColumn)
        x: (page.width - width) / 2
        y: 16
        spacing: 4

        Label {
            objectName: "settingsTitle"
            text: qsTr("Settings")
            font.pixelSize: 22
            font.family: Assets.fontFamily
            font.weight: Font.DemiBold
            bottomPadding: 8
        }
        SettingsRow {
            objectName: "settingsLanguage"
            visible: page.signedIn
            glyph: "globe"
            text: qsTr("Language")
            onClicked: languageSheet.open()
        }
        SettingsRow {
            objectName: "settingsPlayer"
            glyph: "video"
            text: "اختر مشغل الفيديو"
            onClicked: playerSheet.open()
        }
        SettingsRow {
            objectName: "settingsTheme"
            glyph: page.dark ? "moon" : "sun"
            text: page.dark ? qsTr("Light Theme") : qsTr("Dark Theme")
            onClicked: ThemeService.switchTheme()
        }
        SettingsRow {
            objectName: "settingsDelete"
            glyph: "warning"
            glyphColor: AppStyles.errorText(page.dark)
            text: qsTr("Delete account")
            onClicked: deleteDialog.open()
        }
    }

    // The drop-downs of the sheets: an outlined box (the style's own draws its depth with a shader).
    component ChoiceBox: ComboBox {
        id: box
        font.family: Assets.fontFamily
        hoverEnabled: true
        background: Rectangle {
            implicitHeight: 48
            radius: 5
            color: page.dark ? "#303030" : "#fafafa"
            border.width: box.visualFocus ? 2 : 1
            border.color: box.visualFocus ? AppStyles.focusRing(page.dark)
                        : box.hovered ? Qt.rgba(0x8E / 255, 0x99 / 255, 0xB7 / 255, 0.9)
                        : Qt.rgba(0x8E / 255, 0x99 / 255, 0xB7 / 255, 0.4)
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        popup.background: Rectangle {
            radius: 5
            color: page.dark ? "#2b2b2b" : "white"
            border.width: 1
            border.color: Qt.rgba(0x8E / 255, 0x99 / 255, 0xB7 / 255, 0.5)
        }
    }

    // A sheet rising from the bottom, at the width of a form: the language and the player choosers.
    component Sheet: Popup {
        id: sheet
        property real share: 0.4
        parent: Overlay.overlay
        modal: true
        focus: true
        width: parent ? Math.min(parent.width, LayoutRules.formColumn + 2 * padding) : 400
        height: parent ? Math.max(parent.height * share, implicitHeight) : 300
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        padding: 20
        Material.theme: page.dark ? Material.Dark : Material.Light
        Overlay.modal: Rectangle { color: AppStyles.dimmer(page.dark) }
        background: Rectangle {
            radius: 16
            color: page.dark ? "#222222" : "white"
        }
        enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.OutCubic } }
    }

    Sheet {
        id: languageSheet
        objectName: "languageSheet"
        share: 0.4
        onAboutToShow: settings.openLanguageChooser()
        contentItem: Column {
            LayoutMirroring.enabled: page.rtl
            LayoutMirroring.childrenInherit: true
            spacing: 16
            Label {
                objectName: "languageSheetTitle"
                width: parent.width
                text: qsTr("Change Language")
                font.pixelSize: 18
                font.family: Assets.fontFamily
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignLeft
            }
            ChoiceBox {
                id: languageBox
                objectName: "languageChoice"
                width: parent.width
                model: settings.languages
                textRole: "native"
                Accessible.name: qsTr("Language")
                currentIndex: settings.selectedLanguageIndex
                displayText: currentIndex < 0 ? "" : currentText
                onActivated: (index) => settings.chooseLanguage(index)
                Keys.onReturnPressed: if (!popup.visible) confirmLanguage.clicked()
            }
            FormButton {
                id: confirmLanguage
                objectName: "languageConfirm"
                width: parent.width
                implicitHeight: 52
                text: qsTr("Confirm")
                enabled: settings.canConfirmLanguage
                onClicked: settings.startConfirmLanguage()
                Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    width: 32
                    height: 32
                    running: settings.languageBusy
                    visible: running
                    Material.accent: "white"
                }
            }
        }
    }

    Sheet {
        id: playerSheet
        objectName: "playerSheet"
        share: 0.6
        onAboutToShow: settings.openPlayerChooser()
        contentItem: Column {
            // These texts are Arabic whatever the interface language: they read right to left.
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            spacing: 16
            Rectangle {
                objectName: "playerNote"
                width: parent.width
                height: note.implicitHeight + 24
                radius: 8
                color: page.dark ? "#3a3320" : "#FFF8E1"
                border.width: 1
                border.color: page.dark ? "#6d5d2a" : "#FFE082"
                Text {
                    id: note
                    x: 12
                    y: 12
                    width: parent.width - 24
                    textFormat: Text.StyledText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    color: AppStyles.text(page.dark)
                    font.family: Assets.fontFamily
                    font.pixelSize: 14
                    text: "<b>ملاحظة: </b>" + "اختر المشغل الذي يناسبك. يمكنك تغيير هذا الإعداد لاحقًا من الإعدادات. "
                          + "في حالة واجهتك مشاكل مع المشغل 2 أو 3، وخاصةً أصحاب شريحة أوريدو، يمكنكم العودة إلى المشغل 1."
                }
            }
            ChoiceBox {
                id: playerBox
                objectName: "playerChoice"
                width: parent.width
                implicitHeight: 56
                model: settings.playerNames
                currentIndex: settings.chosenPlayerIndex
                Accessible.name: "اختر مشغل الفيديو"
                onActivated: (index) => settings.choosePlayer(index)
                delegate: ItemDelegate {
                    objectName: "playerOption" + index
                    width: playerBox.width
                    // The list opens in the window's top layer: it reads right to left by itself.
                    LayoutMirroring.enabled: true
                    LayoutMirroring.childrenInherit: true
                    highlighted: playerBox.highlightedIndex === index
                    Accessible.name: modelData
                    contentItem: Column {
                        spacing: 2
                        Label {
                            width: parent.width
                            text: modelData
                            font.family: Assets.fontFamily
                            font.pixelSize: 15
                            horizontalAlignment: Text.AlignLeft
                        }
                        Label {
                            width: parent.width
                            text: settings.playerDescriptions[index]
                            color: "grey"
                            font.family: Assets.fontFamily
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                }
            }
            Label {
                objectName: "playerDescription"
                width: parent.width
                text: playerBox.currentIndex >= 0 ? settings.playerDescriptions[playerBox.currentIndex] : ""
                color: "grey"
                font.family: Assets.fontFamily
                font.pixelSize: 12
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            FormButton {
                objectName: "playerConfirm"
                width: parent.width
                implicitHeight: 52
                text: "تأكيد"
                onClicked: {
                    settings.confirmPlayer();
                    playerSheet.close();
                }
            }
            FormLink {
                objectName: "playerCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "إلغاء"
                onClicked: {
                    settings.cancelPlayer();
                    playerSheet.close();
                }
            }
        }
    }

    // The deletion dialog: what goes, the password, and "Submit" (red, off until a password is typed,
    // busy while the server answers). A tap outside closes it; closing clears the password.
    Dialog {
        id: deleteDialog
        objectName: "deleteDialog"
        parent: Overlay.overlay
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: parent ? Math.min(parent.width - 32, 460) : 400
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        padding: 24
        Material.theme: page.dark ? Material.Dark : Material.Light
        Overlay.modal: Rectangle { color: AppStyles.dimmer(page.dark) }
        readonly property bool deleting: page.profile !== null && page.profile.deleting
        background: Rectangle {
            radius: 8
            color: page.dark ? "#222222" : "white"
            border.width: page.dark ? 1 : 0
            border.color: "#3a3a3a"
        }
        onOpened: deletePassword.field.forceActiveFocus()
        onClosed: if (page.profile) page.profile.deletePassword = ""

        header: Label {
            objectName: "deleteDialogTitle"
            padding: 24
            bottomPadding: 0
            text: qsTr("Deleting your account is permanent")
            color: AppStyles.errorText(page.dark)
            font.bold: true
            font.pixelSize: 18
            font.family: Assets.fontFamily
            wrapMode: Text.Wrap
            LayoutMirroring.enabled: page.rtl
            horizontalAlignment: Text.AlignLeft
        }
        contentItem: Column {
            LayoutMirroring.enabled: page.rtl
            LayoutMirroring.childrenInherit: true
            spacing: 12
            Label {
                objectName: "deleteDialogQuestion"
                width: parent.width
                text: qsTr("Are you sure you want to delete your account") + "?"
                wrapMode: Text.Wrap
                font.family: Assets.fontFamily
                font.pixelSize: 15
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                objectName: "deleteDialogAccount"
                width: parent.width
                visible: page.profile !== null && page.profile.accountEmail !== ""
                text: page.profile ? page.profile.accountEmail : ""
                textFormat: Text.PlainText
                font.family: Assets.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                objectName: "deleteDialogWhatGoes"
                width: parent.width
                text: qsTr("Your courses, quiz results and orders go with it.")
                wrapMode: Text.Wrap
                color: AppStyles.secondaryText(page.dark)
                font.family: Assets.fontFamily
                font.pixelSize: 13
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                width: parent.width
                text: qsTr("Enter your password")
                font.family: Assets.fontFamily
                font.pixelSize: 14
                horizontalAlignment: Text.AlignLeft
            }
            AuthTextField {
                id: deletePassword
                objectName: "deletePassword"
                width: parent.width
                hint: qsTr("Password")
                hidden: true
                iconName: "lock"
                text: page.profile ? page.profile.deletePassword : ""
                onEdited: (t) => page.profile.deletePassword = t
                onSubmitted: submitDeletion.clicked()
            }
            CapsLockNotice {
                objectName: "deletePasswordCapsLock"
                field: deletePassword.field
            }
        }
        footer: DialogButtonBox {
            LayoutMirroring.enabled: page.rtl
            LayoutMirroring.childrenInherit: true
            padding: 16
            spacing: 12
            background: null
            Button {
                objectName: "deleteCancel"
                flat: true
                text: qsTr("Cancel")
                font.family: Assets.fontFamily
                Accessible.name: text
                hoverEnabled: true
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                FocusRing {}
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                onClicked: deleteDialog.close()
            }
            Button {
                id: submitDeletion
                objectName: "deleteSubmit"
                text: qsTr("Submit")
                font.family: Assets.fontFamily
                Accessible.name: text
                enabled: page.profile !== null && page.profile.deletePassword !== "" && !deleteDialog.deleting
                DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
                hoverEnabled: true
                implicitHeight: 44
                leftPadding: 20
                rightPadding: 20
                contentItem: Label {
                    text: submitDeletion.text
                    font: submitDeletion.font
                    color: "white"
                    opacity: deleteDialog.deleting ? 0 : 1
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 5
                    color: {
                        const base = page.dark ? "#E53935" : "#C62828";
                        if (!submitDeletion.enabled && !deleteDialog.deleting) return Qt.rgba(0.6, 0.6, 0.6, 0.5);
                        return submitDeletion.down ? Qt.darker(base, 1.2) : submitDeletion.hovered || submitDeletion.visualFocus ? Qt.lighter(base, 1.15) : base;
                    }
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                FocusRing {}
                onClicked: if (enabled) settings.startSubmitDeletion()
                Spinner {
                    objectName: "deleteBusy"
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    running: deleteDialog.deleting
                    visible: running
                    Material.accent: "white"
                }
            }
        }
    }
}

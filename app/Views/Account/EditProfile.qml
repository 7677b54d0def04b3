import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The profile screen: the avatar (a picked picture, or the server's), "Choose Image", the three visible
// fields and the update. A fresh controller reads the profile each time the screen opens; it goes when the
// screen closes.
Page {
    id: page
    objectName: "editProfilePage"
    readonly property var profile: Registry.use("EditProfileController", page)
    readonly property bool dark: ThemeService.dark
    readonly property bool loaded: profile !== null && profile.loadState.loaded
    background: null

    Component.onDestruction: Registry.leave("EditProfileController", page)

    header: AppHeaderBar {
        showBack: true
        onBackRequested: Navigation.back()
        onMenuRequested: Navigation.openDrawer()
    }

    ScreenKeys {
        onRefresh: if (page.profile && !page.profile.loading) page.profile.startGetProfileData()
    }

    Spinner {
        objectName: "profileSpinner"
        anchors.centerIn: parent
        running: page.profile !== null && page.profile.loading
        visible: running
    }

    LoadErrorState {
        objectName: "profileError"
        anchors.fill: parent
        load: page.profile ? page.profile.loadState : null
    }

    Flickable {
        id: flick
        objectName: "profileForm"
        anchors.fill: parent
        visible: page.loaded && !page.profile.loading
        contentHeight: form.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: form
            width: LayoutRules.columnWidth(flick.width, LayoutRules.formColumn)
            x: (flick.width - width) / 2
            y: 24
            spacing: 16

            // The avatar: the picked file in a thin black ring, or the server's picture (shimmering while it
            // loads, the default picture when it cannot be had). A picture dropped here is chosen too.
            Item {
                id: avatar
                objectName: "profileAvatar"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 100
                height: 100
                readonly property bool picked: page.profile !== null && page.profile.hasPickedImage
                property bool serverPictureFailed: false
                Accessible.role: Accessible.Graphic
                Accessible.name: qsTr("Choose Image")

                Connections {
                    target: page.profile
                    function onImageAddressChanged() { avatar.serverPictureFailed = false }
                }
                RoundPicture {
                    id: picture
                    anchors.fill: parent
                    pictureName: "profileAvatarPicture"
                    fill: page.dark ? "#303030" : "#e8ebf2"
                    source: !page.profile ? ""
                          : avatar.serverPictureFailed && !avatar.picked ? Assets.url("images/profile.jpg")
                          : page.profile.avatarSource
                    onStatusChanged: if (status === Image.Error && !avatar.picked) avatar.serverPictureFailed = true
                }
                Shimmer {
                    objectName: "profileAvatarShimmer"
                    anchors.fill: parent
                    radius: width / 2
                    visible: picture.status === Image.Loading
                }
                Rectangle {
                    objectName: "profileAvatarRing"
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    visible: avatar.picked
                    border.width: 1
                    border.color: "black"
                }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    visible: drop.containsDrag
                    border.width: 3
                    border.color: AppStyles.focusRing(page.dark)
                }
                DropArea {
                    id: drop
                    anchors.fill: parent
                    keys: ["text/uri-list"]
                    onDropped: (event) => {
                        if (event.hasUrls && event.urls.length > 0) {
                            page.profile.pickDroppedFile(event.urls[0]);
                            event.acceptProposedAction();
                        }
                    }
                }
            }

            Button {
                id: chooseImage
                objectName: "profileChooseImage"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.max(page.width * 0.4, implicitContentWidth + 32)
                height: 48
                text: qsTr("Choose Image")
                hoverEnabled: true
                Accessible.name: text
                font.family: Assets.fontFamily
                font.pixelSize: 16
                contentItem: Label {
                    text: chooseImage.text
                    font: chooseImage.font
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                background: Rectangle {
                    radius: 5
                    color: chooseImage.down ? "#263238" : chooseImage.hovered || chooseImage.visualFocus ? "#455A64" : "#37474F"
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                FocusRing {}
                onClicked: page.profile.startGetImage()
            }

            Label {
                objectName: "profileHeading"
                text: qsTr("Basic Information")
                font.pixelSize: 18
                font.family: Assets.fontFamily
                font.weight: Font.DemiBold
            }
            CustomTextField {
                objectName: "profileName"
                width: parent.width
                hint: qsTr("Full Name")
                iconName: "person"
                text: page.profile ? page.profile.name : ""
                onTextEdited: page.profile.name = text
                onAccepted: email.forceActiveFocus()
            }
            CustomTextField {
                id: email
                objectName: "profileEmail"
                width: parent.width
                hint: qsTr("Email")
                iconName: "mail"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                text: page.profile ? page.profile.email : ""
                onTextEdited: page.profile.email = text
                onAccepted: phone.forceActiveFocus()
            }
            CustomTextField {
                id: phone
                objectName: "profilePhone"
                width: parent.width
                hint: qsTr("Phone Number")
                iconName: "phone"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: page.profile ? page.profile.phone : ""
                onTextEdited: page.profile.phone = text
                onAccepted: page.profile.startUpdateProfile()
            }
            FormButton {
                objectName: "profileUpdate"
                width: parent.width
                text: qsTr("Update Information")
                enabled: page.profile !== null && !page.profile.updating
                onClicked: page.profile.startUpdateProfile()
                Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    height: 36
                    width: 36
                    running: page.profile !== null && page.profile.updating
                    visible: running
                    Material.accent: "white"
                }
            }
            FormLink {
                objectName: "profileCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Cancel")
                onClicked: Navigation.closeScreen()
            }
        }
    }
    WheelScroll {
        anchors.fill: parent
        view: flick
    }
}

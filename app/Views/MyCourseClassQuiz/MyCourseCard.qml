import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// A course the student follows: picture, title, instructor, and how much of it is complete.
Item {
    id: card
    property string image
    property string title
    property string instructor
    property int percent: 0
    // "Continue: <lesson>" once a lesson of the course was opened here; pressing it opens that lesson.
    property string continueText
    readonly property bool dark: ThemeService.dark
    signal tapped()
    signal continued()
    Accessible.role: Accessible.Button
    Accessible.name: title

    Rectangle {
        anchors.fill: surface
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: surface.radius
        color: AppStyles.shadow(card.dark)
    }
    Rectangle {
        id: surface
        anchors.fill: parent
        radius: 10
        color: AppStyles.card(card.dark)
        clip: true
        Column {
            width: parent.width
            spacing: 4
            Item {
                width: parent.width
                height: 90
                clip: true
                Image {
                    id: picture
                    anchors.fill: parent
                    source: card.image
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.width: 400
                    visible: status === Image.Ready
                }
                Image {
                    objectName: "cardPlaceholder"
                    anchors.fill: parent
                    visible: picture.status === Image.Error || picture.source == ""
                    source: Assets.url("images/fcimg.png")
                    fillMode: Image.PreserveAspectCrop
                    sourceSize.width: 400
                }
                Spinner {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    running: picture.status === Image.Loading
                    visible: running
                }
            }
            Text {
                objectName: "myCourseTitle"
                readonly property var style: CustomText.courseTitle(card.dark)
                horizontalAlignment: Text.AlignLeft
                x: 8
                width: parent.width - 16
                text: card.title
                font: style.font
                color: style.color
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
            }
            Text {
                readonly property var style: CustomText.courseTPublisher(card.dark)
                horizontalAlignment: Text.AlignLeft
                x: 8
                width: parent.width - 16
                text: card.instructor
                font: style.font
                color: style.color
                elide: Text.ElideRight
            }
            Rectangle { x: 8; width: parent.width - 16; height: 1; color: AppStyles.shadow(false) }
            ProgressBar {
                objectName: "completionBar"
                x: 8
                width: parent.width - 16
                from: 0
                to: 1
                value: card.percent / 100
                Material.accent: AppStyles.primary(card.dark)
                background: Rectangle { implicitHeight: 4; radius: 2; color: "#E3F2FD" }
            }
            Text {
                objectName: "completionText"
                x: 8
                width: parent.width - 16
                horizontalAlignment: Text.AlignLeft
                text: card.percent + "% " + qsTr("Complete")
                color: AppStyles.text(card.dark)
                font.family: Assets.fontFamily
                font.pixelSize: 12
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }
    Text {
        objectName: "myCourseContinue"
        visible: card.continueText !== ""
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        x: 8
        width: parent.width - 16
        horizontalAlignment: Text.AlignLeft
        text: card.continueText
        color: AppStyles.primary(card.dark)
        font.family: Assets.fontFamily
        font.pixelSize: 12
        font.bold: true
        elide: Text.ElideRight
        Accessible.role: Accessible.Button
        Accessible.name: text
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: card.continued()
        }
    }
}

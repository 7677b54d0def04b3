import QtQuick

// A placeholder block that shimmers: black 12 % -> 26 % -> 12 %.
Rectangle {
    id: block
    radius: 6
    clip: true
    color: Qt.rgba(0, 0, 0, 0.12)
    property real phase: 0
    NumberAnimation on phase {
        from: -1
        to: 2
        duration: 1400
        loops: Animation.Infinite
        running: block.visible
    }
    Rectangle {
        width: block.width * 0.6
        height: block.height
        x: block.phase * block.width - width / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0) }
            GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.14) }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0) }
        }
    }
}

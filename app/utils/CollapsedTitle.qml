import QtQuick
import Vellora

// Shows its child only while the collapsing header around it is fully collapsed, fading over a second;
// outside such a header it is always shown. A collapsing header is an ancestor with the properties
// `collapsingHeader: true` and `minimumHeight`.
Item {
    id: title
    objectName: "collapsedTitle"
    default property alias content: holder.data
    property Item header: null
    readonly property bool shown: HeaderRules.collapsedTitleShown(header !== null, header ? header.height : 0,
                                                                  header ? header.minimumHeight : 0)

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 1000 } }

    Item {
        id: holder
        anchors.fill: parent
    }

    Component.onCompleted: {
        if (header)
            return;
        for (let p = parent; p; p = p.parent) {
            if (p.collapsingHeader === true && p.minimumHeight !== undefined) {
                header = p;
                break;
            }
        }
    }
}

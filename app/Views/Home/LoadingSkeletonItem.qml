import QtQuick

// Four placeholder cards, sideways.
ListView {
    id: strip
    objectName: "loadingSkeletonItem"
    height: 220
    orientation: ListView.Horizontal
    spacing: 18
    interactive: false
    model: 4
    delegate: Column {
        width: 174
        spacing: 8
        Shimmer { width: 174; height: 100 }
        Shimmer { width: 150; height: 12 }
        Shimmer { width: 100; height: 12 }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Vellora

Item {
    id: root
    width: 400
    height: 600
    Material.primary: "#0680AF"

    property int built: 0

    CustomExpansionTileCard {
        id: card
        width: 360
        title: "Chapter 1: Getting started"
        content: Column {
            Component.onCompleted: root.built++
            Repeater {
                model: 3
                Text { objectName: "lesson" + index; text: "Lesson " + index; height: 40 }
            }
        }
    }

    SignalSpy { id: changes; target: card; signalName: "expansionChanged" }

    TestCase {
        name: "ExpansionTileCard"
        when: windowShown

        function header() { return findChild(card, "expansionHeader"); }
        function arrow() { return findChild(card, "expansionArrow"); }
        function titleText() { return findChild(card, "expansionTitle"); }
        function contentLoader() { return findChild(card, "expansionContent"); }

        function test_toggle() {
            // Collapsed: plain header, arrow in the primary colour, nothing built below.
            verify(!card.expanded);
            verify(Qt.colorEqual(header().color, "transparent"));
            verify(Qt.colorEqual(arrow().color, "#0680AF"));
            compare(titleText().font.pixelSize, 13);
            compare(contentLoader().item, null);
            compare(root.built, 0);
            const collapsedHeight = card.height;

            mouseClick(header());
            verify(card.expanded);
            compare(changes.count, 1);
            compare(changes.signalArguments[0][0], true);
            tryVerify(function() { return arrow().rotation === 180; }, 1000);
            verify(Qt.colorEqual(header().color, "#0680AF"));
            verify(Qt.colorEqual(titleText().color, "white"));
            verify(Qt.colorEqual(arrow().color, "white"));
            verify(contentLoader().item !== null);
            compare(root.built, 1);
            tryCompare(card, "elevation", 2);
            tryCompare(card, "bottomGap", 6);
            tryVerify(function() { return card.height === collapsedHeight + 120 + 6; }, 1000);

            mouseClick(header());
            verify(!card.expanded);
            compare(changes.count, 2);
            compare(changes.signalArguments[1][0], false);
            tryVerify(function() { return contentLoader().item === null; }, 1000);
            tryCompare(card, "height", collapsedHeight);
            tryVerify(function() { return arrow().rotation === 0; });
            verify(Qt.colorEqual(titleText().color, card.Material.foreground));
        }
    }
}

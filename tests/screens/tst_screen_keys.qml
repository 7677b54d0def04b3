import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Vellora

// F5 and Ctrl+F reach the screen on top only: also while a screen is still sliding in over the one under it
// or sliding out from over it (both are visible then), and not a tab that is fading out.
Item {
    id: root
    width: 400
    height: 600

    component Screen: Item {
        property alias keys: screenKeys
        property int refreshed: 0
        property int searched: 0
        ScreenKeys {
            id: screenKeys
            canSearch: true
            onRefresh: parent.refreshed++
            onSearch: parent.searched++
        }
    }

    StackView {
        id: navigator
        anchors.fill: parent
        function pushScreen(url, props) { push(url, props || {}) }
        function popScreen() { pop() }
        initialItem: Item {
            id: shell
            // Two tabs: the one being left stays visible while it fades, but takes no input.
            Screen { id: shownTab; anchors.fill: parent }
            Screen { id: fadingTab; anchors.fill: parent; enabled: false }
        }
        Component.onCompleted: Navigation.attach(navigator)
    }

    Component {
        id: pageComponent
        Screen {}
    }

    TestCase {
        name: "ScreenKeys"
        when: windowShown

        function test_keys_reach_the_screen_on_top_only() {
            keyClick(Qt.Key_F5);
            keyClick(Qt.Key_F, Qt.ControlModifier);
            compare(shownTab.refreshed, 1, "the shown tab");
            compare(shownTab.searched, 1);
            compare(fadingTab.refreshed, 0, "the tab fading out");
            verify(fadingTab.visible);

            // Pressed at once: the screen under it is still visible, sliding away.
            const page = navigator.push(pageComponent);
            verify(navigator.busy, "the push transition is running");
            verify(shell.visible);
            keyClick(Qt.Key_F5);
            compare(page.refreshed, 1, "the screen sliding in");
            compare(shownTab.refreshed, 1, "the screen under it");
            tryCompare(navigator, "busy", false);
            keyClick(Qt.Key_F5);
            keyClick(Qt.Key_F, Qt.ControlModifier);
            compare(page.refreshed, 2);
            compare(page.searched, 1);
            compare(shownTab.searched, 1);

            // Back: the screen under it has the keys again before the one leaving has slid out.
            navigator.pop();
            verify(navigator.busy, "the pop transition is running");
            keyClick(Qt.Key_F5);
            compare(shownTab.refreshed, 2);
            compare(page.refreshed, 2);
            tryCompare(navigator, "busy", false);
        }
    }
}

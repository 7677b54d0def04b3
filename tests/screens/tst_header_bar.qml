import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Vellora

Item {
    id: root
    width: 400
    height: 800

    Component {
        id: barComponent
        AppHeaderBar { width: root.width }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "AppHeaderBar"
        when: windowShown

        function make(props) {
            const bar = createTemporaryObject(barComponent, root, props);
            verify(bar);
            waitForRendering(bar);
            return bar;
        }
        function spy(bar, signalName) {
            return createTemporaryObject(spyComponent, root, { target: bar, signalName: signalName });
        }

        function test_height_data() {
            return [
                { tag: "search", showSearch: true, height: 114 },
                { tag: "plain", showSearch: false, height: 56 },
            ];
        }
        function test_height(data) {
            const bar = make({ showSearch: data.showSearch });
            compare(bar.height, data.height);
            compare(findChild(bar, "headerSearch").visible, data.showSearch);
        }

        function test_first_row_data() {
            return [
                { tag: "signed out, back", signedIn: false, showBack: true },
                { tag: "signed in, no back", signedIn: true, showBack: false },
            ];
        }
        function test_first_row(data) {
            const bar = make({ signedIn: data.signedIn, showBack: data.showBack });
            const logo = findChild(bar, "headerLogo");
            compare(logo.width, 80);
            compare(logo.height, 30);
            compare(logo.status, Image.Ready);
            compare(findChild(bar, "headerBack").visible, data.showBack);
            const menu = findChild(bar, "headerMenu");
            compare(menu.visible, !data.signedIn);
            if (data.showBack) {
                const back = spy(bar, "backRequested");
                mouseClick(findChild(bar, "headerBack"));
                compare(back.count, 1);
            }
            if (!data.signedIn) {
                const opened = spy(bar, "menuRequested");
                mouseClick(menu);
                compare(opened.count, 1);
            }
        }

        function test_search_typing() {
            const bar = make({ showSearch: true });
            const field = findChild(bar, "headerSearch");
            compare(field.placeholderText, "What do you want to learn?");
            const edits = spy(bar, "searchEdited");
            mouseClick(field);
            tryVerify(function() { return field.activeFocus; });
            keyClick(Qt.Key_F);
            keyClick(Qt.Key_L);
            compare(edits.count, 2);
            compare(edits.signalArguments[1][0], "fl");
        }

        function test_go_to_search() {
            const bar = make({ showSearch: true, goToSearch: true });
            const field = findChild(bar, "headerSearch");
            const opens = spy(bar, "searchScreenRequested");
            mouseClick(field);
            compare(opens.count, 1);
            keyClick(Qt.Key_A);
            compare(field.text, "");
        }

        function test_filter_side_data() {
            return [
                { tag: "ar", locale: "ar", left: true },
                { tag: "en", locale: "en", left: false },
                { tag: "ar_EG", locale: "ar_EG", left: false },
            ];
        }
        function test_filter_side(data) {
            const bar = make({ showSearch: true, showFilter: true, localeCode: data.locale });
            const field = findChild(bar, "headerSearch");
            const filter = findChild(bar, "headerFilter");
            verify(filter.visible);
            compare(filter.contentItem.name, "filter");
            compare(filter.ToolTip.text, "Filter Courses");
            const x = filter.mapToItem(field, 0, 0).x;
            compare(x < field.width / 2, data.left);
            const search = findChild(bar, "headerSearchIcon");
            compare(search.mapToItem(field, 0, 0).x < field.width / 2, !data.left);
        }

        function test_filter_tap_data() {
            return [
                { tag: "go to search", goToSearch: true, signal: "searchScreenRequested" },
                { tag: "searching", goToSearch: false, signal: "filterRequested" },
            ];
        }
        function test_filter_tap(data) {
            const bar = make({ showSearch: true, showFilter: true, goToSearch: data.goToSearch });
            const field = findChild(bar, "headerSearch");
            const taps = spy(bar, data.signal);
            if (!data.goToSearch) {
                mouseClick(field, field.width / 2, field.height / 2);
                tryVerify(function() { return field.activeFocus; });
            }
            mouseClick(findChild(bar, "headerFilter"));
            compare(taps.count, 1);
            verify(!field.activeFocus, "the field lets go of the focus");
        }
    }

    // A title inside a collapsing header shows only when the header is at its minimum.
    Item {
        id: collapsing
        property bool collapsingHeader: true
        property real minimumHeight: 56
        width: 400
        height: 200
        CollapsedTitle { id: inner; Text { text: "Course title" } }
    }
    CollapsedTitle { id: outer; Text { text: "Always" } }

    TestCase {
        name: "CollapsedTitle"
        when: windowShown

        function test_shows_when_collapsed() {
            compare(outer.header, null);
            verify(outer.shown);
            compare(inner.header, collapsing);
            verify(!inner.shown);
            tryCompare(inner, "opacity", 0, 2000);
            collapsing.height = 56;
            verify(inner.shown);
            tryCompare(inner, "opacity", 1, 2000);
            collapsing.height = 120;
            verify(!inner.shown);
        }
    }
}

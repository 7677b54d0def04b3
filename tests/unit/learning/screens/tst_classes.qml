import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Vellora

// The live classes over the demo server: the class tab, each provider's schedule (over, live, upcoming and
// an unreadable start), the instructor and reviews tabs, the Jitsi options page and a class that did not load.
Item {
    id: root
    width: 1000
    height: 760
    readonly property var site: Registry.get("SiteController")
    readonly property var classes: Registry.get("ClassController")
    readonly property bool dark: ThemeService.dark

    Material.theme: dark ? Material.Dark : Material.Light
    Material.primary: AppStyles.primary(dark)
    Material.accent: AppStyles.primary(dark)
    Material.foreground: AppStyles.text(dark)
    LayoutMirroring.enabled: site ? site.layoutRtl : false
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: root.dark ? "#000000" : "#ffffff"
        Rectangle { anchors.fill: parent; color: AppStyles.background(root.dark) }
    }
    StackView {
        id: navigator
        anchors.fill: parent
        function pushScreen(url, props) { push(url, props || {}, StackView.Immediate) }
        function popScreen() { pop(StackView.Immediate) }
        function clearAndPush(url, props) { replace(null, url, props || {}, StackView.Immediate) }
        Component.onCompleted: Navigation.attach(navigator)
    }
    SnackBarHost {}

    TestCase {
        id: test
        name: "Classes"
        when: windowShown

        function picture(name) {
            if (screenshotDir === "")
                return;
            wait(300);
            const image = grabImage(root);
            image.save(screenshotDir + "/" + name + ".png");
        }
        function current() { return navigator.currentItem }
        function back() {
            while (navigator.depth > 1)
                navigator.pop(StackView.Immediate);
            CustomSnackBar.dismiss();
        }
        function states() {
            return root.classes.schedule.map(r => r.state).join(",");
        }
        function openClass(id) {
            root.classes.openClass(id);
            tryVerify(() => current().objectName === "myClassDetailsPage", 5000);
            tryVerify(() => !root.classes.classBusy && root.classes.detailsState.loaded, 10000);
            return current();
        }

        function initTestCase() {
            if (wantDark !== ThemeService.dark)
                ThemeService.switchTheme();
            tryVerify(() => root.site.currentCode !== "", 10000);
            navigator.push(Qt.resolvedUrl("qrc:/Vellora/Views/MyCourseClassQuiz/CourseAndClass.qml"), {}, StackView.Immediate);
        }

        function test_1_class_tab_opens_a_class() {
            const page = current();
            findChild(page, "dashboardTabs").currentIndex = 1;
            tryVerify(() => root.classes.myClasses.count === 5 && !root.classes.classListBusy, 15000);
            tryVerify(() => findChild(page, "myClassCard0") !== null, 10000);
            picture("class-tab");
            mouseClick(findChild(page, "myClassCard0"));
            tryVerify(() => current().objectName === "myClassDetailsPage", 5000);
            tryVerify(() => !root.classes.classBusy && root.classes.hasClass, 10000);
            back();
        }

        function test_2_zoom_schedule() {
            const view = openClass(10001);
            compare(root.classes.provider, "zoom");
            // Seeded around the server's start: two days ago, a quarter of an hour ago, in ten minutes, in three days.
            compare(states(), "over,live,upcoming,upcoming");
            tryVerify(() => findChild(view, "meetingRow3") !== null);
            const live = findChild(view, "meetingRow1");
            verify(live.enabled);
            verify(!findChild(view, "meetingRow2").enabled, "an upcoming row is not a button");
            verify(!findChild(view, "meetingRow0").enabled);
            compare(findChild(view, "meetingRow1Cell2").text, "01:00");
            verify(/^\w{3} \d{1,2}, \d{4}$/.test(findChild(view, "meetingRow1Cell0").text));
            verify(/^[\u200e\u200f]\u2068\d\d:\d\d (صباحًا|مساءً)\u2069 - \u2068\d\d:\d\d (صباحًا|مساءً)\u2069$/.test(findChild(view, "meetingRow1Cell1").text));
            compare(findChild(view, "meetingRow1Icon").name, "play");
            compare(findChild(view, "meetingRow2Icon").name, "pause");
            compare(findChild(view, "meetingRow0Icon").name, "stop");
            picture("schedule-zoom");
            findChild(view, "classDetailsFlick").contentY = 400;
            wait(400);
            picture("schedule-zoom-collapsed");
            findChild(view, "classDetailsFlick").contentY = 0;
            const tabs = findChild(view, "ClassDetailsTabController");
            tabs.currentIndex = 1;
            tryVerify(() => findChild(view, "instructorName") !== null);
            verify(findChild(view, "instructorName").text !== "");
            picture("instructor");
            tabs.currentIndex = 2;
            tryVerify(() => findChild(view, "classReviewWidget") !== null);
            picture("reviews");
            back();
        }

        function test_3_bbb_and_jitsi_schedules() {
            let view = openClass(10002);
            compare(root.classes.provider, "bbb");
            compare(states(), "over,live,unreadable,upcoming");
            tryVerify(() => findChild(view, "meetingRow3") !== null);
            compare(findChild(view, "meetingRow1Cell2").text, "01:30 Hr(s)");
            compare(findChild(view, "meetingRow2Cell1").text, "", "an unreadable start: no times");
            verify(!findChild(view, "meetingRow2").enabled);
            picture("schedule-bbb");
            back();

            view = openClass(10003);
            compare(root.classes.provider, "jitsi");
            compare(states(), "over,over,live,upcoming");
            tryVerify(() => findChild(view, "meetingRow2") !== null);
            picture("schedule-jitsi");
            mouseClick(findChild(view, "meetingRow2"));
            tryVerify(() => current().objectName === "jitsiMeetClass", 5000);
            compare(root.classes.jitsiRoom, "vellora-english-club");
            verify(findChild(current(), "jitsiAudioOnly").checked);
            verify(findChild(current(), "jitsiAudioMuted").checked);
            verify(findChild(current(), "jitsiVideoMuted").checked);
            picture("jitsi-options");
            back();
        }

        function test_4_empty_and_failed() {
            let view = openClass(10004);
            compare(root.classes.provider, "");
            compare(root.classes.schedule.length, 0);
            picture("schedule-unknown-provider");
            back();

            view = openClass(10005);
            compare(states(), "over,over");
            picture("schedule-finished");
            back();

            root.classes.openClass(99999);
            tryVerify(() => current().objectName === "myClassDetailsPage", 5000);
            tryVerify(() => !root.classes.classBusy && root.classes.detailsState.failed, 10000);
            view = current();
            verify(findChild(view, "classDetailsFailure").visible);
            compare(root.classes.courseTitle, root.site.lookup("No Title"));
            picture("class-failed");
            back();
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Vellora

// The PDF viewer opened from an enrolled course over the demo server: pages, page steps, zoom, and a
// document that is not there; pictures of each state.
Item {
    id: root
    width: 1000
    height: 760
    readonly property var site: Registry.get("SiteController")
    readonly property var mine: Registry.get("MyCourseController")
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
        name: "PdfViewer"
        when: windowShown
        property string documentAddress

        function picture(name) {
            if (screenshotDir === "")
                return;
            wait(300);
            const image = grabImage(root);
            image.save(screenshotDir + "/" + name + ".png");
        }
        function current() { return navigator.currentItem }
        function text(name) { return findChild(current(), name).text }

        function initTestCase() {
            if (wantDark !== ThemeService.dark)
                ThemeService.switchTheme();
            tryVerify(() => root.site.currentCode !== "", 10000);
            root.mine.startOpenCourse(35);
            tryVerify(() => current() !== null && current().objectName === "myCourseDetailsView"
                      && !root.mine.isLoadingDetails, 15000);
        }

        function openPdfLesson() {
            const view = current();
            tryVerify(() => findChild(view, "myChapterCard0") !== null);
            const chapter = findChild(view, "myChapterCard0");
            if (findChild(chapter, "myLesson1") === null)
                chapter.toggle();
            tryVerify(() => findChild(chapter, "myLesson1") !== null);
            wait(400);
            mouseClick(findChild(chapter, "myLesson1"));
            tryVerify(() => current().objectName === "pdfViewPage");
            return current();
        }

        function test_1_pages_and_zoom() {
            const page = openPdfLesson();
            verify(page.address.endsWith("/uploads/lessons/lesson-notes.pdf"));
            documentAddress = page.address;
            compare(text("pdfTitle"), page.lessonTitle);
            verify(page.lessonTitle !== "");
            tryVerify(() => page.ready, 15000);
            tryCompare(findChild(page, "pdfPageLabel"), "text", "1 / 3");
            verify(!findChild(page, "pdfPreviousPage").enabled);
            picture("pdf-first-page");

            mouseClick(findChild(page, "pdfNextPage"));
            tryCompare(findChild(page, "pdfPageLabel"), "text", "2 / 3");
            verify(findChild(page, "pdfPreviousPage").enabled);
            mouseClick(findChild(page, "pdfNextPage"));
            tryCompare(findChild(page, "pdfPageLabel"), "text", "3 / 3");
            verify(!findChild(page, "pdfNextPage").enabled);

            mouseClick(findChild(page, "pdfZoomIn"));
            compare(text("pdfZoomLabel"), "125%");
            compare(findChild(page, "pdfPages").renderScale, 1.25);
            picture("pdf-zoomed-last-page");
            mouseClick(findChild(page, "pdfZoomOut"));
            mouseClick(findChild(page, "pdfZoomOut"));
            compare(text("pdfZoomLabel"), "75%");

            verify(String(page.documentFile).startsWith("file://"));
            navigator.pop(StackView.Immediate);
        }

        function test_2_a_missing_document() {
            verify(documentAddress !== "");
            navigator.push(Qt.resolvedUrl("qrc:/Vellora/Views/VideoView/PDFViewPage.qml"),
                           {address: documentAddress + ".missing", lessonTitle: "Lesson 1"}, StackView.Immediate);
            const page = current();
            const failure = findChild(page, "pdfFailure");
            tryVerify(() => failure.visible, 15000);
            verify(!findChild(page, "pdfPages").visible);
            verify(!findChild(page, "pdfBar").visible);
            verify(findChild(failure, "pdfFailureReason").text !== "");
            picture("pdf-missing");
            navigator.pop(StackView.Immediate);
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Vellora

// The Files tab's question and progress dialog, and the downloads browser (entries, an unpacked archive,
// selection mode, the deletion questions, an empty folder) over the demo server, with pictures of each.
Item {
    id: root
    width: 1000
    height: 760
    readonly property var site: Registry.get("SiteController")
    readonly property var mine: Registry.get("MyCourseController")
    readonly property var downloads: Registry.get("DownloadController")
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
    DownloadsFolderModel { id: cleaner }

    TestCase {
        id: test
        name: "Downloads"
        when: windowShown

        function picture(name) {
            if (screenshotDir === "")
                return;
            wait(300);
            grabImage(root).save(screenshotDir + "/" + name + ".png");
        }
        function current() { return navigator.currentItem }

        function initTestCase() {
            if (wantDark !== ThemeService.dark)
                ThemeService.switchTheme();
            tryVerify(() => root.site.currentCode !== "", 10000);
            // What an earlier run left.
            cleaner.folderPath = root.downloads.folder;
            tryVerify(() => !cleaner.listing);
            cleaner.deleteAll();
            tryVerify(() => cleaner.entries.length === 0 && !cleaner.busy, 10000);
        }

        function test_1_files_question_and_progress() {
            root.mine.startOpenCourse(4);
            tryVerify(() => current() && current().objectName === "myCourseDetailsView", 15000);
            tryVerify(() => !root.mine.isLoadingDetails, 15000);
            root.mine.detailsTab = 1;
            tryVerify(() => findChild(current(), "fileRow6") !== null, 10000);
            verify(findChild(current(), "fileDownloadIcon0").visible);
            verify(!findChild(current(), "fileDownloadIcon5").visible, "a file without a name shows no icon");
            picture("files-tab");

            root.downloads.openOrDownload(root.mine.files[0]);
            tryVerify(() => root.downloads.questionOpen, 5000);
            const title = findChild(Overlay.overlay, "downloadQuestionTitle");
            tryVerify(() => title !== null && title.visible);
            compare(title.text, root.mine.files[0].fileName);
            picture("download-question");
            root.downloads.answerQuestion(false);
            tryVerify(() => !title.visible);
            verify(!Navigation.loading);

            root.downloads.dialog.show(AppStyles.primary(root.dark), "#b3000000", root.site.lookup("Downloading"));
            root.downloads.dialog.update(33);
            const percent = findChild(Overlay.overlay, "progressPercent");
            tryVerify(() => percent !== null && percent.visible);
            compare(percent.text, "33%");
            picture("download-progress");
            root.downloads.dialog.update(100);
            tryVerify(() => !root.downloads.dialog.open);
        }

        function test_2_browser() {
            // The exercises archive, downloaded for real: the browser opens on the download folder.
            root.downloads.openOrDownload(root.mine.files[1]);
            tryVerify(() => root.downloads.questionOpen, 5000);
            root.downloads.answerQuestion(true);
            tryVerify(() => current().objectName === "downloadsFolder", 15000);
            const page = current();
            tryVerify(() => findChild(page, "myFilesItem0") !== null, 10000);
            picture("browser-archive");

            mouseClick(findChild(page, "myFilesItem0"));
            tryVerify(() => findChild(page, "myFilesItem1") !== null, 10000);
            compare(findChild(page, "myFilesName0").text, "exercises");
            verify(findChild(page, "downloadsModeButton").visible);
            picture("browser-unpacked");

            mouseClick(findChild(page, "myFilesItem0"));
            tryVerify(() => current() !== page && current().objectName === "downloadsFolder", 5000);
            const inner = current();
            tryVerify(() => findChild(inner, "myFilesItem2") !== null, 10000);
            compare(findChild(inner, "downloadsTitle").text, "exercises");
            picture("browser-folder");

            mouseClick(findChild(inner, "downloadsModeButton"));
            tryVerify(() => findChild(inner, "buttonShare").visible);
            mouseClick(findChild(inner, "myFilesItem0"));
            mouseClick(findChild(inner, "myFilesItem2"));
            tryVerify(() => findChild(inner, "buttonShareDelete").visible);
            picture("browser-selection");
            mouseClick(findChild(inner, "buttonShareDelete"));
            const names = findChild(Overlay.overlay, "deleteSelectedDialogText");
            tryVerify(() => names !== null && names.visible);
            const lines = names.text.split("\n");
            compare(lines.length, 2);
            verify(lines[0].startsWith("1. ") && lines[1].startsWith("2. "));
            picture("browser-delete-selected");
            mouseClick(findChild(Overlay.overlay, "deleteSelectedDialogButton0"));  // Cancel
            tryVerify(() => !names.visible);

            const row = findChild(inner, "myFilesItem1");
            row.swipe.open(SwipeDelegate.Right);
            tryVerify(() => findChild(inner, "swipeDelete1") !== null && row.swipe.complete);
            picture("browser-swipe");
            mouseClick(findChild(inner, "swipeDelete1"));
            const item = findChild(Overlay.overlay, "myFilesDialogText");
            tryVerify(() => item !== null && item.visible);
            compare(item.text, "delete file");
            picture("browser-delete-item");
            mouseClick(findChild(Overlay.overlay, "myFilesDialogButton0"));  // cancel
            tryVerify(() => !item.visible);

            mouseClick(findChild(inner, "buttonShareDeleteAll"));
            const all = findChild(inner, "deleteAllDialog");
            tryVerify(() => all !== null && all.opened);
            picture("browser-delete-all");
            mouseClick(findChild(Overlay.overlay, "deleteAllDialogButton1"));
            tryVerify(() => findChild(inner, "downloadsEmpty").visible, 10000);
            verify(!findChild(inner, "downloadsModeButton").visible);
            picture("browser-empty");
            navigator.pop(StackView.Immediate);
            navigator.pop(StackView.Immediate);
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Vellora

// The video player over the demo server's stand-in video host: loading, playing with the watermark, the
// settings, quality and speed sheets with their selections, a quality change, a lesson that is no
// YouTube video and a stream the host refuses, each with its own reason; pictures of each.
Item {
    id: root
    width: 1000
    height: 760
    readonly property var site: Registry.get("SiteController")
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
        name: "VideoPlayer"
        when: windowShown

        function picture(name) {
            if (screenshotDir === "")
                return;
            wait(400);
            const image = grabImage(root);
            image.save(screenshotDir + "/" + name + ".png");
        }
        function current() { return navigator.currentItem }
        function child(name) { return findChild(current(), name) }
        // The rows of a sheet's column, by the start of their object names.
        function rows(sheet, prefix) {
            const found = [];
            const walk = (item) => {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i];
                    if (String(c.objectName).startsWith(prefix) && c.visible) found.push(c);
                    walk(c);
                }
            };
            walk(sheet.contentItem);
            return found;
        }
        function open(address) {
            navigator.push(Qt.resolvedUrl("qrc:/Vellora/Views/VideoView/YQPlayer.qml"),
                           {address: address, lessonTitle: "Lesson 1", watermark: "student@vellora.test"},
                           StackView.Immediate);
            return current();
        }

        function initTestCase() {
            if (wantDark !== ThemeService.dark)
                ThemeService.switchTheme();
            tryVerify(() => root.site.currentCode !== "", 10000);
        }

        function test_0_loading() {
            // The stand-in resolver takes two seconds over this one.
            const page = open("https://www.youtube.com/watch?v=slowLoading");
            verify(page.videoState.isLoadingStreams);
            verify(child("videoLoading").visible);
            verify(!child("videoStage").visible);
            verify(!child("videoFailure").visible);
            picture("video-loading");
            verify(page.videoState.isLoadingStreams, "still loading when the picture was taken");
            navigator.pop(StackView.Immediate);
        }

        function test_1_playing_and_its_sheets() {
            const page = open("https://www.youtube.com/watch?v=aqz-KE-bpKQ");
            const state = page.videoState;
            tryVerify(() => !state.isLoadingStreams && state.load.loaded, 20000);
            tryVerify(() => page.frames >= 3 && page.videoHeight === 720, 20000);
            compare(child("videoTitle").text, "Lesson 1");
            compare(child("videoWatermark").text, "student@vellora.test");
            verify(child("videoStage").visible);
            verify(!child("videoLoading").visible);
            // The picture is on screen, not only counted: coloured points across the middle of the view.
            wait(200);
            const view = child("videoView");
            const shot = grabImage(view);
            let coloured = 0;
            for (let i = 1; i < 10; ++i) {
                const x = Math.round(view.width * i / 10), y = Math.round(view.height * 0.3);
                if (shot.red(x, y) + shot.green(x, y) + shot.blue(x, y) > 150) ++coloured;
            }
            verify(coloured >= 5, "coloured points in the picture: " + coloured);
            picture("video-playing");

            // The settings sheet: fixed Arabic rows with the selected height and the speed.
            mouseClick(child("videoSettings"));
            const settings = findChild(page, "videoSettingsSheet");
            tryVerify(() => settings.opened);
            const qualityRow = findChild(settings.contentItem, "videoQualityRow");
            compare(qualityRow.text, "جودة الفيديو");
            compare(qualityRow.trailing, "720");
            compare(findChild(settings.contentItem, "videoSpeedRow").text, "سرعة الفيديو");
            compare(findChild(settings.contentItem, "videoSpeedRow").trailing, "x1.0");
            picture("video-settings");

            // The quality sheet: every height in the list's order, the played one shaded.
            mouseClick(qualityRow);
            const qualities = findChild(page, "videoQualitySheet");
            tryVerify(() => qualities.opened && !settings.visible);
            const qualityRows = rows(qualities, "videoQuality_");
            compare(qualityRows.map(r => r.text).join(" "), "1080p 720p 480p 360p 240p 144p");
            compare(qualityRows.filter(r => r.shade.a > 0).map(r => r.text).join(), "720p");
            picture("video-qualities");
            mouseClick(qualityRows[3]);
            tryVerify(() => !qualities.visible);
            compare(state.selectedHeight, 360);
            tryVerify(() => page.videoHeight === 360, 20000);

            // The speed sheet: six speeds, x1.0 shaded at first; x1.5 reaches the player.
            mouseClick(child("videoSettings"));
            tryVerify(() => settings.opened);
            mouseClick(findChild(settings.contentItem, "videoSpeedRow"));
            const speeds = findChild(page, "videoSpeedSheet");
            tryVerify(() => speeds.opened && !settings.visible);
            const speedRows = rows(speeds, "videoSpeed_");
            compare(speedRows.map(r => r.text).join(" "), "x0.5 x0.75 x1.0 x1.25 x1.5 x2.0");
            compare(speedRows.filter(r => r.shade.a > 0).map(r => r.text).join(), "x1.0");
            picture("video-speeds");
            mouseClick(speedRows[4]);
            tryVerify(() => !speeds.visible);
            tryCompare(page, "coreSpeed", 1.5, 5000);
            compare(state.speedLabel, "x1.5");
            picture("video-360p");
            navigator.pop(StackView.Immediate);
        }

        function test_2_a_lesson_that_is_no_youtube_video() {
            const page = open("https://player.vdocipher.com/v2/?otp=demo");
            const failure = child("videoFailure");
            tryVerify(() => failure.visible, 10000);
            verify(!child("videoStage").visible);
            verify(!child("videoLoading").visible);
            verify(page.frames === 0);
            says("This lesson's video can't be played in this app");
            verify(shown("videoFailureRetry"));
            verify(page.videoState.load.failed);
            picture("video-failed");
            navigator.pop(StackView.Immediate);
        }

        function test_3_a_stream_the_host_refuses() {
            // The host answers the stream's address with 404 (an expired address): its refusal, not the network.
            const page = open("https://www.youtube.com/watch?v=hostRefuses");
            tryVerify(() => child("videoFailure").visible, 20000);
            verify(!child("videoStage").visible);
            verify(page.frames === 0);
            says("The video host refused or broke off the stream");
            verify(shown("videoFailureRetry"));
            picture("video-host-refused");
            navigator.pop(StackView.Immediate);
        }

        // Whether an item of that name is on the screen (the failure's compact and block forms share names).
        function shown(name) {
            const walk = (item) => {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i];
                    if ((c.objectName === name && c.visible) || (c.visible && walk(c))) return true;
                }
                return false;
            };
            return walk(current());
        }
        // The failure's text is the key phrase's own, translated where the table is Arabic.
        function says(key) {
            const text = child("videoFailureReason").text;
            compare(text, root.site.lookup(key));
            if (root.site.currentCode === "ar")
                verify(text !== key, "no Arabic text for " + key);
        }
    }
}

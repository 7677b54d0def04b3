import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtWebEngine
import Vellora

// A live meeting's own page (Zoom's web client, a BigBlueButton join address, a Jitsi room) in a web view of its
// own, kept only while the page is open: leaving it ends the page and with it the camera and the microphone.
// The class controller decides what the page may use and where it may go.
Page {
    id: page
    objectName: "meetingWebView"
    readonly property var classes: Registry.get("ClassController")
    readonly property bool dark: ThemeService.dark
    // With a bar offering the way back (a page without one is left with the back key).
    property bool showBar: true
    readonly property url address: classes ? classes.meetingAddress : ""
    readonly property url shown: view.url
    // A page of the app's own (the Jitsi meeting's external API page) standing at an address of the meeting's
    // server, shown in place of the meeting address; its console lines go to the class controller.
    property string hostPage: ""
    property url hostAddress: ""
    background: null

    header: ToolBar {
        objectName: "meetingBar"
        visible: page.showBar
        height: page.showBar ? 56 : 0
        Material.background: AppStyles.primary(page.dark)
        Row {
            anchors.fill: parent
            spacing: 8
            ToolButton {
                objectName: "meetingBack"
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: qsTr("Back")
                contentItem: VectorIcon { name: "back"; color: "white" }
                onClicked: Navigation.back()
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                height: 32
                fillMode: Image.PreserveAspectFit
                source: Assets.url("images/logo.png")
            }
        }
    }

    // The camera, microphone and location requests by name.
    readonly property var featureNames: {
        let names = {}
        names[WebEngineView.MediaAudioCapture] = "microphone"
        names[WebEngineView.MediaVideoCapture] = "camera"
        names[WebEngineView.MediaAudioVideoCapture] = "cameraAndMicrophone"
        names[WebEngineView.Geolocation] = "location"
        return names
    }

    WebEngineView {
        id: view
        objectName: "meetingView"
        anchors.fill: parent
        url: page.hostPage !== "" ? "" : page.address.toString() === "" ? "about:blank" : page.address
        property bool hostPending: false
        Component.onCompleted: {
            if (page.hostPage === "") return
            hostPending = true
            loadHtml(page.hostPage, page.hostAddress)
        }
        profile: WebEngineProfile {
            offTheRecord: true
            httpCacheType: WebEngineProfile.MemoryHttpCache
            persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
        }
        settings.javascriptCanOpenWindows: false
        settings.localContentCanAccessFileUrls: false
        settings.localContentCanAccessRemoteUrls: false
        settings.pluginsEnabled: false
        onNavigationRequested: function(request) {
            // The app's own page, just given to the view (at its address, or as the data it was given).
            const target = request.url.toString()
            if (view.hostPending && request.isMainFrame
                    && (target.startsWith("data:") || target === page.hostAddress.toString())) {
                view.hostPending = false
                return
            }
            if (!page.classes || !page.classes.meetingMayLoad(request.url))
                request.reject()
        }
        onFeaturePermissionRequested: function(securityOrigin, feature) {
            const name = page.featureNames[feature] || "other"
            view.grantFeaturePermission(securityOrigin, feature,
                                        !!page.classes && page.classes.meetingMayUse(securityOrigin, name))
        }
        onNewWindowRequested: function(request) {}
        onJavaScriptConsoleMessage: function(level, message, lineNumber, sourceID) {
            if (page.hostPage !== "" && page.classes) page.classes.jitsiConsoleLine(message, sourceID)
        }
    }

    ProgressBar {
        objectName: "meetingProgress"
        anchors.top: parent.top
        width: parent.width
        height: 3
        z: 1
        from: 0
        to: 100
        value: view.loadProgress
        visible: view.loadProgress < 100
    }

    Component.onCompleted: if (classes) classes.meetingViewOpened()
    Component.onDestruction: if (classes) classes.meetingViewClosed()
}

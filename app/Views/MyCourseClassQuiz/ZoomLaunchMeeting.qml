import Vellora

// Zoom's web client inside the app (when the system has no Zoom client): the page alone, left with the back key.
MeetingWebView {
    objectName: "zoomLaunchMeeting"
    showBar: false
}

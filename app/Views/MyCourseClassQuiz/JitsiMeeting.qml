import Vellora

// The Jitsi room with the options chosen on the page before, under a bar with the way back.
MeetingWebView {
    objectName: "jitsiMeeting"
}

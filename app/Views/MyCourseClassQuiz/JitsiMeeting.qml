import Vellora

// The Jitsi meeting, joined through the server's external API with the options chosen on the page before, under
// a bar with the way back.
MeetingWebView {
    objectName: "jitsiMeeting"
    hostPage: classes ? classes.jitsiPage : ""
    hostAddress: classes ? classes.jitsiPageAddress : ""
}

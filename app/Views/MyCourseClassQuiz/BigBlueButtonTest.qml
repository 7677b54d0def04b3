import Vellora

// A BigBlueButton meeting's personal join address, under a bar with the way back.
MeetingWebView {
    objectName: "bigBlueButtonTest"
}

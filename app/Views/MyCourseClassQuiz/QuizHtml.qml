import QtQuick
import Vellora

// A question's or an instruction's HTML: formatted text with tables and pictures, no scripts; relative
// addresses are read from the server's origin; each paragraph takes the direction of its own text.
Text {
    readonly property var quizzes: Registry.get("QuizController")
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    baseUrl: quizzes ? quizzes.htmlBase : ""
    font.family: Assets.fontFamily
    font.pixelSize: 15
    onLinkActivated: function(link) { Qt.openUrlExternally(link) }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// One question of the attempt: its HTML, then the options ("M") or a text field ("S" two lines, "L" five),
// and the buttons. The ticks and the typed text are the controller's, so they stay when the card leaves
// the view. An unknown kind of question is an empty card.
Item {
    id: card
    property int index: 0
    property var qc: null
    readonly property string type: qc ? qc.questionType(index) : ""
    readonly property bool known: type === "M" || type === "S" || type === "L"
    // Read again whenever an answer, an acceptance or a mark changes.
    readonly property int revision: qc ? qc.revision : 0
    readonly property bool submitted: (revision, qc ? qc.isSubmitted(index) : false)
    // Built once per card: the options do not change during the attempt.
    readonly property var optionList: qc ? qc.options(index) : []
    objectName: "questionCard" + index
    // The card is white in both themes: its boxes and fields are drawn for a light background.
    Material.theme: Material.Light

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "white"
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        anchors.margins: 16
        anchors.bottomMargin: 80
        clip: true
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        visible: card.known

        Column {
            id: content
            width: scroll.width
            spacing: 12

            QuizHtml {
                objectName: "questionHtml" + card.index
                width: parent.width
                text: {
                    const html = card.qc ? card.qc.questionHtml(card.index) : "";
                    return html === "" && card.type !== "M" ? "____" : html;
                }
                color: "black"
                font.bold: true
            }

            Repeater {
                model: card.type === "M" ? card.optionList : []
                delegate: Rectangle {
                    id: optionRow
                    required property var modelData
                    required property int index
                    objectName: "option" + card.index + "_" + index
                    readonly property bool ticked: (card.revision, card.qc.isTicked(card.index, modelData.id))
                    readonly property int mark: (card.revision, card.qc.optionMark(card.index, modelData.id))
                    width: content.width
                    height: Math.max(44, optionTitle.implicitHeight + 16)
                    radius: 6
                    color: hover.hovered ? "#f1f3f8" : "transparent"
                    CheckBox {
                        id: box
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        checked: optionRow.ticked
                        Material.accent: AppStyles.primary(false)
                        Accessible.name: optionTitle.text
                        onClicked: {
                            card.qc.toggleOption(card.index, optionRow.modelData.id);
                            checked = Qt.binding(function() { return optionRow.ticked });
                        }
                    }
                    Text {
                        id: optionTitle
                        anchors.left: box.right
                        anchors.right: markIcon.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: optionRow.modelData.title
                        textFormat: Text.PlainText
                        // Beside its box whatever the language of the option.
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        color: "black"
                        font.family: Assets.fontFamily
                    }
                    Text {
                        id: markIcon
                        objectName: "optionMark" + card.index + "_" + optionRow.index
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        visible: optionRow.mark !== 0
                        text: optionRow.mark === 1 ? "✓" : "✕"
                        color: optionRow.mark === 1 ? "#2e7d32" : "#c62828"
                        font.pixelSize: 20
                        font.bold: true
                    }
                    HoverHandler { id: hover }
                    TapHandler {
                        onTapped: card.qc.toggleOption(card.index, optionRow.modelData.id)
                    }
                }
            }

            Image {
                objectName: "questionImage" + card.index
                visible: card.type === "M" && source != ""
                source: card.type === "M" && card.qc ? card.qc.questionImage(card.index) : ""
                width: 40
                height: 40
                fillMode: Image.PreserveAspectCrop
                Spinner {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    running: parent.status === Image.Loading
                    visible: running
                }
            }

            Rectangle {
                visible: card.type === "S" || card.type === "L"
                width: parent.width
                height: answerField.implicitHeight + 8
                radius: 6
                border.color: AppStyles.primary(false)
                border.width: 1
                color: card.submitted ? "#f3f3f3" : "white"
                TextArea {
                    id: answerField
                    objectName: "answerField" + card.index
                    anchors.fill: parent
                    anchors.margins: 4
                    enabled: !card.submitted
                    wrapMode: TextArea.Wrap
                    color: "black"
                    placeholderText: ""
                    font.family: Assets.fontFamily
                    background: null
                    text: card.qc ? card.qc.answerText(card.index) : ""
                    // Two lines for a short answer, five for a long one.
                    readonly property int maxLines: card.type === "L" ? 5 : 2
                    implicitHeight: Math.min(contentHeight, maxLines * font.pixelSize * 1.5) + topPadding + bottomPadding
                    onTextChanged: if (card.qc) card.qc.setAnswerText(card.index, text)
                    Keys.onPressed: function(event) {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                && (event.modifiers & Qt.ControlModifier)) {
                            card.qc.press(card.index);
                            event.accepted = true;
                        }
                    }
                }
            }
            Text {
                objectName: "fieldError" + card.index
                visible: text !== ""
                text: (card.revision, card.qc ? card.qc.fieldError(card.index) : "")
                color: "#c62828"
                font.pixelSize: 12
                font.family: Assets.fontFamily
            }
        }
    }

    ContinueSkipSubmitBtn {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        visible: card.known
        qc: card.qc
        index: card.index
    }
}

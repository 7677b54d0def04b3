import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Vellora

Item {
    id: root
    width: 480
    height: 720

    LoginAlertHost { id: loginAlert }

    CustomAlertDialog {
        id: alert
        title: "Delete"
        titleColor: "#F44336"
        text: "Remove this file?"
    }

    AlertCustomizedForDecisions {
        id: decisions
        text: "Which player?"
    }

    ProgressDialogView { id: progress }

    SignalSpy { id: loginSpy; target: CustomAlertBox; signalName: "loginRequested" }
    SignalSpy { id: closedSpy; target: progress.dialog; signalName: "closed" }

    TestCase {
        name: "Dialogs"
        when: windowShown

        function init() {
            loginSpy.clear();
            closedSpy.clear();
        }

        function test_login_prompt() {
            CustomAlertBox.showLoginAlertDialog("Login Required", "Please sign in first", "Login");
            tryVerify(function() { return loginAlert.opened; });
            compare(loginAlert.header.text, "Login Required");
            verify(Qt.colorEqual(loginAlert.header.color, "black"));
            compare(loginAlert.header.font.pixelSize, 18);
            compare(loginAlert.contentItem.text, "Please sign in first");
            verify(Qt.colorEqual(loginAlert.contentItem.color, "black"));
            compare(loginAlert.contentItem.font.pixelSize, 16);
            // Neither Escape nor a tap outside closes it.
            keyClick(Qt.Key_Escape);
            mouseClick(root, 5, 5);
            wait(50);
            verify(loginAlert.visible);
            const button = findChild(loginAlert.footer, "loginAlertButton");
            compare(button.text, "Login");
            mouseClick(button);
            compare(loginSpy.count, 1);
            tryVerify(function() { return !loginAlert.visible; });
        }

        function test_alert_buttons_data() {
            return [
                { tag: "both", yes: true, no: true },
                { tag: "none", yes: false, no: false },
            ];
        }

        function test_alert_buttons(data) {
            let ran = "";
            alert.yesAction = data.yes ? function() { ran = "yes"; } : null;
            alert.noAction = data.no ? function() { ran = "no"; } : null;
            alert.open();
            tryVerify(function() { return alert.opened; });
            compare(alert.header.text, "Delete");
            verify(Qt.colorEqual(alert.header.color, "#F44336"));
            verify(alert.header.font.bold);
            compare(alert.header.font.pixelSize, 14);
            compare(alert.contentItem.text, "Remove this file?");
            const yes = findChild(alert.footer, "customAlertYes");
            const no = findChild(alert.footer, "customAlertNo");
            compare(yes.visible, data.yes);
            compare(no.visible, data.no);
            compare(alert.footer.visible, data.yes || data.no);
            if (data.yes) {
                compare(yes.text, "Yes");
                compare(no.text, "No");
                mouseClick(no);
                compare(ran, "no");
                tryVerify(function() { return !alert.visible; });
            } else {
                alert.close();
                tryVerify(function() { return !alert.visible; });
            }
        }

        function test_decisions() {
            const chosen = [];
            decisions.actions = [
                { text: "Internal", action: function() { chosen.push("internal"); } },
                { text: "YouTube", action: function() { chosen.push("youtube"); } },
            ];
            decisions.open();
            tryVerify(function() { return decisions.opened; });
            verify(decisions.header === null || !decisions.header.visible);
            compare(decisions.contentItem.text, "Which player?");
            const second = findChild(decisions.footer, "decisionButton1");
            compare(second.text, "YouTube");
            verify(findChild(decisions.footer, "decisionButton0").visible);
            mouseClick(second);
            compare(chosen, ["youtube"]);
            tryVerify(function() { return !decisions.visible; });
        }

        function test_progress_dialog() {
            const d = progress.dialog;
            let cancelled = 0;
            d.show("#263238", "#80000000", "Downloading a-very-long-file-name-that-does-not-fit-on-one-line.zip",
                   function() { cancelled++; });
            tryVerify(function() { return progress.opened; });
            verify(d.shown);
            const busy = findChild(progress.contentItem, "progressBusy");
            const ring = findChild(progress.contentItem, "progressRing");
            const percent = findChild(progress.contentItem, "progressPercent");
            const msg = findChild(progress.contentItem, "progressMessage");
            verify(busy.visible && !ring.visible && !percent.visible, "indeterminate at 0");
            compare(busy.width, 35);
            compare(msg.lineCount, 1);
            verify(msg.truncated);
            verify(Qt.colorEqual(msg.color, "white"));
            compare(msg.font.pixelSize, 17);

            d.update(40);
            verify(!busy.visible && ring.visible && percent.visible);
            compare(percent.text, "40%");
            // The percentage sits at the bottom right.
            tryVerify(function() {
                return percent.mapToItem(progress.contentItem, 0, 0).x > progress.contentItem.width / 2;
            });
            verify(percent.mapToItem(progress.contentItem, 0, 0).y > msg.mapToItem(progress.contentItem, 0, 0).y);

            // Neither a tap outside nor Escape closes it.
            mouseClick(root, 3, 3);
            keyClick(Qt.Key_Escape);
            wait(50);
            verify(progress.visible);

            const cancel = findChild(progress.contentItem, "progressCancel");
            compare(cancel.text, "Cancel");
            mouseClick(cancel);
            compare(cancelled, 1);

            d.update(100);
            verify(!d.shown);
            tryVerify(function() { return !progress.visible; });
            compare(closedSpy.count, 1);
            compare(closedSpy.signalArguments[0][0], "dialog");
            d.close();
            wait(20);
            compare(closedSpy.count, 1);
        }

        function test_progress_close_when_not_shown_does_nothing() {
            const d = progress.dialog;
            d.close();
            wait(20);
            compare(closedSpy.count, 0);
            verify(!progress.visible);
        }
    }
}

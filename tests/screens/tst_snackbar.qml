import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Vellora

Item {
    id: root
    width: 420
    height: 720
    Material.primary: "#0680AF"

    SnackBarHost { id: host }

    TestCase {
        name: "SnackBar"
        when: windowShown

        function bar() { return findChild(host, "snackbar"); }
        function title() { return findChild(host, "snackbarTitle"); }
        function message() { return findChild(host, "snackbarMessage"); }

        function init() {
            CustomSnackBar.dismiss();
            tryVerify(function() { return !bar().visible; });
        }

        function atTop(item) { return item.mapToItem(root, 0, 0).y < root.height / 4; }
        function atBottom(item) { return item.mapToItem(root, 0, item.height).y > root.height * 3 / 4; }

        function test_standard_data() {
            return [
                { tag: "success", op: "snackBarSuccess", title: "Success", color: "#4caf50", top: true },
                { tag: "error", op: "snackBarError", title: "Error", color: "#f44336", top: true },
                { tag: "warning", op: "snackBarWarning", title: "Warning", color: "#f89406", top: true },
                { tag: "successBottom", op: "snackBarSuccessBottom", title: "Success", color: "#4caf50", top: false },
            ];
        }

        function test_standard(data) {
            CustomSnackBar[data.op]("COURSE Added To Cart");
            const b = bar();
            tryVerify(function() { return b.visible && b.opacity === 1; });
            compare(title().text, data.title);
            compare(message().text, "Course added to cart");
            verify(Qt.colorEqual(b.color, data.color), "colour " + b.color);
            verify(Qt.colorEqual(title().color, "white"));
            verify(Qt.colorEqual(message().color, "white"));
            compare(b.radius, 5);
            verify(data.top ? atTop(b) : atBottom(b), "position");
            compare(CustomSnackBar.duration, 3000);
            // Still there a moment later, gone after its time.
            wait(500);
            verify(b.visible);
            tryVerify(function() { return !b.visible; }, 6000);
        }

        function test_direct_bottom_data() {
            return [
                { tag: "failure", success: false, color: "#ff5252" },
                { tag: "success", success: true, color: "#4caf50" },
            ];
        }

        function test_direct_bottom(data) {
            CustomSnackBar.bottom("Invalid Credentials", "", data.success);
            const b = bar();
            tryVerify(function() { return b.visible && b.opacity === 1; });
            compare(title().text, "Invalid Credentials");
            verify(!message().visible, "an empty message takes no line");
            verify(Qt.colorEqual(b.color, data.color));
            verify(atBottom(b));
        }

        function test_primary_colour_follows_theme() {
            CustomSnackBar.bottomPrimary("Done", "You have been logged out.");
            const b = bar();
            tryVerify(function() { return b.visible; });
            verify(Qt.colorEqual(b.color, "#0680AF"));
            root.Material.primary = "#F44336";
            verify(Qt.colorEqual(b.color, "#F44336"));
            root.Material.primary = "#0680AF";
        }

        function test_verification_notice_stays_longer() {
            CustomSnackBar.bottom("Verify Your Email Address", "Before proceeding", false, CustomSnackBar.longDuration);
            compare(CustomSnackBar.duration, 6000);
            const b = bar();
            wait(3500);
            verify(b.visible, "still showing after the usual three seconds");
            tryVerify(function() { return !b.visible; }, 6000);
        }

        function test_replacement_and_dismiss() {
            CustomSnackBar.snackBarError("first");
            CustomSnackBar.snackBarWarning("second");
            const b = bar();
            tryVerify(function() { return b.visible; });
            compare(title().text, "Warning");
            compare(message().text, "Second");
            // The back step's first effect.
            verify(CustomSnackBar.visible);
            CustomSnackBar.dismiss();
            verify(!CustomSnackBar.visible);
            tryVerify(function() { return !b.visible; });
        }
    }
}

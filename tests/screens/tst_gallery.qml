import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Vellora

// Pictures of the feedback controls in both themes and both directions, written to $VELLORA_SCREENSHOT_DIR.
Item {
    id: root
    width: 420
    height: 640
    Material.theme: Material.Light
    Material.primary: AppStyles.primary(Material.theme === Material.Dark)
    Material.accent: Material.primary
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: root.Material.theme === Material.Dark ? "#303030" : "white"
    }

    Column {
        id: page
        anchors.fill: parent
        spacing: 12
        AppHeaderBar {
            id: header
            width: parent.width
            showSearch: true
            showBack: true
            showFilter: true
            signedIn: false
        }
        CustomExpansionTileCard {
            id: card
            x: 12
            width: parent.width - 24
            title: texts.chapter
            content: Column {
                Repeater {
                    model: 2
                    Text {
                        padding: 12
                        text: texts.lesson + " " + (index + 1)
                        color: root.Material.foreground
                        font.family: Assets.fontFamily
                    }
                }
            }
        }
        SellAllText { x: 12 }
    }

    SnackBarHost {}
    LoginAlertHost {}
    CustomAlertDialog { id: alert; titleColor: "#F44336" }
    AlertCustomizedForDecisions { id: decisions }
    ProgressDialogView { id: progress }

    QtObject {
        id: texts
        property bool arabic: false
        readonly property string chapter: arabic ? "الفصل الأول: البداية" : "Chapter 1: Getting started"
        readonly property string lesson: arabic ? "الدرس" : "Lesson"
        readonly property string success: arabic ? "نجاح" : "Success"
        readonly property string error: arabic ? "خطأ" : "Error"
        readonly property string warning: arabic ? "تحذير" : "Warning"
        readonly property string added: arabic ? "تمت إضافة الدورة إلى السلة" : "COURSE ADDED TO CART"
    }

    TestCase {
        name: "Gallery"
        when: windowShown

        function shoot(name) {
            waitForRendering(root);
            wait(400);
            const image = grabImage(root);
            image.save(screenshotDir + "/" + name + ".png");
        }

        function snack(name, show) {
            show();
            shoot(name);
            CustomSnackBar.dismiss();
            wait(300);
        }

        function test_pictures_data() {
            return [
                { tag: "light-en", dark: false, arabic: false },
                { tag: "dark-en", dark: true, arabic: false },
                { tag: "light-ar", dark: false, arabic: true },
                { tag: "dark-ar", dark: true, arabic: true },
            ];
        }

        function test_pictures(data) {
            if (!screenshotDir)
                skip("no VELLORA_SCREENSHOT_DIR");
            root.Material.theme = data.dark ? Material.Dark : Material.Light;
            root.LayoutMirroring.enabled = data.arabic;
            header.localeCode = data.arabic ? "ar" : "en";
            texts.arabic = data.arabic;
            const t = data.tag;
            card.expanded = false;
            shoot(t + "-page");
            card.expanded = true;
            shoot(t + "-page-expanded");
            card.expanded = false;

            if (data.arabic) {
                snack(t + "-snack-success", function() { CustomSnackBar.show(texts.success, texts.added, "#4CAF50", CustomSnackBar.Top); });
                snack(t + "-snack-error", function() { CustomSnackBar.show(texts.error, "كلمة المرور غير صحيحة", "#F44336", CustomSnackBar.Top); });
                snack(t + "-snack-warning", function() { CustomSnackBar.show(texts.warning, "هذا الدرس مقفل. اشترِ هذه الدورة للوصول الكامل", "#F89406", CustomSnackBar.Top); });
                snack(t + "-snack-bottom", function() { CustomSnackBar.show(texts.success, texts.added, "#4CAF50", CustomSnackBar.Bottom); });
                snack(t + "-snack-verify", function() { CustomSnackBar.bottom("تحقق من بريدك الإلكتروني", "قبل المتابعة، يرجى التحقق من بريدك الإلكتروني للحصول على رابط التحقق", false, CustomSnackBar.longDuration); });
                snack(t + "-snack-primary", function() { CustomSnackBar.bottomPrimary("تم", "تم تسجيل خروجك."); });
            } else {
                snack(t + "-snack-success", function() { CustomSnackBar.snackBarSuccess(texts.added); });
                snack(t + "-snack-error", function() { CustomSnackBar.snackBarError("WRONG PASSWORD"); });
                snack(t + "-snack-warning", function() { CustomSnackBar.snackBarWarning("This lesson is locked. Purchase this course to get full access"); });
                snack(t + "-snack-bottom", function() { CustomSnackBar.snackBarSuccessBottom(texts.added); });
                snack(t + "-snack-verify", function() { CustomSnackBar.bottom("Verify Your Email Address", "Before proceeding, please check your email for a verification link Login in Using that Link.", false, CustomSnackBar.longDuration); });
                snack(t + "-snack-primary", function() { CustomSnackBar.bottomPrimary("Done", "You have been logged out."); });
            }

            CustomAlertBox.showLoginAlertDialog(data.arabic ? "تسجيل الدخول مطلوب" : "Login Required",
                                                data.arabic ? "يرجى تسجيل الدخول للمتابعة" : "Please sign in to continue",
                                                data.arabic ? "تسجيل الدخول" : "Login");
            shoot(t + "-login-alert");
            CustomAlertBox.accept();
            wait(300);

            alert.title = data.arabic ? "حذف الملف" : "Delete file";
            alert.text = data.arabic ? "هل تريد حذف هذا الملف؟" : "Do you want to delete this file?";
            alert.yesAction = function() {};
            alert.noAction = function() {};
            alert.open();
            shoot(t + "-alert-dialog");
            alert.close();
            wait(300);

            decisions.text = data.arabic ? "اختر مشغل الفيديو" : "Choose the video player";
            decisions.actions = [{ text: data.arabic ? "داخلي" : "Internal", action: null },
                                 { text: "YouTube", action: null }];
            decisions.open();
            shoot(t + "-decisions");
            decisions.close();
            wait(300);

            progress.dialog.show(data.dark ? "#424242" : "#0680AF", "#99000000",
                                 data.arabic ? "جارٍ تنزيل ملفات الدورة" : "Downloading course files", null);
            shoot(t + "-progress-0");
            progress.dialog.update(64);
            shoot(t + "-progress-64");
            progress.dialog.update(100);
            tryVerify(function() { return !progress.visible; });
            wait(300);
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Vellora

// The catalogue and cart screens over the demo server, with pictures of each.
Item {
    id: root
    width: 1000
    height: 760
    readonly property var site: Registry.get("SiteController")
    readonly property var home: Registry.get("HomeController")
    readonly property var cart: Registry.get("CartController")
    readonly property bool dark: ThemeService.dark

    Material.theme: dark ? Material.Dark : Material.Light
    Material.primary: AppStyles.primary(dark)
    Material.accent: AppStyles.primary(dark)
    Material.foreground: AppStyles.text(dark)
    LayoutMirroring.enabled: site ? site.layoutRtl : false
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: root.dark ? "#000000" : "#ffffff"
        Rectangle { anchors.fill: parent; color: AppStyles.background(root.dark) }
    }
    StackView {
        id: navigator
        anchors.fill: parent
        function pushScreen(url, props) { push(url, props || {}, StackView.Immediate) }
        function popScreen() { pop(StackView.Immediate) }
        function clearAndPush(url, props) { replace(null, url, props || {}, StackView.Immediate) }
        Component.onCompleted: Navigation.attach(navigator)
    }
    SnackBarHost {}
    LoginAlertHost {}

    TestCase {
        id: test
        name: "Catalogue"
        when: windowShown

        function picture(name) {
            if (screenshotDir === "")
                return;
            wait(300);
            const image = grabImage(root);
            image.save(screenshotDir + "/" + name + ".png");
        }
        function current() { return navigator.currentItem }
        function backToHome() {
            while (navigator.depth > 1)
                navigator.pop(StackView.Immediate);
            CustomSnackBar.dismiss();
        }

        function initTestCase() {
            if (wantDark !== ThemeService.dark)
                ThemeService.switchTheme();
            tryVerify(() => root.site.currentCode !== "", 10000);
            compare(root.site.layoutRtl, testLang === "ar");
            navigator.push(Qt.resolvedUrl("qrc:/Vellora/Views/Home/HomePage.qml"), {}, StackView.Immediate);
            tryVerify(() => !root.home.listsBusy && root.home.popularCourses.count > 0 && root.home.topCategories.length > 0, 15000);
            tryVerify(() => root.home.courseList.count > 0, 15000);
        }

        function test_1_home() {
            const page = current();
            compare(page.objectName, "homePage");
            const tile = findChild(page, "categoryTile0");
            verify(tile);
            compare(String(tile.color), "#569aff");
            const fifth = findChild(page, "categoryTile4");
            if (fifth)
                compare(String(fifth.color), "#569aff");
            // List delegates are built as the views lay out: wait for them.
            tryVerify(() => findChild(page, "featuredCard0") !== null, 5000);
            tryVerify(() => findChild(page, "popularRow0") !== null, 5000);
            picture("home");
        }

        function test_2_category() {
            const id = root.home.topCategories[1].categoryId;
            Navigation.push(Qt.resolvedUrl("qrc:/Vellora/Views/Home/CourseCategoryPage.qml"), { categoryId: id });
            const page = current();
            compare(page.objectName, "courseCategoryPage");
            tryVerify(() => findChild(page, "categoryCard0") !== null, 10000);
            picture("category");
            backToHome();
        }

        function test_3_all_courses_search_and_filter() {
            const home = current();
            tryVerify(() => findChild(home, "featuredCard0") !== null, 5000);
            const homeCard = findChild(home, "featuredCard0");
            Navigation.push(Qt.resolvedUrl("qrc:/Vellora/Views/Home/AllCourseView.qml"), {});
            const page = current();
            compare(page.objectName, "allCourseView");
            tryVerify(() => findChild(page, "courseCard0") !== null, 10000);
            const all = root.home.courseList.count;
            compare(findChild(page, "listHeading").text, root.site.lookup("All Courses"));
            picture("all-courses");

            const field = findChild(page, "headerSearch");
            mouseClick(field);
            tryVerify(() => field.activeFocus);
            keyClick("H"); keyClick("T"); keyClick("M"); keyClick("L");
            const grid = findChild(page, "allCoursesGrid");
            tryVerify(() => grid.count > 0 && grid.count < all);
            picture("all-courses-search");
            field.selectAll();
            keyClick(Qt.Key_Delete);
            tryCompare(grid, "count", all);

            const drawer = findChild(page, "filterDrawer");
            drawer.open();
            tryVerify(() => drawer.position === 1, 3000);
            const price = findChild(drawer.contentItem, "filterPrice");
            const category = findChild(drawer.contentItem, "filterCategory");
            tryVerify(() => category.enabled, 10000);
            price.activated(1);
            compare(price.displayText, "Free");
            picture("filter-drawer");
            mouseClick(findChild(drawer.contentItem, "filterApply"));
            tryVerify(() => root.home.filterOn && !root.home.listsBusy, 10000);
            const found = root.home.courseList.count;
            verify(found > 0 && found < all);
            compare(root.home.listHeading, found + " " + root.site.lookup("Course found"));
            const reset = findChild(page, "resetLink");
            verify(reset.visible);
            picture("filter-result");
            mouseClick(reset);
            tryVerify(() => !root.home.filterOn && root.home.courseList.count === all, 10000);
            tryVerify(() => !root.home.listsBusy, 10000);
            // The home page under this one kept its strips through these loads: nobody saw them, so they
            // were neither emptied nor built again.
            compare(findChild(home, "featuredCard0"), homeCard);
            backToHome();
        }

        function test_4_course_details() {
            root.home.startOpenCourse(1);
            tryVerify(() => current().objectName === "courseDetailsPage" && !root.home.detailBusy, 10000);
            const page = current();
            const action = findChild(page, "enrollCourseButton");
            verify(action && action.visible);
            verify(findChild(page, "actionLabel").text.indexOf("2500") >= 0);
            picture("details-description");

            const tabs = findChild(page, "CourseDetailsTabController");
            tabs.currentIndex = 1;
            tryVerify(() => findChild(page, "chapterCard0") !== null);
            const chapter = findChild(page, "chapterCard0");
            chapter.toggle();
            tryVerify(() => findChild(chapter, "lockedLesson") !== null);
            const locked = findChild(chapter, "lockedLesson");
            tryVerify(() => locked.visible && locked.height > 0);
            wait(400);  // the card's opening animation
            mouseClick(locked);
            tryCompare(CustomSnackBar, "visible", true);
            compare(CustomSnackBar.title, root.site.lookup("Warning"));
            picture("details-curriculum");
            CustomSnackBar.dismiss();

            tabs.currentIndex = 2;
            tryVerify(() => findChild(page, "rateCourse") !== null);
            picture("details-reviews");
            mouseClick(findChild(page, "rateCourse"));
            const sheet = findChild(page, "reviewSheet");
            tryVerify(() => sheet.opened);
            compare(sheet.rating, 5);
            picture("details-review-sheet");
            sheet.close();
            tryVerify(() => !sheet.visible);
            tabs.currentIndex = 0;
            tryVerify(() => action.visible);

            // Paid and not in the cart: the button adds it and turns into "View On Cart".
            mouseClick(action);
            tryVerify(() => root.home.inCart && !root.home.detailBusy, 10000);
            tryVerify(() => findChild(current(), "viewCartButton") !== null, 5000);
            verify(!CustomSnackBar.visible);
            picture("details-in-cart");
            backToHome();
        }

        function test_5_cart() {
            root.cart.startLoad();
            tryVerify(() => !root.cart.cartLoading && root.cart.count > 0, 10000);
            Navigation.push(Qt.resolvedUrl("qrc:/Vellora/Views/Cart/CartPage.qml"), {});
            const page = current();
            tryVerify(() => findChild(page, "cartEntry0") !== null, 5000);
            compare(findChild(page, "cartTotal").text, "2500.0 دج");
            const apply = findChild(page, "applyCoupon");
            verify(!apply.enabled);
            const field = findChild(page, "couponField");
            mouseClick(field);
            tryVerify(() => field.activeFocus);
            keyClick(Qt.Key_Space);
            verify(!apply.enabled);
            field.text = "HALF50";
            verify(apply.enabled);
            picture("cart");
            mouseClick(apply);
            tryVerify(() => root.cart.couponApplied, 10000);
            compare(findChild(page, "cartTotal").text, "1250.0 دج");
            picture("cart-coupon");

            root.cart.removeEntry(root.cart.cartItems[0].entryId);
            tryVerify(() => !root.cart.cartLoading && root.cart.count === 0, 10000);
            tryVerify(() => findChild(page, "browseCourses").opacity === 1, 3000);
            verify(findChild(page, "cartEmpty").visible);
            picture("cart-empty");
            backToHome();
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import QtTest
import Vellora

// The whole app at desktop sizes over the demo server: content columns, card grids, side panes, messages
// above every layer, the keyboard's focus rings, and nothing outside the window. Pictures of each screen at
// each size.
Item {
    id: root
    width: 1280
    height: 720
    readonly property var site: Registry.get("SiteController")
    readonly property var home: Registry.get("HomeController")
    readonly property var cart: Registry.get("CartController")

    MyApp {
        id: app
        anchors.fill: parent
    }

    Component {
        id: dialogComponent
        CustomAlertDialog {}
    }

    TestCase {
        id: test
        name: "Desktop"
        when: windowShown

        readonly property var sizes: [
            { tag: "1280x720", width: 1280, height: 720 },
            { tag: "1920x1080", width: 1920, height: 1080 },
        ]
        readonly property bool rtl: root.site ? root.site.layoutRtl : false

        function picture(name) {
            if (screenshotDir === "")
                return;
            wait(300);
            grabImage(root).save(screenshotDir + "/" + name + ".png");
        }
        function navigator() { return findChild(app, "navigator") }
        function current() { return navigator().currentItem }
        function shell() { return findChild(app, "mainNavigationPage") }
        function resize(size) {
            root.width = size.width;
            root.height = size.height;
            tryCompare(root.Window.window, "width", size.width);
            tryCompare(root.Window.window, "height", size.height);
            wait(50);
        }
        // Opens a screen and waits for its transition to end.
        function open(url, props) {
            Navigation.push(Qt.resolvedUrl(url), props || {});
            tryVerify(() => navigator().depth > 1 && !navigator().busy, 5000);
            return current();
        }
        function backToShell() {
            CustomSnackBar.dismiss();
            while (navigator().depth > 1)
                navigator().pop(StackView.Immediate);
        }
        // The item's rectangle in window coordinates.
        function box(item) {
            const p = item.mapToItem(null, 0, 0);
            return { x: p.x, y: p.y, width: item.width, height: item.height, right: p.x + item.width, bottom: p.y + item.height };
        }
        // A shown control lies wholly inside the window.
        function verifyInside(item, what) {
            verify(item, what + " exists");
            verify(item.visible, what + " shown");
            const b = box(item);
            verify(b.x >= -0.5 && b.y >= -0.5 && b.right <= root.width + 0.5 && b.bottom <= root.height + 0.5,
                   what + " inside the window: " + JSON.stringify(b));
        }
        // Centred in the window and no wider than its column.
        function verifyColumn(item, maximum, what) {
            const b = box(item);
            verify(b.width <= maximum + 0.5, what + " width " + b.width + " within " + maximum);
            verify(Math.abs(b.x - (root.width - b.right)) <= 1.5, what + " centred: " + JSON.stringify(b));
        }
        // The distinct left edges of the named delegates on the row of the first one.
        function columnsOfFirstRow(page, prefix) {
            const first = findChild(page, prefix + "0");
            const y = box(first).y;
            let xs = [];
            for (let i = 0; i < 40; ++i) {
                const item = findChild(page, prefix + i);
                if (!item || !item.visible)
                    continue;
                const b = box(item);
                if (Math.abs(b.y - y) < 1 && xs.indexOf(Math.round(b.x)) < 0)
                    xs.push(Math.round(b.x));
            }
            return xs.length;
        }
        // Tabs through the page: every control that takes the keyboard (other than a text field) shows a ring.
        function verifyFocusRings(presses, what) {
            let rings = 0;
            for (let i = 0; i < presses; ++i) {
                keyClick(Qt.Key_Tab);
                const item = root.Window.window.activeFocusItem;
                verify(item, what + ": something has the focus after Tab " + (i + 1));
                if (item.cursorPosition !== undefined)
                    continue;
                const ring = findChild(item, "focusRing");
                verify(ring && ring.visible, what + ": a ring on " + item + " " + item.objectName);
                const b = box(ring);
                verify(b.width > 0 && b.height > 0);
                ++rings;
            }
            verify(rings > 0, what + ": some rings seen");
        }
        // A pixel of the window at a point in its coordinates, whatever the picture's pixel ratio.
        function pixelAt(x, y) {
            const image = grabImage(root);
            const ratio = image.width / root.width;
            return image.pixel(Math.round(x * ratio), Math.round(y * ratio));
        }

        function initTestCase() {
            tryVerify(() => shell() !== null && shell().visible && !shell().busy, 20000);
            tryVerify(() => root.site.currentCode !== "", 10000);
            compare(root.site.layoutRtl, testLang === "ar");
            if (wantDark !== ThemeService.dark)
                ThemeService.switchTheme();
            tryVerify(() => !root.home.listsBusy && root.home.popularCourses.count > 0, 15000);
            tryVerify(() => root.home.courseList.count > 0, 15000);
            // The window's smallest size.
            compare(root.Window.window.minimumWidth, LayoutRules.minimumWindowWidth);
            compare(root.Window.window.minimumHeight, LayoutRules.minimumWindowHeight);
        }

        function test_1_home_data() { return sizes }
        function test_1_home(data) {
            resize(data);
            backToShell();
            Navigation.selectTab(0);
            const page = findChild(shell(), "homePage");
            tryVerify(() => findChild(page, "popularRow0") !== null && findChild(page, "featuredCard0") !== null, 5000);
            const column = LayoutRules.columnWidth(root.width, LayoutRules.listColumn);
            picture("home-" + data.tag);
            // The header is as high as its content, its search field in the content column.
            const header = findChild(page, "appHeaderBar");
            compare(header.height, HeaderRules.headerHeight(true));
            verifyColumn(findChild(header, "headerSearch"), LayoutRules.listColumn, "search field");
            verifyColumn(findChild(page, "homeColumn"), LayoutRules.listColumn, "home column");
            // The popular list: a grid of rows.
            compare(columnsOfFirstRow(page, "popularRow"), LayoutRules.rowColumns(column));
            // Featured cards at a card's width.
            const card = findChild(page, "featuredCard0");
            verify(card.width >= 220 && card.width <= 300, "card width " + card.width);
            for (const name of ["headerSearch", "headerFilter", "headerLogo", "categoryTile0", "featuredSeeAll",
                                "popularSeeAll", "tabHome", "tabCart", "tabDashboard", "tabAccount"])
                verifyInside(findChild(shell(), name), name);
            // The selected tab is marked.
            verify(findChild(findChild(shell(), "tabHome"), "tabIndicator").visible);
            verify(!findChild(findChild(shell(), "tabCart"), "tabIndicator").visible);

            // The keyboard: rings on every control Tab reaches.
            shell().forceActiveFocus();
            verifyFocusRings(8, "home");
        }

        function test_2_all_courses_data() { return sizes }
        function test_2_all_courses(data) {
            resize(data);
            backToShell();
            const page = open("qrc:/Vellora/Views/Home/AllCourseView.qml");
            compare(page.objectName, "allCourseView");
            tryVerify(() => findChild(page, "courseCard0") !== null, 10000);
            const column = LayoutRules.columnWidth(root.width, LayoutRules.listColumn);
            const grid = findChild(page, "allCoursesGrid");
            verifyColumn(grid, column + LayoutRules.gridSpacing + 1, "grid");
            compare(columnsOfFirstRow(page, "courseCard"), LayoutRules.gridColumns(column));
            const card = findChild(page, "courseCard0");
            compare(card.width, LayoutRules.cardWidth(column));
            verify(card.width >= 220 && card.width <= 300);
            verifyInside(findChild(page, "headerBack"), "back");
            verifyInside(findChild(page, "listHeading"), "heading");
            picture("all-courses-" + data.tag);
            const filter = findChild(page, "filterDrawer");
            filter.open();
            tryVerify(() => filter.position === 1, 3000);
            verify(filter.width <= 480);
            picture("filter-drawer-" + data.tag);
            filter.close();
            tryVerify(() => !filter.visible, 3000);

            // One notch of the wheel scrolls a fixed distance, over the grid and over its margin alike.
            tryVerify(() => !grid.moving);
            const before = grid.contentY;
            mouseWheel(grid, grid.width / 2, grid.height / 2, 0, -120);
            tryCompare(grid, "contentY", before + LayoutRules.wheelDistance(120));
            mouseWheel(page, 4, page.height / 2, 0, 120);
            tryCompare(grid, "contentY", before);
            backToShell();
        }

        function test_3_category_data() { return sizes }
        function test_3_category(data) {
            resize(data);
            backToShell();
            const page = open("qrc:/Vellora/Views/Home/CourseCategoryPage.qml",
                              { categoryId: root.home.topCategories[0].categoryId });
            tryVerify(() => findChild(page, "categoryCard0") !== null, 10000);
            const column = LayoutRules.columnWidth(root.width, LayoutRules.listColumn);
            const count = findChild(page, "categoryGrid").count;
            compare(columnsOfFirstRow(page, "categoryCard"), Math.min(count, LayoutRules.gridColumns(column)));
            picture("category-" + data.tag);
            backToShell();
        }

        function test_4_details_data() { return sizes }
        function test_4_details(data) {
            resize(data);
            backToShell();
            root.home.startOpenCourse(1);
            tryVerify(() => current().objectName === "courseDetailsPage" && !root.home.detailBusy && !navigator().busy, 10000);
            const page = current();
            const description = findChild(page, "descriptionColumn");
            tryVerify(() => description !== null && description.visible);
            verifyColumn(description, LayoutRules.readingColumn + 32, "description");
            verifyColumn(findChild(page, "CourseDetailsTabController"), LayoutRules.readingColumn, "tabs");
            const back = findChild(page, "detailsBack");
            verifyInside(back, "back link");
            // At the layout's start: the right in Arabic, the left in English.
            verify(test.rtl ? box(back).x > root.width / 2 : box(back).right < root.width / 2, "back link at the start");
            const title = findChild(page, "detailsTitle");
            verify(box(title).width <= LayoutRules.listColumn + 0.5);
            picture("details-" + data.tag);
            // The other tabs, for the pictures: their content at reading width too.
            const tabs = findChild(page, "CourseDetailsTabController");
            tabs.currentIndex = 1;
            tryVerify(() => findChild(page, "chapterCard0") !== null);
            findChild(page, "chapterCard0").toggle();
            verify(box(findChild(page, "chapterCard0")).width <= LayoutRules.readingColumn + 32, "chapter at reading width");
            picture("details-curriculum-" + data.tag);
            tabs.currentIndex = 2;
            tryVerify(() => findChild(page, "rateCourse") !== null);
            picture("details-reviews-" + data.tag);
            tabs.currentIndex = 0;
            tryVerify(() => findChild(page, "descriptionColumn") !== null);
            // Paid, signed in and not yet in the cart: the button adds it (the cart test needs one entry).
            if (root.home.actionKind === 4) {
                mouseClick(findChild(page, "enrollCourseButton"));
                tryVerify(() => root.home.inCart && !root.home.detailBusy, 10000);
            }
            verifyInside(findChild(page, "viewCartButton"), "action button");
            backToShell();
        }

        function test_5_cart_data() {
            return sizes.concat([{ tag: "800x600", width: 800, height: 600 }]);
        }
        function test_5_cart(data) {
            resize(data);
            backToShell();
            Navigation.selectTab(1);
            tryVerify(() => findChild(shell(), "cartPage") !== null, 5000);
            const page = findChild(shell(), "cartPage");
            tryVerify(() => page.visible && findChild(shell(), "cartTab").opacity === 1 && !root.cart.cartLoading && findChild(page, "cartEntry0") !== null, 10000);
            const entries = box(findChild(page, "cartEntries"));
            const summary = box(findChild(page, "orderSummary"));
            const column = LayoutRules.columnWidth(root.width, LayoutRules.listColumn);
            if (LayoutRules.wide(column)) {
                // Beside the entries, at the end side, tops aligned.
                compare(summary.y, entries.y);
                compare(summary.width, LayoutRules.sidePane);
                verify(test.rtl ? summary.right <= entries.x : summary.x >= entries.right, "summary beside the entries");
            } else {
                verify(summary.y >= entries.bottom, "summary under the entries");
                compare(summary.width, entries.width);
            }
            verifyColumn(findChild(page, "cartEntries").parent, LayoutRules.listColumn, "cart column");
            const checkout = findChild(page, "proceedToCheckout");
            tryVerify(() => checkout.opacity === 1, 3000);
            verifyInside(checkout, "checkout");
            picture("cart-" + data.tag);
            Navigation.selectTab(0);
        }

        function test_6_sign_in_form_data() { return sizes }
        function test_6_sign_in_form(data) {
            resize(data);
            backToShell();
            const page = open("qrc:/Vellora/Views/Account/SignInPage.qml");
            const form = findChild(page, "signInForm");
            tryVerify(() => form.visible);
            verifyColumn(form, LayoutRules.formColumn, "form");
            for (const name of ["signInEmail", "signInPassword", "signInButton", "registerLink"])
                verifyInside(findChild(page, name), name);
            picture("sign-in-" + data.tag);
            const session = Registry.get("DashboardController");
            session.showRegisterScreen();
            tryVerify(() => session.registerMode);
            wait(100);
            picture("register-" + data.tag);
            session.showRegisterScreen();
            tryVerify(() => !session.registerMode);
            // The password's eye is a control of its own on the keyboard's path.
            const password = findChild(page, "signInPasswordInput");
            password.forceActiveFocus();
            keyClick(Qt.Key_Tab);
            const eye = findChild(page, "signInPasswordEye");
            tryVerify(() => eye.activeFocus);
            verify(findChild(eye, "focusRing").visible);
            const hidden = session.hideSignInPassword;
            keyClick(Qt.Key_Space);
            compare(session.hideSignInPassword, !hidden);
            keyClick(Qt.Key_Space);
            backToShell();
        }

        // A message shows above an open drawer and a dialog over it; the dimmer darkens the page.
        function test_7_messages_above_everything_data() { return sizes }
        function test_7_messages_above_everything(data) {
            resize(data);
            backToShell();
            Navigation.selectTab(0);
            wait(300);
            const probeX = test.rtl ? root.width - 30 : 30;
            const probeY = root.height / 2;
            const plain = pixelAt(probeX, probeY);

            const drawer = findChild(shell(), "customDrawer");
            Navigation.openDrawer();
            tryVerify(() => drawer.position === 1, 3000);
            const dialog = createTemporaryObject(dialogComponent, app, { title: "Title", text: "A message" });
            dialog.open();
            tryVerify(() => dialog.opened, 3000);
            // The dimmer darkens in both themes.
            const dimmed = pixelAt(probeX, probeY);
            const before = (plain.r + plain.g + plain.b) / 3, after = (dimmed.r + dimmed.g + dimmed.b) / 3;
            verify(before > 0.2 ? after <= before - 0.2 : after <= before + 0.01, "dimmed " + dimmed + " from " + plain);

            CustomSnackBar.snackBarError("Something went wrong");
            const bar = findChild(app, "snackbar");
            tryVerify(() => bar.visible && bar.opacity === 1, 3000);
            // In the window's top layer, above every popup.
            const layer = findChild(app, "snackBarLayer");
            compare(layer.parent, drawer.parent);
            const siblings = layer.parent.children;
            for (let i = 0; i < siblings.length; ++i)
                if (siblings[i] !== layer)
                    verify(layer.z > siblings[i].z, "above " + siblings[i]);
            // A toast of a readable width, centred, inside the window, drawn in its own colour (not dimmed).
            verify(bar.width <= LayoutRules.toastWidth(root.width) + 0.5);
            verifyColumn(bar, 560, "toast");
            verifyInside(bar, "toast");
            const b = box(bar);
            const seen = pixelAt(b.x + 6, b.y + b.height - 6);
            verify(Math.abs(seen.r - bar.color.r) < 0.03 && Math.abs(seen.g - bar.color.g) < 0.03
                   && Math.abs(seen.b - bar.color.b) < 0.03, "toast drawn on top: " + seen + " vs " + bar.color);
            picture("message-over-drawer-and-dialog-" + data.tag);
            CustomSnackBar.dismiss();
            dialog.close();
            tryVerify(() => !dialog.visible, 3000);
            picture("drawer-" + data.tag);
            // A screen opened from the drawer closes the drawer first.
            mouseClick(findChild(drawer.contentItem, "drawerSettings"));
            tryVerify(() => !drawer.visible, 3000);
            tryVerify(() => navigator().depth === 2);
            backToShell();
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Vellora

// The learning dashboard and an enrolled course over the demo server, with pictures of each state.
Item {
    id: root
    width: 1000
    height: 760
    readonly property var site: Registry.get("SiteController")
    readonly property var tabs: Registry.get("CourseClassQuizTabController")
    readonly property var mine: Registry.get("MyCourseController")
    readonly property var quiz: Registry.get("QuizController")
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
        function popScreen() {
            if (currentItem && currentItem.keepsBack === true) currentItem.backStep();
            else pop(StackView.Immediate);
        }
        function popScreens(count) { pop(get(Math.max(0, depth - 1 - count)), StackView.Immediate) }
        function clearAndPush(url, props) { replace(null, url, props || {}, StackView.Immediate) }
        Component.onCompleted: Navigation.attach(navigator)
    }
    SnackBarHost {}

    TestCase {
        id: test
        name: "Learning"
        when: windowShown

        function picture(name) {
            if (screenshotDir === "")
                return;
            wait(300);
            const image = grabImage(root);
            image.save(screenshotDir + "/" + name + ".png");
        }
        function current() { return navigator.currentItem }
        function backToDashboard() {
            while (navigator.depth > 1)
                navigator.pop(StackView.Immediate);
            CustomSnackBar.dismiss();
        }

        function initTestCase() {
            if (wantDark !== ThemeService.dark)
                ThemeService.switchTheme();
            tryVerify(() => root.site.currentCode !== "", 10000);
            navigator.push(Qt.resolvedUrl("qrc:/Vellora/Views/MyCourseClassQuiz/CourseAndClass.qml"), {}, StackView.Immediate);
            tryVerify(() => root.mine.myCourses.count === 8 && !root.mine.isLoadingCourses, 15000);
        }

        function test_1_dashboard_and_search() {
            const page = current();
            tryVerify(() => findChild(page, "myCourseCard0") !== null);
            picture("dashboard-courses");
            const field = findChild(page, "dashboardSearch");
            field.text = "math";
            compare(root.tabs.filteredCourses.count, 1);
            picture("dashboard-courses-search");
            const bar = findChild(page, "dashboardTabs");
            bar.currentIndex = 2;
            tryVerify(() => root.quiz.myQuizzes.count === 11 && !root.quiz.isLoadingQuizzes, 10000);
            compare(root.tabs.filteredQuizzes.count, 1);
            compare(field.placeholderText, root.site.lookup("Search in") + " " + root.site.lookup("quiz"));
            picture("dashboard-quizzes-search");
            field.text = "";
            tryVerify(() => findChild(page, "myQuizCard2") !== null);
            picture("dashboard-quizzes");
            bar.currentIndex = 1;
            tryVerify(() => findChild(page, "myClassCard1") !== null, 10000);
            picture("dashboard-classes");
            field.text = "zzzz";
            tryVerify(() => findChild(page, "myClassEmpty").visible);
            picture("dashboard-classes-nothing-found");
            field.text = "";
            bar.currentIndex = 0;
        }

        function test_2_enrolled_course() {
            root.mine.startOpenCourse(35);
            tryVerify(() => current().objectName === "myCourseDetailsView" && !root.mine.isLoadingDetails, 10000);
            const view = current();
            compare(root.mine.courseTitle, "Calculus I: Applied Mathematics");
            tryVerify(() => findChild(view, "myChapterCard0") !== null);
            const chapter = findChild(view, "myChapterCard0");
            chapter.toggle();
            tryVerify(() => findChild(chapter, "myLesson1") !== null);
            wait(400);
            const pdf = findChild(chapter, "myLesson1");
            mouseClick(pdf);
            tryVerify(() => current().objectName === "pdfViewPage");
            verify(current().address.endsWith("/uploads/lessons/lesson-notes.pdf"));
            navigator.pop(StackView.Immediate);
            tryVerify(() => pdf.selected);
            findChild(view, "myChapterCard3").toggle();
            wait(400);
            picture("course-curriculum");

            // The quiz lesson of the last chapter: timed per question.
            const lessons = root.mine.chapters[3].lessons;
            root.mine.startOpenLesson(lessons[lessons.length - 1].index);
            const dialog = findChild(view, "quizStartDialog");
            tryVerify(() => dialog.opened, 10000);
            verify(root.quiz.quizTimeLine.indexOf(root.site.lookup("minute(s) per question")) > 0);
            picture("quiz-start-dialog");
            dialog.close();
            tryVerify(() => !dialog.visible);

            const tabBar = findChild(view, "MyCourseDetailsTabController");
            tabBar.currentIndex = 1;
            tryVerify(() => findChild(view, "fileRow1") !== null);
            picture("course-files");
            tabBar.currentIndex = 2;
            tryVerify(() => findChild(view, "comment2") !== null);
            findChild(view, "commentField").text = "Is there a break week? ";
            picture("course-questions");
            mouseClick(findChild(view, "sendComment"));
            tryVerify(() => root.mine.commentText === "" && !root.mine.isSubmittingComment, 10000);
            tryVerify(() => findChild(view, "comment3") !== null, 10000);
            picture("course-question-posted");
            backToDashboard();
        }

        function test_4_continue_and_chips() {
            const page = current();
            root.mine.recentFirst = true;
            tryVerify(() => root.mine.shownCourses.get(0).itemId === 35);
            tryVerify(() => findChild(page, "myCourseContinue") !== null && findChild(page, "myCourseContinue").visible);
            verify(findChild(page, "myCourseContinue").text.startsWith(root.site.lookup("Continue") + ": "));
            picture("dashboard-continue");
            mouseClick(findChild(page, "courseChip2"));
            tryVerify(() => root.mine.courseFilter === 2 && root.mine.shownCourses.count === 1);
            picture("dashboard-completed-chip");
            mouseClick(findChild(page, "courseChip0"));
            tryVerify(() => root.mine.shownCourses.count === 8);
            root.mine.recentFirst = false;
        }

        function test_3_course_that_does_not_load() {
            root.mine.startOpenCourse(999999);
            tryVerify(() => current().objectName === "myCourseDetailsView" && !root.mine.isLoadingDetails, 10000);
            verify(findChild(current(), "myDetailsFailure").visible);
            picture("course-failed");
            backToDashboard();
        }

        // An attempt of a quiz course of the seed (course ids from 20007 on, in the seed's order).
        function startAttempt(courseId) {
            root.quiz.quizDetailsId = courseId;
            root.quiz.loadDetails();
            tryVerify(() => !root.quiz.isLoadingDetails && root.quiz.quizTitle !== "", 10000);
            root.quiz.startFromDetails();
            tryVerify(() => current().objectName === "startQuizPage", 10000);
            return Registry.get("QuestionController");
        }
        function leaveAttempt(page) {
            Navigation.back();
            const dialog = findChild(page, "leaveQuizDialog");
            tryVerify(() => dialog.opened);
            return dialog;
        }

        function test_4_quiz_attempt() {
            // Ten minutes for the whole quiz, the marks shown after each answer, no review.
            const qc = startAttempt(20008);
            const page = current();
            verify(qc.isWarmingUp);
            picture("quiz-warm-up");
            tryVerify(() => !qc.isWarmingUp, 5000);
            compare(findChild(page, "quizCounter").text, root.site.lookup("Question") + " 1/3");
            verify(findChild(page, "quizTimerText").text.startsWith("09:") || findChild(page, "quizTimerText").text.startsWith("10:00"));
            compare(findChild(page, "quizTimerLabel").text, root.site.lookup("Left for the quiz"));
            // The palette fills the shown question.
            compare(findChild(page, "paletteCircle0").state_, 1);
            compare(findChild(page, "paletteCircle1").state_, 0);
            picture("quiz-multiple-choice");

            mouseClick(findChild(page, "option0_1"));
            verify(qc.isTicked(0, qc.options(0)[1].id));
            mouseClick(findChild(page, "answerSend0"));
            tryVerify(() => qc.isSubmitted(0), 10000);
            tryVerify(() => findChild(page, "optionMark0_0").visible);
            picture("quiz-marks-after-answer");
            // ... and ticks an accepted one.
            tryCompare(findChild(page, "paletteCircle0"), "state_", 2);
            // No review: the accepted options no longer change.
            mouseClick(findChild(page, "option0_0"));
            verify(!qc.isTicked(0, qc.options(0)[0].id));
            tryVerify(() => qc.questionNumber === 2, 6000);
            wait(400);  // the pager's move

            mouseClick(findChild(page, "answerSend1"));
            compare(findChild(page, "fieldError1").text, root.site.lookup("Please type something"));
            picture("quiz-short-answer-required");
            findChild(page, "answerField1").text = "أزرق، blue";
            // Its connection cut every time: kept as unsent, marked in the palette, and the student goes on.
            verify(serverFaults.lay(JSON.stringify({ path: "/api/quiz-single-submit", drop: true, times: 3 })));
            mouseClick(findChild(page, "answerSend1"));
            tryVerify(() => qc.questionNumber === 3, 10000);
            verify(qc.isUnsent(1));
            compare(findChild(page, "paletteCircle1").state_, 3);
            wait(400);
            picture("quiz-unsent-answer");
            CustomSnackBar.dismiss();
            compare(findChild(page, "answerSend2").text, root.site.lookup("Submit"));
            verify(!findChild(page, "answerSkip2").visible);
            picture("quiz-last-question");

            // Away from the window once: the warning closes by itself.
            qc.windowShown(false);
            qc.windowShown(true);
            tryVerify(() => qc.absenceMessage !== "");
            picture("quiz-absence-warning");
            tryVerify(() => qc.absenceMessage === "", 5000);

            const dialog = leaveAttempt(page);
            // The unsent answer counts as given: only the last question is open.
            compare(dialog.text, root.site.lookup("Unanswered questions") + ": 1");
            picture("quiz-leave-dialog");
            dialog.run(dialog.yesAction);
            tryVerify(() => current().objectName === "quizResultSummary", 15000);
            verify(findChild(current(), "summaryPending").visible);
            picture("quiz-summary-pending");
            Navigation.push(Qt.resolvedUrl("qrc:/Vellora/Views/MyCourseClassQuiz/QuizResultScreen.qml"), {});
            tryVerify(() => current().objectName === "quizResultScreen");
            tryVerify(() => findChild(current(), "reviewList").count === 3, 5000);
            picture("quiz-answer-review");
            navigator.pop(StackView.Immediate);
            // The summary's back closes it and the quiz screen.
            Navigation.back();
            tryVerify(() => navigator.depth === 1);
        }

        function test_5_quiz_kinds() {
            // Formatted questions: a table, a picture from the server, mixed directions.
            let qc = startAttempt(20011);
            tryVerify(() => !qc.isWarmingUp, 5000);
            wait(500);
            // The keys tick the options of the shown question.
            keyClick(Qt.Key_2);
            verify(qc.isTicked(0, qc.options(0)[1].id));
            picture("quiz-formatted-question");
            qc.questionSelect(1);
            wait(600);
            picture("quiz-formatted-short-answer");
            leaveAttempt(current()).run(findChild(current(), "leaveQuizDialog").yesAction);
            tryVerify(() => current().objectName === "quizResultSummary", 15000);
            Navigation.back();
            tryVerify(() => navigator.depth === 1);

            // No questions: no countdown, nothing to answer.
            qc = startAttempt(20013);
            tryVerify(() => !qc.isWarmingUp, 5000);
            verify(findChild(current(), "quizNoData").visible);
            verify(!findChild(current(), "quizTimer").visible);
            picture("quiz-no-questions");
            backToDashboard();
        }
            function test_6_quiz_details() {
            // The quiz of the first attempt above: its instructions, its attempt (pending) and its questions.
            root.quiz.openQuiz(20008);
            tryVerify(() => current().objectName === "myQuizDetailsPage", 5000);
            const page = current();
            tryVerify(() => !root.quiz.isLoadingDetails && root.quiz.quizTitle !== "", 10000);
            verify(findChild(page, "quizDetailsStart").visible);
            compare(findChild(page, "quizDetailsTime").text, "10 " + root.site.lookup("minute(s)"));
            picture("quiz-details-instruction");
            const tabs = findChild(page, "MyQuizDetailsTabController");
            tabs.currentIndex = 1;
            tryVerify(() => findChild(page, "attemptRow0") !== null, 5000);
            compare(findChild(page, "attemptBadge0").badge, 0);
            picture("quiz-details-results");
            tabs.currentIndex = 2;
            tryVerify(() => findChild(page, "quizCommentField") !== null);
            findChild(page, "quizCommentField").text = "How long is the break? ";
            picture("quiz-details-questions");
            mouseClick(findChild(page, "quizSendComment"));
            tryVerify(() => root.quiz.commentText === "" && !root.quiz.isSubmittingComment, 10000);
            tryVerify(() => findChild(page, "quizComment0") !== null, 10000);
            picture("quiz-details-question-posted");
            backToDashboard();

            // One attempt only: no start button.
            root.quiz.openQuiz(20010);
            tryVerify(() => !root.quiz.isLoadingDetails && root.quiz.quizTitle !== "", 10000);
            verify(!findChild(current(), "quizDetailsStart").visible);
            backToDashboard();
        }
    }
}

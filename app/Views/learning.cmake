# The learning dashboard and the enrolled course: controllers, rules, the endpoints' operations, screens.
target_sources(app PRIVATE
  Controller/LearningRules.cpp Controller/LearningRules.h Controller/LearningLoad.h
  Controller/LearningCache.cpp Controller/LearningCache.h
  Controller/MyCourseController.cpp Controller/MyCourseController.h
  Controller/CourseClassQuizTabController.cpp Controller/CourseClassQuizTabController.h
  Controller/ClassController.cpp Controller/ClassController.h
  Controller/QuizController.cpp Controller/QuizController.h
  Controller/QuizRules.cpp Controller/QuizRules.h
  Controller/QuizClock.cpp Controller/QuizClock.h
  Controller/QuestionController.cpp Controller/QuestionController.h
  Service/RemoteServicesLearning.cpp
  Service/RemoteServicesQuiz.cpp
)

qt_target_qml_sources(app QML_FILES
  Views/MyCourseClassQuiz/CourseAndClass.qml
  Views/MyCourseClassQuiz/MyCoursePage.qml
  Views/MyCourseClassQuiz/MyItemGrid.qml
  Views/MyCourseClassQuiz/MyCourseCard.qml
  Views/MyCourseClassQuiz/CourseChip.qml
  Views/MyCourseClassQuiz/MyCourseDetailsView.qml
  Views/MyCourseClassQuiz/EnrolledCurriculum.qml
  Views/MyCourseClassQuiz/FileDetailsWidget.qml
  Views/MyCourseClassQuiz/QuestionsAnswerWidget.qml
  Views/MyCourseClassQuiz/QuizStartDialog.qml
  Views/MyCourseClassQuiz/StartQuizPage.qml
  Views/MyCourseClassQuiz/QuizTimer.qml
  Views/MyCourseClassQuiz/QuestionSelector.qml
  Views/MyCourseClassQuiz/QuestionCard.qml
  Views/MyCourseClassQuiz/ContinueSkipSubmitBtn.qml
  Views/MyCourseClassQuiz/QuizHtml.qml
  Views/MyCourseClassQuiz/MyQuizResultSummary.qml
  Views/MyCourseClassQuiz/QuizResultScreen.qml
  Views/MyCourseClassQuiz/MyQuizDetailsPageView.qml
  Views/MyCourseClassQuiz/Avatar.qml
)

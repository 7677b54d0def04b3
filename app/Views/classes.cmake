# Live classes: the schedule's rules, the class details and joining a meeting.
target_sources(app PRIVATE
  Controller/ClassRules.cpp Controller/ClassRules.h
  Controller/ClassCalendar.cpp Controller/ClassCalendar.h
  Controller/MeetingReminders.cpp Controller/MeetingReminders.h
  Service/RemoteServicesClasses.cpp
)

qt_target_qml_sources(app QML_FILES
  Views/MyCourseClassQuiz/MyClassDetailsPage.qml
  Views/MyCourseClassQuiz/ScheduleWidget.qml
  Views/MyCourseClassQuiz/InstructorWidget.qml
  Views/MyCourseClassQuiz/JitsiMeetClass.qml
  Views/MyCourseClassQuiz/MeetingWebView.qml
  Views/MyCourseClassQuiz/ZoomLaunchMeeting.qml
  Views/MyCourseClassQuiz/BigBlueButtonTest.qml
  Views/MyCourseClassQuiz/JitsiMeeting.qml
)

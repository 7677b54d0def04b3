// A desktop notification ten minutes before each meeting of the student's own classes starts, once per
// meeting; activating it opens the class. The meetings come from the classes' details (asked for each class of
// the list when the list loads, and taken from a class page when it shows one); the clock is the schedule's
// (ClassController::now, which tests set).
#pragma once

#include "Controller/ClassCalendar.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

struct CourseMain;
typedef struct VelloraMessengerState* VelloraMessengerRef;

namespace ReminderRules {

inline constexpr qint64 kLeadMs = 10 * 60 * 1000;

struct Meeting {
  ClassCalendar::Event event;  // its id is the meeting's key
  qint64 classId = 0;
  QString classTitle;
};

// The class's id (0 when it has none that is a number).
qint64 classIdOf(const CourseMain& course);
// The meetings of a class whose start can be read.
std::vector<Meeting> meetingsOf(const CourseMain& course, const QTimeZone& zone);
// Those to remind of at `nowMs`: start − 10 min ≤ now < start (whole milliseconds), not reminded before.
std::vector<Meeting> due(const std::vector<Meeting>& meetings, qint64 nowMs, const QSet<QString>& reminded);
// The next moment after `nowMs` at which one of them falls due, or none.
std::optional<qint64> nextDue(const std::vector<Meeting>& meetings, qint64 nowMs, const QSet<QString>& reminded);

// The notification's tag ("class:<id>:<meeting key>") and the class it opens.
QString tagOf(const Meeting& m);
std::optional<qint64> classOfTag(const QString& tag);
// Its texts: the title (translated), and the meeting's topic, its class and its times in `zone`.
QString bodyOf(const Meeting& m, const QTimeZone& zone);

}  // namespace ReminderRules

class MeetingReminders : public QObject {
  Q_OBJECT
 public:
  static MeetingReminders* instance();
  // The app's channel on which the notification plug-in says a notification was activated.
  static void connectTo(VelloraMessengerRef messenger);

  // The classes the student owns: the others are dropped; the details of each are asked for again.
  void setOwned(std::vector<qint64> classIds);
  // A class's details as they arrived (a class page): its meetings replace those known, when it is owned.
  void classLoaded(const CourseMain& course);
  // Signed out: nothing to remind of.
  void clear();
  // Reminds of what is due now and sets the timer to the next one.
  void check();

  // Tests: where notifications go instead of the plug-in (title, body, tag); empty: the plug-in.
  void setSink(std::function<void(const QString&, const QString&, const QString&)> sink) { sink_ = std::move(sink); }
  const QSet<QString>& reminded() const { return reminded_; }

 private:
  explicit MeetingReminders(QObject* parent = nullptr);
  QCoro::Task<void> fetchDetails(std::vector<qint64> classIds, int pass);
  void notify(const ReminderRules::Meeting& m);
  std::vector<ReminderRules::Meeting> all() const;

  std::vector<qint64> owned_;
  std::map<qint64, std::vector<ReminderRules::Meeting>> byClass_;
  QSet<QString> reminded_;
  QTimer timer_;
  int pass_ = 0;
  bool unavailableSaid_ = false;
  std::function<void(const QString&, const QString&, const QString&)> sink_;
};

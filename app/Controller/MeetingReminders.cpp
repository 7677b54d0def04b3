/*
 * Turns the meetings of the student's classes into desktop reminders shown shortly before each one
 * starts. The pure rules in ReminderRules decide what is due, when to wake next and what the text
 * says; the object holds the state they work on. Setting the owned classes starts a fetch of their
 * details, each loaded class replaces its meetings, and both end in a check that notifies and
 * re-arms a single timer. A clicked notification comes back through the messenger with its tag,
 * from which the class to open is read.
 */
#include "MeetingReminders.h"

#include "ClassController.h"
#include "HomeController.h"
#include "Model/Course/CourseMain.h"
#include "Service/Navigation.h"
#include "Service/PlatformFiles.h"
#include "Service/RemoteServices.h"
#include "utils/Async.h"

#include "vellora/engine.h"

#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <iostream>

namespace ReminderRules {

// The id may come as a number or as text: 42 and "42" both give 42. Text that is no number, or
// another JSON type, gives 0, which classOfTag later refuses.
qint64 classIdOf(const CourseMain& course) {
  if (course.id.is_number_integer()) return course.id.get<qint64>();
  return course.id.is_string() ? QString::fromStdString(course.id.get<std::string>()).toLongLong() : 0;
}

std::vector<Meeting> meetingsOf(const CourseMain& course, const QTimeZone& zone) {
  std::vector<Meeting> out;
  const qint64 classId = classIdOf(course);
  // The key needs no server name: the reminders are this program's own.
  for (ClassCalendar::Event& e : ClassCalendar::classEvents(course, zone, QStringLiteral("vellora")))
    out.push_back(Meeting{std::move(e), classId, QString::fromStdString(course.title.value_or(""))});
  return out;
}

// The window is half open: with a lead of 600000 ms, a start at 1000000 is due from 400000 through
// 999999. A meeting already begun gets no late reminder.
std::vector<Meeting> due(const std::vector<Meeting>& meetings, qint64 nowMs, const QSet<QString>& reminded) {
  std::vector<Meeting> out;
  for (const Meeting& m : meetings)
    if (m.event.startMs - kLeadMs <= nowMs && nowMs < m.event.startMs && !reminded.contains(m.event.uid))
      out.push_back(m);
  return out;
}

// Takes only moments strictly after now, because one at or before now falls to due(). The two
// therefore never claim the same meeting, and the timer is not armed for one just handled.
std::optional<qint64> nextDue(const std::vector<Meeting>& meetings, qint64 nowMs, const QSet<QString>& reminded) {
  std::optional<qint64> next;
  for (const Meeting& m : meetings) {
    const qint64 at = m.event.startMs - kLeadMs;
    if (at > nowMs && !reminded.contains(m.event.uid) && (!next || at < *next)) next = at;
  }
  return next;
}

QString tagOf(const Meeting& m) { return QStringLiteral("class:%1:%2").arg(m.classId).arg(m.event.uid); }

// Reads back what tagOf wrote: "class:42:abc" gives 42. More than three parts are accepted, since
// the uid at the end may itself contain colons.
std::optional<qint64> classOfTag(const QString& tag) {
  const QStringList parts = tag.split(QLatin1Char(':'));
  if (parts.size() < 3 || parts[0] != QLatin1String("class")) return std::nullopt;
  bool ok = false;
  const qint64 id = parts[1].toLongLong(&ok);
  if (!ok || id <= 0) return std::nullopt;
  return id;
}

QString bodyOf(const Meeting& m, const QTimeZone& zone) {
  const ClassRules::RowTexts texts =
      ClassRules::rowTexts(ClassRules::Span{m.event.startMs, m.event.endMs}, std::nullopt, false, zone);
  QStringList lines{m.event.summary};
  // A class title equal to the meeting's summary would only repeat the line above it.
  if (!m.classTitle.isEmpty() && m.classTitle != m.event.summary) lines << m.classTitle;
  lines << texts.date + QStringLiteral(" · ") + texts.times;
  return lines.join(QLatin1Char('\n'));
}

}  // namespace ReminderRules

MeetingReminders::MeetingReminders(QObject* parent) : QObject(parent) {
  // Single shot, because check() works out a new delay each time it runs.
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &MeetingReminders::check);
}

MeetingReminders* MeetingReminders::instance() {
  static auto* self = new MeetingReminders;
  return self;
}

void MeetingReminders::connectTo(VelloraMessengerRef messenger) {
  VelloraMessengerSetMethodHandler(
      messenger, "vellora/notification-events",
      [](const char* method, const char* arguments, VelloraReplyRef reply, void*) {
        if (qstrcmp(method, "activated") != 0) {
          VelloraReplyNotImplemented(reply);
          return;
        }
        VelloraReplySuccess(reply, "null");
        // With exceptions turned off, malformed JSON yields a discarded value, which is not an
        // object; the tag then stays empty and nothing opens.
        const auto args = nlohmann::json::parse(arguments ? arguments : "{}", nullptr, false);
        const QString tag = args.is_object() ? QString::fromStdString(args.value("tag", "")) : QString();
        const std::optional<qint64> classId = ReminderRules::classOfTag(tag);
        // Only a class the student still owns opens.
        const auto& owned = instance()->owned_;
        if (!classId || std::find(owned.begin(), owned.end(), *classId) == owned.end()) return;
        Navigation::instance()->raiseWindow();
        ClassController::obtain()->openClass(static_cast<int>(*classId));
      },
      nullptr);
}

void MeetingReminders::setOwned(std::vector<qint64> classIds) {
  owned_ = classIds;
  for (auto it = byClass_.begin(); it != byClass_.end();)
    it = std::find(owned_.begin(), owned_.end(), it->first) == owned_.end() ? byClass_.erase(it) : std::next(it);
  // Raising pass_ here makes a fetch still running for the former list stop when it resumes. The
  // ids are moved only now, after owned_ took its copy.
  runLogged(fetchDetails(std::move(classIds), ++pass_));
  check();
}

QCoro::Task<void> MeetingReminders::fetchDetails(std::vector<qint64> classIds, int pass) {
  QPointer<MeetingReminders> self(this);
  for (const qint64 id : classIds) {
    std::optional<CourseMain> course;
    // A class that fails to load is logged and passed over, so the rest are still fetched and its
    // earlier meetings stay.
    try {
      course = co_await RemoteServices::getClassDetails(static_cast<int>(id));
    } catch (const std::exception& e) {
      std::cerr << "reminders: class " << id << ": " << e.what() << "\n";
    }
    // A newer pass (the list again, or signed out) replaces this one.
    if (!self || pass != pass_) co_return;
    if (course) classLoaded(*course);
  }
}

void MeetingReminders::classLoaded(const CourseMain& course) {
  const qint64 id = ReminderRules::classIdOf(course);
  if (std::find(owned_.begin(), owned_.end(), id) == owned_.end()) return;
  byClass_[id] = ReminderRules::meetingsOf(course, ClassController::zone());
  check();
}

// Raising pass_ keeps a fetch in flight from refilling the lists. reminded_ is left alone, so a
// meeting already announced is not announced again after the next sign-in.
void MeetingReminders::clear() {
  ++pass_;
  owned_.clear();
  byClass_.clear();
  timer_.stop();
}

std::vector<ReminderRules::Meeting> MeetingReminders::all() const {
  std::vector<ReminderRules::Meeting> out;
  for (const auto& [id, meetings] : byClass_) out.insert(out.end(), meetings.begin(), meetings.end());
  return out;
}

void MeetingReminders::check() {
  const qint64 now = ClassController::now();
  const std::vector<ReminderRules::Meeting> meetings = all();
  for (const ReminderRules::Meeting& m : ReminderRules::due(meetings, now, reminded_)) {
    // Marked before notifying and before nextDue() reads the set, so each uid is announced once,
    // even if showing it fails.
    reminded_.insert(m.event.uid);
    notify(m);
  }
  // Woken at the next one (at least once an hour: a clock that jumps, a machine that slept).
  const std::optional<qint64> next = ReminderRules::nextDue(meetings, now, reminded_);
  // A meeting due in three hours sets a one-hour wait; that check finds nothing due and arms the
  // timer again. The cap also keeps the delay within int.
  if (next)
    timer_.start(static_cast<int>(std::clamp<qint64>(*next - now, 0, 60 * 60 * 1000)));
  else
    timer_.stop();
}

void MeetingReminders::notify(const ReminderRules::Meeting& m) {
  const QString title = HomeController::translate("Live class starting soon");
  const QString body = ReminderRules::bodyOf(m, ClassController::zone());
  const QString tag = ReminderRules::tagOf(m);
  // A sink, when set, receives the reminder in place of the platform channel.
  if (sink_) {
    sink_(title, body, tag);
    return;
  }
  nlohmann::json args = nlohmann::json::object();
  args["tag"] = tag.toStdString();
  args["title"] = title.toStdString();
  args["body"] = body.toStdString();
  args["action"] = HomeController::translate("Open class").toStdString();
  QPointer<MeetingReminders> self(this);
  // The values go in as parameters, not captures: parameters live in the coroutine's frame, while
  // captures would die with the temporary lambda at the first suspension.
  runLogged([](QPointer<MeetingReminders> self, nlohmann::json args) -> QCoro::Task<void> {
    const PlatformChannel::Answer a = co_await PlatformChannel::call("vellora/notifications", "show", std::move(args));
    // Without a notification server there is no reminder; said once.
    if (self && !a.ok && !self->unavailableSaid_) {
      self->unavailableSaid_ = true;
      std::cerr << "reminders: no notification shown: " << (a.implemented ? a.result + " " + a.message : "not implemented")
                << "\n";
    }
  }(self, std::move(args)));
}

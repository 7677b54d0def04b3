/*
 * Turns a class's live meetings into iCalendar text that a calendar program can import.
 * classEvents picks the meeting list that matches the class's host and makes one Event from each
 * meeting whose times can be read; calendar then writes those events out as text. Each output line
 * passes through addLine, which folds it and ends it with CRLF, while free text goes through
 * escapeText before that. The functions share no state: time zone, domain and time stamp come from
 * the caller.
 */
#include "ClassCalendar.h"

#include "Controller/DownloadRules.h"
#include "Model/Course/CourseMain.h"
#include "utils/ValueKinds.h"

#include <QDateTime>
#include <QUrl>

namespace ClassCalendar {

namespace {

constexpr int kLineOctets = 75;

QString text(const std::optional<std::string>& v) { return QString::fromStdString(v.value_or("")); }
// A JSON null becomes an empty string, so the emptiness checks further on treat it as missing.
QString text(const nlohmann::json& v) {
  return v.is_null() ? QString() : QString::fromStdString(vk::textForm(v));
}

// The part of an id that names one meeting: its record id, else its meeting number, else its start.
QString meetingKey(const QString& recordId, const QString& meetingId, qint64 startMs) {
  // The prefixes keep the fallbacks apart: record id 7 gives "7", meeting number 7 gives "m7".
  // Only the last fallback depends on the time, so such a meeting gets a new id when its start
  // moves.
  if (!recordId.isEmpty()) return recordId;
  if (!meetingId.isEmpty()) return QStringLiteral("m") + meetingId;
  return QStringLiteral("at") + QString::number(startMs);
}

// Only what may stand in an id's part: letters, digits and "-._"; anything else percent-encoded.
QString idPart(const QString& part) { return QString::fromLatin1(QUrl::toPercentEncoding(part, "-._")); }

// The CRLF is added after folding and so does not count towards the 75 octets.
void addLine(QByteArray& out, const QByteArray& line) {
  out += foldLine(line);
  out += "\r\n";
}

}  // namespace

QString escapeText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    switch (c.unicode()) {
      case '\\': out += QLatin1String("\\\\"); break;
      case ';': out += QLatin1String("\\;"); break;
      case ',': out += QLatin1String("\\,"); break;
      case '\r':
        // A CRLF pair is one line break: skipping its second half avoids writing "\n" twice.
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        out += QLatin1String("\\n");
        break;
      case '\n': out += QLatin1String("\\n"); break;
      case '\t': out += c; break;
      default:
        // Other control characters are dropped; this break leaves the switch, not the loop.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) break;
        out += c;
    }
  }
  return out;
}

// Works on UTF-8 bytes, since the limit counts octets, not characters. 160 ASCII octets become
// pieces of 75, 74 and 11; a line of exactly 75 stays whole.
QByteArray foldLine(const QByteArray& line) {
  QByteArray out;
  qsizetype at = 0;
  int room = kLineOctets;  // the first line's octets; the next ones start with the blank
  while (line.size() - at > room) {
    qsizetype cut = at + room;
    // Back to the start of the UTF-8 sequence the cut would fall into.
    while (cut > at && (static_cast<unsigned char>(line.at(cut)) & 0xC0) == 0x80) --cut;
    // Without this, a run of continuation bytes would leave `at` unmoved and the loop would never
    // end.
    if (cut == at) cut = at + room;  // not UTF-8: no sequence to keep whole
    out += line.mid(at, cut - at);
    out += "\r\n ";
    at = cut;
    room = kLineOctets - 1;
  }
  out += line.mid(at);
  return out;
}

// Whole seconds in UTC, so no time zone block is needed: 0 gives 19700101T000000Z.
QByteArray utcStamp(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

std::vector<Event> classEvents(const CourseMain& course, const QTimeZone& zone, const QString& domain) {
  std::vector<Event> out;
  if (!course.classData) return out;
  const ClassData& c = *course.classData;
  const QString classTitle = text(course.title);
  const QString classId = idPart(text(course.id));
  auto add = [&](const std::optional<ClassRules::Span>& span, const char* provider, const QString& recordId,
                 const QString& meetingId, const QString& topic, const QString& description) {
    if (!span) return;  // times that cannot be read: no event
    Event e;
    // For example class-12-zoom-7@vellora for class 12, record id 7 and an empty domain.
    e.uid = QStringLiteral("class-%1-%2-%3@%4")
                .arg(classId, QLatin1String(provider), idPart(meetingKey(recordId, meetingId, span->startMs)),
                     domain.isEmpty() ? QStringLiteral("vellora") : domain);
    e.startMs = span->startMs;
    e.endMs = span->endMs;
    // Trimming only tests for a blank topic; a real one is kept as it is.
    e.summary = topic.trimmed().isEmpty() ? classTitle : topic;
    e.description = description;
    out.push_back(std::move(e));
  };
  switch (ClassRules::providerOf(c.host)) {
    case ClassRules::Provider::Zoom:
      if (c.zoomMeetings)
        for (const ZoomMeeting& m : *c.zoomMeetings)
          add(ClassRules::zoomSpan(m, zone), "zoom", text(m.id), text(m.meetingId), text(m.topic), text(m.description));
      break;
    case ClassRules::Provider::Bbb:
      if (c.bbbMeetings)
        for (const BbbMeeting& m : *c.bbbMeetings)
          add(ClassRules::bbbSpan(m), "bbb", text(m.id), text(m.meetingId), text(m.topic),
              m.description.is_string() ? text(m.description) : QString());
      break;
    case ClassRules::Provider::Jitsi:
      if (c.jitsiMeetings)
        for (const JitsiMeeting& m : *c.jitsiMeetings)
          add(ClassRules::jitsiSpan(m), "jitsi", m.id ? QString::number(*m.id) : QString(), text(m.meetingId),
              text(m.topic), text(m.description));
      break;
    case ClassRules::Provider::None:
      break;
  }
  return out;
}

QByteArray calendar(const QString& name, const std::vector<Event>& events, qint64 stampMs) {
  QByteArray out;
  addLine(out, "BEGIN:VCALENDAR");
  addLine(out, "VERSION:2.0");
  addLine(out, "PRODID:-//Vellora//Live classes//EN");
  addLine(out, "CALSCALE:GREGORIAN");
  addLine(out, "METHOD:PUBLISH");
  if (!name.isEmpty()) addLine(out, "X-WR-CALNAME:" + escapeText(name).toUtf8());
  // One stamp for the whole calendar, shared by its events.
  const QByteArray stamp = utcStamp(stampMs);
  for (const Event& e : events) {
    addLine(out, "BEGIN:VEVENT");
    addLine(out, "UID:" + escapeText(e.uid).toUtf8());
    addLine(out, "DTSTAMP:" + stamp);
    addLine(out, "DTSTART:" + utcStamp(e.startMs));
    // An end must come after the start; without one the event ends as it starts.
    if (e.endMs > e.startMs) addLine(out, "DTEND:" + utcStamp(e.endMs));
    addLine(out, "SUMMARY:" + escapeText(e.summary).toUtf8());
    if (!e.description.isEmpty()) addLine(out, "DESCRIPTION:" + escapeText(e.description).toUtf8());
    addLine(out, "END:VEVENT");
  }
  addLine(out, "END:VCALENDAR");
  return out;
}

QString fileName(const QString& title) {
  const QString base = title.trimmed().isEmpty() ? QStringLiteral("class") : title.trimmed();
  // The extension is added first, so safeFileName sees the complete name; a blank title gives it
  // "class.ics".
  return DownloadRules::safeFileName(base + QStringLiteral(".ics"));
}

}  // namespace ClassCalendar

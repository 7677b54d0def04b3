// A class's schedule as an iCalendar file (RFC 5545) that a calendar program imports: one event per meeting
// whose times can be read, at its UTC instants, with an id that stays the same on every export of the same
// meeting (so a second import updates the events instead of adding them again). No join address or pass code
// goes into the file.
#pragma once

#include "Controller/ClassRules.h"

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <vector>

struct CourseMain;

namespace ClassCalendar {

struct Event {
  QString uid;
  qint64 startMs = 0;
  qint64 endMs = 0;  // not after the start: the event has no end of its own (it ends as it starts)
  QString summary;
  QString description;
};

// A TEXT value: backslash, semicolon and comma escaped, every line break as "\n", other control
// characters dropped.
QString escapeText(const QString& text);
// One content line (UTF-8, without its end) as lines of at most 75 octets joined by CRLF + a blank, never
// cut inside a UTF-8 sequence.
QByteArray foldLine(const QByteArray& line);
// 20240307T100000Z
QByteArray utcStamp(qint64 ms);

// The meetings of a class whose times can be read, in the schedule's order. The ids are made of the class,
// the provider, the meeting's own id (else its meeting number, else its start) and `domain` (the server).
std::vector<Event> classEvents(const CourseMain& course, const QTimeZone& zone, const QString& domain);
// The whole file: CRLF line ends, folded lines; `stampMs` is the moment it is written (DTSTAMP).
QByteArray calendar(const QString& name, const std::vector<Event>& events, qint64 stampMs);
// The file name offered in the save dialog: the class title as one safe name, ".ics".
QString fileName(const QString& title);

}  // namespace ClassCalendar

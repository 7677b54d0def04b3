// The rules of a class schedule and of joining its meetings: each meeting's two instants, its state at a
// given moment, the row's texts, the join addresses, and what a meeting page may do.
#pragma once

#include "Model/Class/ClassData.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>

#include <optional>

namespace ClassRules {

enum class Provider { None, Zoom, Bbb, Jitsi };
// The class's provider by its host text (exact: "zoom" is none of ours).
Provider providerOf(const std::optional<std::string>& host);

// A meeting's start and end in milliseconds since 1970-01-01 UTC; absent when its times cannot be read.
struct Span {
  qint64 startMs = 0;
  qint64 endMs = 0;
};

// A wall time (fields as if UTC, in seconds) in a zone: in a gap of the clocks moved on by the gap; in a
// repeated hour the first of the two.
qint64 wallToUtcSeconds(qint64 wallSeconds, const QTimeZone& zone);

// Zoom: `start_time`/`end_time`; with a zone as given, without one the zone's wall time.
std::optional<Span> zoomSpan(const ZoomMeeting& m, const QTimeZone& zone);
// BigBlueButton: `datetime` seconds plus `duration` minutes (both whole numbers, else no span).
std::optional<Span> bbbSpan(const BbbMeeting& m);
// Jitsi: `datetime` seconds plus `duration` minutes (none counts as 0).
std::optional<Span> jitsiSpan(const JitsiMeeting& m);

enum class State { Live, Upcoming, Over, Unreadable };
// Live when start < now < end (whole milliseconds); upcoming before the start; over otherwise.
State stateAt(const std::optional<Span>& span, qint64 nowMs);
bool joinable(const std::optional<Span>& span, qint64 nowMs);
// "live", "upcoming", "over", "unreadable" (the screens' names of a state).
QString stateName(State s);

// A row's background (green, blue or red at 20 %; grey when unreadable) and icon (a play, pause or stop circle).
QColor rowColor(State s);
QString rowIcon(State s);

// The length in minutes as the row shows it: Zoom `meeting_duration` text, BigBlueButton `duration`,
// Jitsi `duration` (none = 0). Absent when not a whole number.
std::optional<qint64> zoomMinutes(const ZoomMeeting& m);
std::optional<qint64> bbbMinutes(const BbbMeeting& m);
qint64 jitsiMinutes(const JitsiMeeting& m);

// A schedule row's texts.
struct RowTexts {
  QString date;      // "Mar 7, 2024", empty when unreadable
  QString times;     // "10:00 صباحًا - 11:00 صباحًا", empty when unreadable
  QString duration;  // "01:30" or "01:30 Hr(s)", empty when the length is not a whole number
};
RowTexts rowTexts(const std::optional<Span>& span, std::optional<qint64> minutes, bool hours, const QTimeZone& zone);

// The next moment after now at which a row's state changes (a start or an end), or none.
std::optional<qint64> nextChange(const std::vector<std::optional<Span>>& spans, qint64 nowMs);

// ---- joining ----------------------------------------------------------------------------------------------

// A text or "null" (a missing value is written as the four letters).
QString orNull(const std::optional<std::string>& v);
// zoomus://<host>/join?confno=<id>&pwd=<password>, values percent-encoded.
QString zoomAppLink(const QString& host, const QString& meetingId, const QString& password);
// <web host>/wc/<id>/join?pwd=<password>, values percent-encoded; empty when the host is not http(s).
QString zoomWebLink(const QString& webHost, const QString& meetingId, const QString& password);
// The BigBlueButton start request's path: /get-bbb-start-url/<meeting>/<name>, each a single encoded segment.
QString bbbStartPath(const QString& meetingId, const QString& userName);
// A meeting address the app may show: http or https with a host.
bool isWebAddress(const QString& address);

// The Jitsi meeting's options: the room, subject, the student's name and e-mail, and the three switches.
struct JitsiOptions {
  QString room;
  QString subject;
  QString displayName;
  QString email;
  bool audioOnly = true;
  bool audioMuted = true;
  bool videoMuted = true;
};
// The room on the Jitsi server with the options in the address's fragment, as Jitsi Meet reads them
// (config.* and userInfo.* overrides, values as JSON); the welcome and pre-join pages off. Empty for an
// empty room or a server that is not http(s).
QString jitsiLink(const QString& server, const JitsiOptions& options);
// The options as the diagnostic log shows them.
QString jitsiOptionsLine(const JitsiOptions& options);

// The page that holds a Jitsi meeting, standing at the server's root: the server's external API script
// (external_api.js) joins the room with the options in a frame, and the page reports the meeting's events
// as console lines: kJitsiEventMark + {"event": "will join" | "joined" | "terminated" | "close",
// "message": {…}}. Empty when jitsiLink is.
inline const QString kJitsiEventMark = QStringLiteral("vellora-jitsi-event:");
QString jitsiMeetingPage(const QString& server, const JitsiOptions& options);
// The address the meeting page stands at: the server's root ("https://meet.example/").
QString jitsiPageAddress(const QString& server);
// A console line of the meeting page read as one of its events; nothing for any other line.
struct JitsiEvent {
  QString event;    // "will join", "joined", "terminated" or "close" (the meeting's page asks to be closed)
  QString message;  // the event's data as compact JSON
};
std::optional<JitsiEvent> jitsiEventOf(const QString& consoleLine);
// The diagnostic log's lines for an event of the meeting in `room`: the page's own listener's, then the
// join's ("<room> joined with message: …"). None for "close".
QStringList jitsiEventLines(const QString& room, const JitsiEvent& event);

// A meeting page's decisions.
enum class Navigation { Proceed, HandToSystem, Cancel };
// Inside the page: http(s) (and about:blank). The Zoom client's scheme goes to the system; anything else
// is cancelled.
Navigation navigationFor(const QUrl& target);
// Camera and microphone are granted to the meeting's own origin only; everything else is denied.
enum class Feature { Camera, Microphone, CameraAndMicrophone, Location, Other };
bool grants(const QUrl& meetingAddress, const QUrl& requestingOrigin, Feature feature);

}  // namespace ClassRules

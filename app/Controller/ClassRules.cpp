/*
 * Turns a class's meetings into time spans, row texts and join addresses, and decides what a
 * meeting page may load or use. A meeting first becomes an optional span in UTC milliseconds, and
 * the state, icon, colour, texts and next timer moment follow from it; an empty span stands for
 * unreadable times throughout. The clock and zone come in as arguments, so the results depend on
 * the inputs alone. On the Jitsi side, the page built here writes marked console lines, and the
 * parser further down reads them back, so both must agree on the mark and the event names.
 */
#include "ClassRules.h"

#include "Service/Http.h"
#include "utils/CustomDate.h"

#include <algorithm>

namespace ClassRules {

Provider providerOf(const std::optional<std::string>& host) {
  if (!host) return Provider::None;
  if (*host == "Zoom") return Provider::Zoom;
  if (*host == "BBB") return Provider::Bbb;
  if (*host == "Jitsi") return Provider::Jitsi;
  return Provider::None;
}

// An offset can be looked up by UTC instant but not by wall time, so this tries the offsets in
// force around the date and keeps a candidate that converts back to the same wall time. Without a
// valid zone the wall time is taken as UTC.
qint64 wallToUtcSeconds(qint64 wallSeconds, const QTimeZone& zone) {
  if (!zone.isValid()) return wallSeconds;
  auto offsetAt = [&](qint64 utc) { return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utc, Qt::UTC)); };
  // The zone's offsets a day either side: around a change of the clocks they differ.
  const int before = offsetAt(wallSeconds - 86400);
  const int after = offsetAt(wallSeconds + 86400);
  std::optional<qint64> first;
  for (const int offset : {before, after}) {
    const qint64 candidate = wallSeconds - offset;
    // Both candidates hold in a repeated hour, and the smaller is the earlier instant. When clocks
    // go from +2 to +1 at 01:00 UTC, wall 02:30 matches 00:30 and 01:30 UTC, and 00:30 is kept.
    if (candidate + offsetAt(candidate) == wallSeconds && (!first || candidate < *first)) first = candidate;
  }
  // No candidate survives in a gap. When clocks go from +1 to +2 at 01:00 UTC, wall 02:30 does not
  // exist; taking off the earlier +1 gives 01:30 UTC, which the zone shows as 03:30.
  if (first) return *first;
  // In a gap: the wall time read with the offset before the gap, i.e. moved on by the gap's length.
  return wallSeconds - before;
}

namespace {

std::optional<qint64> instantMs(const std::optional<vk::DateTime>& t, const QTimeZone& zone) {
  if (!t) return std::nullopt;
  const qint64 wall = t->wallSecondsSinceEpoch();
  // Fields marked as UTC are already an instant; converting them through the zone as well would
  // shift them twice.
  const qint64 seconds = t->utc ? wall : wallToUtcSeconds(wall, zone);
  return seconds * 1000 + t->microsecond / 1000;
}

// A whole number of seconds or minutes from a JSON value: an integer, or a text that is one.
std::optional<qint64> wholeNumber(const nlohmann::json& v) {
  // A number written with a fraction, even 90.0, is not an integer to the JSON library and gives
  // no value, as do null and booleans.
  if (v.is_number_integer()) return v.get<qint64>();
  if (v.is_string()) {
    if (auto n = vk::parseInteger(v.get_ref<const std::string&>())) return *n;
  }
  return std::nullopt;
}

std::optional<qint64> wholeText(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  if (auto n = vk::parseInteger(*text)) return *n;
  return std::nullopt;
}

// Both parts are needed. A start of 1000 seconds with 90 minutes gives 1000000 to 6400000 ms.
std::optional<Span> fromStart(std::optional<qint64> startSeconds, std::optional<qint64> minutes) {
  if (!startSeconds || !minutes) return std::nullopt;
  constexpr qint64 kLimit = qint64(1) << 40;  // far beyond any calendar, far from overflowing
  // The limits are checked before multiplying, so the products below fit in 64 bits. They also
  // turn away a present-day start written in milliseconds, about 1.7e12, since the limit is about
  // 1.1e12.
  if (*startSeconds < -kLimit || *startSeconds > kLimit || *minutes < 0 || *minutes > kLimit) return std::nullopt;
  return Span{*startSeconds * 1000, (*startSeconds + *minutes * 60) * 1000};
}

}  // namespace

std::optional<Span> zoomSpan(const ZoomMeeting& m, const QTimeZone& zone) {
  const auto start = instantMs(m.startTime, zone);
  const auto end = instantMs(m.endTime, zone);
  if (!start || !end) return std::nullopt;
  return Span{*start, *end};
}

std::optional<Span> bbbSpan(const BbbMeeting& m) { return fromStart(wholeText(m.datetime), bbbMinutes(m)); }

// A missing duration counts as 0 minutes, so start and end coincide and stateAt finds no moment at
// which the meeting is live.
std::optional<Span> jitsiSpan(const JitsiMeeting& m) { return fromStart(wholeText(m.datetime), jitsiMinutes(m)); }

// Both bounds are exclusive: for a span of 1000 to 5000, 999 is Upcoming, 1001 to 4999 are Live
// and 5000 is Over.
State stateAt(const std::optional<Span>& span, qint64 nowMs) {
  if (!span) return State::Unreadable;
  if (span->startMs < nowMs && nowMs < span->endMs) return State::Live;
  if (nowMs < span->startMs) return State::Upcoming;
  return State::Over;
}

// Goes through stateAt so that joining and the state shown on the row follow one rule; an
// unreadable span is not joinable.
bool joinable(const std::optional<Span>& span, qint64 nowMs) { return stateAt(span, nowMs) == State::Live; }

QString stateName(State s) {
  switch (s) {
    case State::Live: return QStringLiteral("live");
    case State::Upcoming: return QStringLiteral("upcoming");
    case State::Over: return QStringLiteral("over");
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added state.
    case State::Unreadable: break;
  }
  return QStringLiteral("unreadable");
}

QColor rowColor(State s) {
  QColor c;
  switch (s) {
    case State::Live: c = QColor(0xFF4CAF50); break;
    case State::Upcoming: c = QColor(0xFF2196F3); break;
    case State::Over: c = QColor(0xFFF44336); break;
    case State::Unreadable: c = QColor(0xFF9E9E9E); break;
  }
  // The opacity is set after the switch, so the colours above stay opaque and share one value.
  c.setAlphaF(0.2f);
  return c;
}

QString rowIcon(State s) {
  if (s == State::Live) return QStringLiteral("play");
  if (s == State::Upcoming) return QStringLiteral("pause");
  return QStringLiteral("stop");
}

std::optional<qint64> zoomMinutes(const ZoomMeeting& m) { return wholeText(m.meetingDuration); }
std::optional<qint64> bbbMinutes(const BbbMeeting& m) { return wholeNumber(m.duration); }
qint64 jitsiMinutes(const JitsiMeeting& m) { return m.duration.value_or(0); }

// The date and times depend on the span, the duration on the minutes, so either can be filled
// while the other stays empty. The date is that of the start, also when the meeting runs past
// midnight in the zone.
RowTexts rowTexts(const std::optional<Span>& span, std::optional<qint64> minutes, bool hours, const QTimeZone& zone) {
  RowTexts t;
  if (span) {
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(span->startMs, zone);
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(span->endMs, zone);
    t.date = CustomDate::formattedDate(start);
    // Each time is set apart from the other (U+2068 … U+2069), so that its Arabic day mark does not pull the
    // end before the start in a left-to-right line.
    auto isolated = [](const QDateTime& at) {
      return QChar(0x2068) + CustomDate::formattedHourOnly(std::optional<QDateTime>(at)) + QChar(0x2069);
    };
    t.times = isolated(start) + QStringLiteral(" - ") + isolated(end);
  }
  // The upper bound makes the narrowing to int lossless; a negative or larger length leaves the
  // text empty.
  if (minutes && *minutes >= 0 && *minutes <= 1000000) {
    t.duration = CustomDate::durationToString(static_cast<int>(*minutes));
    if (hours) t.duration += QStringLiteral(" Hr(s)");
  }
  return t;
}

// Finds the earliest boundary not yet passed. With spans 1000 to 5000 and 3000 to 9000 at 2000,
// the answer is 3000. A boundary equal to now still counts, because a start turns Live one
// millisecond later.
std::optional<qint64> nextChange(const std::vector<std::optional<Span>>& spans, qint64 nowMs) {
  std::optional<qint64> next;
  for (const auto& s : spans) {
    if (!s) continue;
    for (const qint64 at : {s->startMs, s->endMs})
      if (at >= nowMs && (!next || at < *next)) next = at;
  }
  return next;
}

// ---- joining ----------------------------------------------------------------------------------------------

QString orNull(const std::optional<std::string>& v) {
  // An empty text stays empty; the word is written just for a missing value.
  return v ? QString::fromStdString(*v) : QStringLiteral("null");
}

namespace {
QString encoded(const QString& v) { return Http::encode(v); }
}  // namespace

QString zoomAppLink(const QString& host, const QString& meetingId, const QString& password) {
  // The host goes in unencoded, unlike the two values. navigationFor recognises this scheme and
  // hands such links to the system.
  return QStringLiteral("zoomus://") + host + QStringLiteral("/join?confno=") + encoded(meetingId) +
         QStringLiteral("&pwd=") + encoded(password);
}

QString zoomWebLink(const QString& webHost, const QString& meetingId, const QString& password) {
  QString base = webHost;
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  // Checked after the slashes are gone: a bare scheme with its slashes shrinks to the scheme and a
  // colon, has no host, and is refused.
  if (!isWebAddress(base)) return {};
  return base + QStringLiteral("/wc/") + encoded(meetingId) + QStringLiteral("/join?pwd=") + encoded(password);
}

QString bbbStartPath(const QString& meetingId, const QString& userName) {
  return QStringLiteral("/get-bbb-start-url/") + encoded(meetingId) + QLatin1Char('/') + encoded(userName);
}

namespace {
// The order matters: the value is first quoted and escaped as JSON, then percent-encoded, so that
// decoding the fragment gives back a valid JSON string.
QString jsonText(const QString& v) { return encoded(QString::fromStdString(nlohmann::json(v.toStdString()).dump())); }
QString flag(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
}  // namespace

QString jitsiLink(const QString& server, const JitsiOptions& o) {
  QString base = server;
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  // Trimming serves this test alone; the room goes into the link with its spaces encoded.
  // jitsiMeetingPage relies on the same test.
  if (o.room.trimmed().isEmpty() || !isWebAddress(base)) return {};
  return base + QLatin1Char('/') + encoded(o.room) + QStringLiteral("#config.startAudioOnly=") + flag(o.audioOnly) +
         QStringLiteral("&config.startWithAudioMuted=") + flag(o.audioMuted) +
         QStringLiteral("&config.startWithVideoMuted=") + flag(o.videoMuted) +
         QStringLiteral("&config.prejoinPageEnabled=false&config.welcomePage.disabled=true") +
         QStringLiteral("&config.subject=") + jsonText(o.subject) + QStringLiteral("&userInfo.displayName=") +
         jsonText(o.displayName) + QStringLiteral("&userInfo.email=") + jsonText(o.email);
}

QString jitsiOptionsLine(const JitsiOptions& o) {
  // Passing all values to one arg call fills the places in a single pass, so a subject containing
  // %1 is not expanded again.
  return QStringLiteral("Jitsi options: room=%1, serverURL=, subject=%2, displayName=%3, email=%4, audioOnly=%5, "
                        "audioMuted=%6, videoMuted=%7, welcomepage.enabled=false")
      .arg(o.room, o.subject, o.displayName, o.email, flag(o.audioOnly), flag(o.audioMuted), flag(o.videoMuted));
}

namespace {
// JSON for a page's script: nothing in it can close the script element or start a comment.
QString scriptJson(const nlohmann::json& value) {
  QString text = QString::fromStdString(value.dump());
  // In JSON this character can occur just inside strings, where the escape means the same, so
  // replacing it across the whole text keeps the value intact.
  text.replace(QLatin1Char('<'), QStringLiteral("\\u003c"));
  text.replace(QChar(0x2028), QStringLiteral("\\u2028"));
  text.replace(QChar(0x2029), QStringLiteral("\\u2029"));
  return text;
}
QString htmlAttribute(QString text) {
  // The ampersand must go first, or those of the later replacements would be escaped again. The
  // result suits double-quoted attributes, as single quotes are left alone.
  text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
  text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
  text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
  return text;
}
QString trimmedServer(const QString& server) {
  QString base = server;
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base;
}
}  // namespace

QString jitsiPageAddress(const QString& server) { return trimmedServer(server) + QLatin1Char('/'); }

QString jitsiMeetingPage(const QString& server, const JitsiOptions& o) {
  // Past this point the server is known to have an http or https scheme and a host, which the
  // cutting of the domain below depends on.
  if (jitsiLink(server, o).isEmpty()) return {};
  const QString base = trimmedServer(server);
  // For https, the scheme's 5 characters plus 3 for the separator are cut, leaving the host with
  // any port and path.
  const QUrl url(base);
  // The external API names the server without its scheme, and takes http only when told so.
  const QString domain = base.mid(url.scheme().size() + 3);
  // The library makes an object of a braced list when each element is a pair starting with a
  // string. That is why the single welcomePage entry has double braces; with one pair it would
  // become an array.
  const nlohmann::json join{
      {"domain", domain.toStdString()},
      {"options",
       {{"roomName", o.room.toStdString()},
        {"width", "100%"},
        {"height", "100%"},
        {"noSSL", url.scheme().toLower() == QLatin1String("http")},
        {"configOverwrite",
         {{"startAudioOnly", o.audioOnly},
          {"startWithAudioMuted", o.audioMuted},
          {"startWithVideoMuted", o.videoMuted},
          {"prejoinPageEnabled", false},
          {"welcomePage", {{"disabled", true}}},
          {"subject", o.subject.toStdString()}}},
        {"userInfo", {{"displayName", o.displayName.toStdString()}, {"email", o.email.toStdString()}}}}}};
  // The server's script runs before the inline one, so a failed load shows as a missing
  // constructor and is reported as terminated instead of leaving a silent blank page. The mark
  // stands in a single-quoted script string and must hold no quote or backslash. A percent sign
  // followed by a digit in this text would be taken as a place for arg.
  return QStringLiteral(
             "<!doctype html><html><head><meta charset=\"utf-8\"><title>Jitsi Meet</title>"
             "<style>html,body,#meeting{margin:0;width:100%;height:100%;overflow:hidden;background:#1e1e1e}</style>"
             "</head><body><div id=\"meeting\"></div>"
             "<script src=\"%1/external_api.js\"></script><script>\n"
             "const join = %2;\n"
             "function tell(event, message) {\n"
             "  console.info('%3' + JSON.stringify({event: event, message: message || {}}));\n"
             "}\n"
             "tell('will join', {roomName: join.options.roomName});\n"
             "if (typeof JitsiMeetExternalAPI !== 'function') {\n"
             "  tell('terminated', {roomName: join.options.roomName, error: 'the Jitsi server gave no meeting interface'});\n"
             "} else {\n"
             "  join.options.parentNode = document.getElementById('meeting');\n"
             "  const api = new JitsiMeetExternalAPI(join.domain, join.options);\n"
             "  api.addListener('videoConferenceJoined', e => tell('joined', e));\n"
             "  api.addListener('videoConferenceLeft', e => tell('terminated', e));\n"
             "  api.addListener('readyToClose', () => tell('close'));\n"
             "}\n"
             "</script></body></html>")
      .arg(htmlAttribute(base), scriptJson(join), kJitsiEventMark);
}

std::optional<JitsiEvent> jitsiEventOf(const QString& line) {
  if (!line.startsWith(kJitsiEventMark)) return std::nullopt;
  // Parsing without exceptions turns malformed text into a discarded value, which fails the object
  // test below.
  const nlohmann::json e = nlohmann::json::parse(line.mid(kJitsiEventMark.size()).toStdString(), nullptr, false);
  if (!e.is_object() || !e.contains("event") || !e["event"].is_string()) return std::nullopt;
  // These names must match those the page's script passes to tell; a new event has to be added in
  // both places.
  static const QStringList kEvents{QStringLiteral("will join"), QStringLiteral("joined"),
                                   QStringLiteral("terminated"), QStringLiteral("close")};
  const QString event = QString::fromStdString(e["event"].get<std::string>());
  if (!kEvents.contains(event)) return std::nullopt;
  const nlohmann::json message = e.value("message", nlohmann::json::object());
  return JitsiEvent{event, QString::fromStdString(message.dump())};
}

QStringList jitsiEventLines(const QString& room, const JitsiEvent& e) {
  if (e.event == QLatin1String("close")) return {};
  // For room r, event joined and message {}, the lines are "joined with message: {}" and "r joined
  // with message: {}".
  return {e.event + QStringLiteral(" with message: ") + e.message,
          room + QLatin1Char(' ') + e.event + QStringLiteral(" with message: ") + e.message};
}

bool isWebAddress(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // The host is required because an address made of just a scheme can still count as valid.
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

Navigation navigationFor(const QUrl& target) {
  const QString scheme = target.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return Navigation::Proceed;
  // The whole address is compared, so other about: pages fall through to Cancel, as does an
  // address without a scheme.
  if (target.toString() == QLatin1String("about:blank")) return Navigation::Proceed;
  if (scheme == QLatin1String("zoomus") || scheme == QLatin1String("zoommtg")) return Navigation::HandToSystem;
  return Navigation::Cancel;
}

bool grants(const QUrl& meetingAddress, const QUrl& requestingOrigin, Feature feature) {
  if (feature != Feature::Camera && feature != Feature::Microphone && feature != Feature::CameraAndMicrophone)
    return false;
  // An empty meeting address fails here, so nothing is granted while no meeting is set. The
  // requesting origin needs no such test, since it must match this checked address.
  if (!isWebAddress(meetingAddress.toString(QUrl::FullyEncoded))) return false;
  // Default ports are filled in so that an https origin with port 443 written out equals one
  // without a port, while 8443 differs.
  auto port = [](const QUrl& u) { return u.port(u.scheme().toLower() == QLatin1String("https") ? 443 : 80); };
  return meetingAddress.scheme().toLower() == requestingOrigin.scheme().toLower() &&
         meetingAddress.host().toLower() == requestingOrigin.host().toLower() &&
         port(meetingAddress) == port(requestingOrigin);
}

}  // namespace ClassRules

// The schedule's rules: meeting instants in several zones (both changes of the clocks), the live rule to
// the millisecond, the row texts, the join addresses and the meeting page's decisions; and the schedule as a
// calendar file (escaping, lines folded at 75 octets without cutting a character, UTC times, stable ids).
// The clock is always an argument: no case reads the wall clock.
#include "Controller/ClassCalendar.h"
#include "Controller/ClassRules.h"
#include "Controller/MeetingReminders.h"
#include "Model/Course/CourseMain.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using namespace ClassRules;

namespace {

// Reads a time without a zone as UTC. fromString takes it as local time, and setTimeZone then
// keeps the clock reading and changes only the zone, so "1970-01-01T00:00:01" gives 1000 on a
// machine in any zone.
qint64 utcMs(const char* iso) {
  QDateTime t = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
  t.setTimeZone(QTimeZone::utc());
  return t.toMSecsSinceEpoch();
}

// The length is a text of its own and is not worked out from the two times, so a case can make
// them disagree or leave the length out.
ZoomMeeting zoom(const char* start, const char* end, std::optional<std::string> minutes = "60") {
  ZoomMeeting m;
  m.startTime = vk::DateTime::parse(start);
  m.endTime = vk::DateTime::parse(end);
  m.meetingDuration = std::move(minutes);
  return m;
}

// The start is a text holding seconds since 1970. The length is a JSON value, so that cases can
// pass a number, a text, a fraction or null.
BbbMeeting bbb(std::string datetime, nlohmann::json duration) {
  BbbMeeting m;
  m.datetime = std::move(datetime);
  m.duration = std::move(duration);
  return m;
}

JitsiMeeting jitsi(std::string datetime, std::optional<std::int64_t> duration) {
  JitsiMeeting m;
  m.datetime = std::move(datetime);
  m.duration = duration;
  return m;
}

// Both ends are excluded from Live. At exactly 10:00:00.000 the meeting is already Over, not
// Upcoming, and it turns Live one millisecond later; at exactly 11:00:00.000 it is Over again. A
// caller must not take Over to mean that the end has passed.
TEST(ClassRules, LiveStrictlyBetweenStartAndEndToTheMillisecond) {
  const auto span = zoomSpan(zoom("2024-03-07T10:00:00Z", "2024-03-07T11:00:00Z"), QTimeZone::utc());
  ASSERT_TRUE(span);
  const struct {
    const char* now;
    State state;
  } cases[] = {
      {"2024-03-07T09:59:59.999", State::Upcoming}, {"2024-03-07T10:00:00.000", State::Over},
      {"2024-03-07T10:00:00.001", State::Live},     {"2024-03-07T10:30:00.000", State::Live},
      {"2024-03-07T10:59:59.999", State::Live},     {"2024-03-07T11:00:00.000", State::Over},
      {"2024-03-07T11:00:00.001", State::Over},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stateAt(span, utcMs(c.now)), c.state) << c.now;
    // Joinable must agree with Live in every row, so the join button and the state cannot drift
    // apart.
    EXPECT_EQ(joinable(span, utcMs(c.now)), c.state == State::Live) << c.now;
  }
  // Without a span the answer is a state of its own, at a time when the readable meeting above
  // would be Live.
  EXPECT_EQ(stateAt(std::nullopt, utcMs("2024-03-07T10:30:00")), State::Unreadable);
  EXPECT_FALSE(joinable(std::nullopt, utcMs("2024-03-07T10:30:00")));
}

TEST(ClassRules, BigBlueButtonAndJitsiFromSecondsAndLength) {
  // The meetings carry whole seconds while spans hold milliseconds, hence the division here and
  // the factors of 1000 below.
  const qint64 start = utcMs("2024-03-07T10:00:00") / 1000;
  const auto b = bbbSpan(bbb(std::to_string(start), 90));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->startMs, start * 1000);
  // The length is in minutes: 90 * 60 = 5400 seconds after the start. Minute 89 is still Live, and
  // minute 90, the end itself, is Over.
  EXPECT_EQ(b->endMs, (start + 90 * 60) * 1000);
  EXPECT_EQ(stateAt(b, (start + 89 * 60) * 1000), State::Live);
  EXPECT_EQ(stateAt(b, (start + 90 * 60) * 1000), State::Over);
  EXPECT_EQ(bbbSpan(bbb(std::to_string(start), "45"))->endMs, (start + 45 * 60) * 1000);  // a text length

  // Unreadable starts or lengths: no span, so never joinable and drawn without times.
  for (const auto& m : {bbb("tomorrow", 90), bbb("", 90), bbb("1.5e9", 90), bbb(std::to_string(start), 1.5),
                        bbb(std::to_string(start), "ninety"), bbb(std::to_string(start), nullptr),
                        bbb("99999999999999999999", 90)})
    EXPECT_FALSE(bbbSpan(m)) << *m.datetime << " " << m.duration.dump();

  // Jitsi without a length starts and ends at once: never live.
  const auto open = jitsiSpan(jitsi(std::to_string(start), std::nullopt));
  ASSERT_TRUE(open);
  EXPECT_EQ(open->startMs, open->endMs);
  // One millisecond before, at and after the start. With start and end equal, no instant lies
  // strictly between them, so none of the three can be joined.
  for (const qint64 at : {start * 1000 - 1, start * 1000, start * 1000 + 1})
    EXPECT_FALSE(joinable(open, at));
  // With a length of 30 minutes the same instant, one millisecond after the start, can be joined.
  EXPECT_TRUE(joinable(jitsiSpan(jitsi(std::to_string(start), 30)), start * 1000 + 1));
  EXPECT_FALSE(jitsiSpan(jitsi("", 30)));
}

// The same meetings seen from several zones: a zone in the text is kept; a bare time is the zone's wall time.
TEST(ClassRules, ZoomTimesInZones) {
  // The expected instant is the wall time less the zone's offset. For Kiritimati, 10:00 less 14
  // hours is 20:00 on the day before; for Pago Pago, 10:00 plus 11 hours is 21:00 on the same day.
  const struct {
    const char* zone;
    const char* wall;      // a bare start time
    const char* expected;  // its instant, UTC
  } cases[] = {
      {"UTC", "2026-03-29 10:00:00", "2026-03-29T10:00:00"},
      {"Asia/Riyadh", "2026-03-29 10:00:00", "2026-03-29T07:00:00"},
      {"Pacific/Kiritimati", "2026-03-29 10:00:00", "2026-03-28T20:00:00"},  // +14
      {"Pacific/Pago_Pago", "2026-03-29 10:00:00", "2026-03-29T21:00:00"},   // -11
      {"Europe/Berlin", "2026-01-10 10:00:00", "2026-01-10T09:00:00"},       // winter, +1
      {"Europe/Berlin", "2026-07-10 10:00:00", "2026-07-10T08:00:00"},       // summer, +2
      // Spring night: 02:30 does not exist (02:00 → 03:00); moved on by the gap to 03:30 (+2).
      {"Europe/Berlin", "2026-03-29 02:30:00", "2026-03-29T01:30:00"},
      {"Europe/Berlin", "2026-03-29 03:00:00", "2026-03-29T01:00:00"},
      // Autumn night: 02:30 happens twice (+2, then +1); the first.
      {"Europe/Berlin", "2026-10-25 02:30:00", "2026-10-25T00:30:00"},
      {"Europe/Berlin", "2026-10-25 03:30:00", "2026-10-25T02:30:00"},
  };
  for (const auto& c : cases) {
    const QTimeZone zone(c.zone);
    // Stops with the zone's name when the system has no data for it, instead of failing later on a
    // wrong instant.
    ASSERT_TRUE(zone.isValid()) << c.zone;
    // The same text serves as start and end, since only the start is compared. A span of no length
    // still counts as readable.
    const auto span = zoomSpan(zoom(c.wall, c.wall), zone);
    ASSERT_TRUE(span) << c.zone;
    EXPECT_EQ(span->startMs, utcMs(c.expected)) << c.zone << " " << c.wall;
  }
  // With a zone in the text the reader's zone does not matter.
  for (const char* z : {"UTC", "Asia/Riyadh", "Europe/Berlin", "Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
    // Start and end are written with different zones, and the end has six decimals. 13:00 at
    // +03:00 is 10:00 UTC, so the span is one hour long in every zone of the list.
    const auto span =
        zoomSpan(zoom("2026-03-29T13:00:00+03:00", "2026-03-29T11:00:00.000000Z"), QTimeZone(QByteArray(z)));
    ASSERT_TRUE(span);
    EXPECT_EQ(span->startMs, utcMs("2026-03-29T10:00:00")) << z;
    EXPECT_EQ(span->endMs, utcMs("2026-03-29T11:00:00")) << z;
  }
}

// Date and times follow the given zone. 07:05 UTC is 20:05 on the evening before in Pago Pago, so
// that row shows Mar 6 and, on the 12-hour clock, 08:05 with the Arabic word for the evening half.
TEST(ClassRules, RowTextsInTheSystemZone) {
  const qint64 start = utcMs("2024-03-07T07:05:00");
  const Span span{start, start + 90 * 60 * 1000};
  const struct {
    const char* zone;
    const char* date;
    // U+2068 and U+2069 isolate each time, so that its Arabic day-half word does not reorder the
    // two times around the hyphen.
    const char* times;
  } cases[] = {
      {"UTC", "Mar 7, 2024", "\u206807:05 صباحًا\u2069 - \u206808:35 صباحًا\u2069"},
      {"Asia/Riyadh", "Mar 7, 2024", "\u206810:05 صباحًا\u2069 - \u206811:35 صباحًا\u2069"},
      {"Pacific/Pago_Pago", "Mar 6, 2024", "\u206808:05 مساءً\u2069 - \u206809:35 مساءً\u2069"},
      {"Pacific/Kiritimati", "Mar 7, 2024", "\u206809:05 مساءً\u2069 - \u206810:35 مساءً\u2069"},
  };
  for (const auto& c : cases) {
    // The flag chooses whether " Hr(s)" follows the length; the 90 minutes are shown as 01:30.
    const RowTexts t = rowTexts(span, 90, true, QTimeZone(QByteArray(c.zone)));
    EXPECT_EQ(t.date, QString::fromUtf8(c.date)) << c.zone;
    EXPECT_EQ(t.times, QString::fromUtf8(c.times)) << c.zone;
    EXPECT_EQ(t.duration, QStringLiteral("01:30 Hr(s)"));
  }
  // The length comes from the length field, not from end - start; Zoom rows have no " Hr(s)".
  EXPECT_EQ(rowTexts(span, 45, false, QTimeZone::utc()).duration, QStringLiteral("00:45"));
  // Only a whole number of minutes is read: "1.5" gives no length rather than a rounded one, and
  // nothing falls back on the hour between start and end.
  EXPECT_EQ(zoomMinutes(zoom("2024-03-07T10:00:00Z", "2024-03-07T11:00:00Z", "1.5")), std::nullopt);
  EXPECT_EQ(zoomMinutes(zoom("2024-03-07T10:00:00Z", "2024-03-07T11:00:00Z", std::nullopt)), std::nullopt);
  EXPECT_EQ(zoomMinutes(zoom("2024-03-07T10:00:00Z", "2024-03-07T11:00:00Z", "75")), 75);
  // A meeting that cannot be read gives three empty texts, not placeholders.
  const RowTexts none = rowTexts(std::nullopt, std::nullopt, true, QTimeZone::utc());
  EXPECT_TRUE(none.date.isEmpty() && none.times.isEmpty() && none.duration.isEmpty());
}

// The spans are neither sorted nor all readable, and they overlap. After 120 the nearest edge is
// the start at 150; after 160 it is the end at 200, which belongs to a different span. An
// unreadable entry is passed over, and once every edge is behind there is no next change.
TEST(ClassRules, NextChangeIsTheNearestStartOrEnd) {
  const std::vector<std::optional<Span>> spans = {Span{100, 200}, std::nullopt, Span{150, 400}, Span{10, 20}};
  EXPECT_EQ(nextChange(spans, 0), 10);
  EXPECT_EQ(nextChange(spans, 120), 150);
  EXPECT_EQ(nextChange(spans, 160), 200);
  EXPECT_EQ(nextChange(spans, 401), std::nullopt);
}

TEST(ClassRules, ProvidersAndJoinAddresses) {
  EXPECT_EQ(providerOf(std::string("Zoom")), Provider::Zoom);
  EXPECT_EQ(providerOf(std::string("BBB")), Provider::Bbb);
  EXPECT_EQ(providerOf(std::string("Jitsi")), Provider::Jitsi);
  // Provider names must match letter for letter: "zoom" or "JITSI" in another case is no provider
  // at all.
  for (const char* other : {"zoom", "bbb", "JITSI", "", "Teams"}) EXPECT_EQ(providerOf(std::string(other)), Provider::None);
  EXPECT_EQ(providerOf(std::nullopt), Provider::None);

  // A missing pass code is written into the link as the word "null", as the next expectation
  // shows; it is not left out.
  EXPECT_EQ(orNull(std::nullopt), QStringLiteral("null"));
  EXPECT_EQ(zoomAppLink("zoom.us", "85746352610", orNull(std::nullopt)),
            QStringLiteral("zoomus://zoom.us/join?confno=85746352610&pwd=null"));
  // A "#" or "&" in the pass code stays in the pass code.
  EXPECT_EQ(zoomAppLink("zoom.us", "857", "a#b&c 1"), QStringLiteral("zoomus://zoom.us/join?confno=857&pwd=a%23b%26c%201"));
  // The slash that ends the server's address is not doubled in the link.
  EXPECT_EQ(zoomWebLink("https://zoom.us/", "857", "p&w"), QStringLiteral("https://zoom.us/wc/857/join?pwd=p%26w"));
  // The meeting number is encoded as one path segment: its slashes become %2F, so ".." cannot lead
  // to another page of the server.
  EXPECT_EQ(zoomWebLink("http://127.0.0.1:8123", "8/../x", "null"),
            QStringLiteral("http://127.0.0.1:8123/wc/8%2F..%2Fx/join?pwd=null"));
  // A server address that is not a web address yields an empty link, not a link with a foreign
  // scheme.
  EXPECT_TRUE(zoomWebLink("javascript:alert(1)", "857", "x").isEmpty());
  // A name with a blank, "/" or ".." is one path segment; the blank still arrives as a blank.
  EXPECT_EQ(bbbStartPath("bbb-1", "Sara Ali"), QStringLiteral("/get-bbb-start-url/bbb-1/Sara%20Ali"));
  EXPECT_EQ(bbbStartPath("../x", "../../logout"), QStringLiteral("/get-bbb-start-url/..%2Fx/..%2F..%2Flogout"));

  for (const char* ok : {"http://127.0.0.1:9/join", "https://bbb.example.org/html5client/join?x=1"})
    EXPECT_TRUE(isWebAddress(QString::fromLatin1(ok))) << ok;
  for (const char* bad : {"", "javascript:alert(1)", "file:///etc/passwd", "zoomus://zoom.us/join", "data:text/html,x",
                          "https://", "ftp://example.org/x", "//example.org/x"})
    EXPECT_FALSE(isWebAddress(QString::fromLatin1(bad))) << bad;
}

// The Jitsi meeting's page: the server's external API with the options as data (nothing in them can end the
// script), and the events it reports read back into the log's lines.
TEST(ClassRules, JitsiMeetingPageAndItsEvents) {
  // Texts that would break a page if they were pasted in as they are: script end tags, the start
  // of an HTML comment, quotes, and U+2028, which older JavaScript takes as a line end inside a
  // string.
  JitsiOptions o;
  o.room = "room one";
  o.subject = "</script><script>alert(1)</script><!--";
  o.displayName = QString::fromUtf8("سارة \u2028 \"Ali\"");
  o.email = "sara@example.org";
  o.videoMuted = false;
  const QString page = jitsiMeetingPage("http://127.0.0.1:4000/", o);
  EXPECT_TRUE(page.contains("<script src=\"http://127.0.0.1:4000/external_api.js\"></script>")) << page.toStdString();
  // The two are the page's own, one for the external API and one for its inline script. An
  // unescaped subject would add two more.
  EXPECT_EQ(page.count("</script>"), 2) << "the subject stays inside the options";
  EXPECT_FALSE(page.contains("<!--"));
  // 13 is the length of "const join = ", so the slice begins at the options object and ends before
  // the first semicolon that closes a line. Changing how the page writes that statement breaks
  // this parse.
  const qsizetype at = page.indexOf("const join = ") + 13;
  const nlohmann::json join = nlohmann::json::parse(page.mid(at, page.indexOf(";\n", at) - at).toStdString());
  // The domain keeps the port but loses the scheme. The scheme survives as noSSL, which is true
  // for http and false for https.
  EXPECT_EQ(join["domain"], "127.0.0.1:4000");
  const auto& options = join["options"];
  EXPECT_EQ(options["roomName"], "room one");
  EXPECT_EQ(options["noSSL"], true);
  // Parsing gives back the exact subject, so the escaping changes only how the text is written and
  // not what the meeting shows.
  EXPECT_EQ(options["configOverwrite"]["subject"], o.subject.toStdString());
  // The test set only videoMuted; audio-only and the muted microphone hold without being asked
  // for.
  EXPECT_EQ(options["configOverwrite"]["startAudioOnly"], true);
  EXPECT_EQ(options["configOverwrite"]["startWithAudioMuted"], true);
  EXPECT_EQ(options["configOverwrite"]["startWithVideoMuted"], false);
  EXPECT_EQ(options["configOverwrite"]["prejoinPageEnabled"], false);
  EXPECT_EQ(options["configOverwrite"]["welcomePage"]["disabled"], true);
  EXPECT_EQ(options["userInfo"]["displayName"], o.displayName.toStdString());
  EXPECT_EQ(options["userInfo"]["email"], "sara@example.org");
  // However many slashes end the server's address, the page's address ends in one.
  EXPECT_EQ(jitsiPageAddress("http://127.0.0.1:4000//"), "http://127.0.0.1:4000/");

  const QString secure = jitsiMeetingPage("https://meet.example.org", o);
  EXPECT_TRUE(secure.contains("\"domain\":\"meet.example.org\"") && secure.contains("\"noSSL\":false")) << secure.toStdString();
  // A room name of blanks counts as no room, and then there is no page.
  o.room = " ";
  EXPECT_TRUE(jitsiMeetingPage("https://meet.example.org", o).isEmpty());
  // A good room name is put back first, so the empty page below can only come from the server's
  // address.
  o.room = "room";
  EXPECT_TRUE(jitsiMeetingPage("javascript:alert(1)//", o).isEmpty());

  // A line counts only with the prefix, whole JSON and a known event name. The message is written
  // out again from the parsed JSON, whose keys come sorted: roomName before id goes in, id before
  // roomName comes out. A missing message becomes {}.
  const struct {
    const char* line;
    const char* event;  // nullptr: not an event of the page
    const char* message;
  } lines[] = {
      {R"(vellora-jitsi-event:{"event":"will join","message":{"roomName":"room one"}})", "will join", R"({"roomName":"room one"})"},
      {R"(vellora-jitsi-event:{"event":"joined","message":{"roomName":"r","id":"ab12"}})", "joined", R"({"id":"ab12","roomName":"r"})"},
      {R"(vellora-jitsi-event:{"event":"terminated","message":{"roomName":"r"}})", "terminated", R"({"roomName":"r"})"},
      {R"(vellora-jitsi-event:{"event":"close"})", "close", "{}"},
      {R"(vellora-jitsi-event:{"event":"hijack","message":{}})", nullptr, nullptr},
      {R"(vellora-jitsi-event:{"event":1})", nullptr, nullptr},
      {R"(vellora-jitsi-event:{"event":"joined")", nullptr, nullptr},
      {R"({"event":"joined","message":{}})", nullptr, nullptr},
      {"Uncaught ReferenceError: x is not defined", nullptr, nullptr},
  };
  for (const auto& l : lines) {
    const auto e = jitsiEventOf(QString::fromUtf8(l.line));
    // Has to stop the test on a mismatch, because the lines below read the event through the
    // optional.
    ASSERT_EQ(e.has_value(), l.event != nullptr) << l.line;
    if (!e) continue;
    EXPECT_EQ(e->event, QString::fromUtf8(l.event));
    EXPECT_EQ(e->message, QString::fromUtf8(l.message));
  }
  // Joining gives two log lines, the second with the room's name in front. Closing gives none,
  // although it is a known event.
  EXPECT_EQ(jitsiEventLines("room one", {"joined", R"({"id":"ab12"})"}),
            (QStringList{R"(joined with message: {"id":"ab12"})", R"(room one joined with message: {"id":"ab12"})"}));
  EXPECT_TRUE(jitsiEventLines("room one", {"close", "{}"}).isEmpty());
}

// The choice goes by scheme: http and https proceed, the two Zoom schemes go to the system, and
// the rest is cancelled. The exception is about:blank, which proceeds while about:config does not,
// so the scheme alone does not decide for about.
TEST(ClassRules, MeetingPageDecisions) {
  const struct {
    const char* target;
    ClassRules::Navigation decision;
  } navigations[] = {
      {"https://meet.example.org/room", Navigation::Proceed},
      {"http://127.0.0.1:8000/wc/1/join", Navigation::Proceed},
      {"about:blank", Navigation::Proceed},
      {"zoomus://zoom.us/join?confno=1", Navigation::HandToSystem},
      {"zoommtg://zoom.us/join?confno=1", Navigation::HandToSystem},
      {"file:///etc/passwd", Navigation::Cancel},
      {"chrome://settings", Navigation::Cancel},
      {"data:text/html,<b>x</b>", Navigation::Cancel},
      {"javascript:alert(1)", Navigation::Cancel},
      {"about:config", Navigation::Cancel},
      {"mailto:a@b.c", Navigation::Cancel},
      {"unknown-scheme:launch", Navigation::Cancel},
      {"", Navigation::Cancel},
  };
  for (const auto& n : navigations)
    EXPECT_EQ(navigationFor(QUrl(QString::fromLatin1(n.target))), n.decision) << n.target;

  const QUrl meeting("https://meet.example.org/room?x=1");
  // A feature is granted when scheme, host and port all match the meeting's. Port 443 is the same
  // as no port for https, and the host's case does not matter. The host must match as a whole: the
  // last row merely begins with the meeting's host. Location and Other are refused even to the
  // meeting itself.
  const struct {
    const char* origin;
    Feature feature;
    bool granted;
  } permissions[] = {
      {"https://meet.example.org", Feature::Camera, true},
      {"https://meet.example.org:443", Feature::Microphone, true},
      {"https://MEET.example.org", Feature::CameraAndMicrophone, true},
      {"https://meet.example.org", Feature::Location, false},
      {"https://meet.example.org", Feature::Other, false},
      {"http://meet.example.org", Feature::Camera, false},           // another scheme
      {"https://meet.example.org:8443", Feature::Camera, false},     // another port
      {"https://ads.example.net", Feature::Camera, false},           // a third party
      {"https://meet.example.org.evil.test", Feature::Microphone, false},
  };
  for (const auto& p : permissions)
    EXPECT_EQ(grants(meeting, QUrl(QString::fromLatin1(p.origin)), p.feature), p.granted) << p.origin;
  // Equal addresses are not enough: a page from a file gets no camera, even when it asks for
  // itself.
  EXPECT_FALSE(grants(QUrl("file:///tmp/x.html"), QUrl("file:///tmp/x.html"), Feature::Camera));
  // A join address whose query or fragment holds blanks, quotes or Arabic is still the meeting's.
  EXPECT_TRUE(grants(QUrl("http://127.0.0.1:4000/bigbluebutton/api/join?fullName=%D8%B3%D8%A7%D8%B1%D8%A9%20%D8%A8%D9%86"),
                     QUrl("http://127.0.0.1:4000"), Feature::CameraAndMicrophone));
  EXPECT_TRUE(grants(QUrl("https://meet.example.org/room#config.subject=%22Club%20one%22"),
                     QUrl("https://meet.example.org"), Feature::Camera));
}

}  // namespace

// ---- the schedule as a calendar file ----

namespace {

// The record id is JSON so that a case can pass null and force the fallback to the meeting number.
// The pass code is set on each meeting, so the whole-file test can check that it stays out.
ZoomMeeting zoomWithId(nlohmann::json id, std::string number, const char* start, const char* end, std::string topic) {
  ZoomMeeting m;
  m.id = std::move(id);
  m.meetingId = std::move(number);
  m.password = "secret#1";
  m.startTime = vk::DateTime::parse(start);
  m.endTime = vk::DateTime::parse(end);
  m.meetingDuration = "60";
  m.topic = std::move(topic);
  return m;
}

// The title holds a comma and a semicolon, both of which a calendar file must escape. The id 10001
// returns in the event ids.
CourseMain zoomClass(std::vector<ZoomMeeting> meetings) {
  CourseMain c;
  c.id = 10001;
  c.title = "Arabic, the basics; level 1";
  ClassData data;
  data.host = "Zoom";
  data.zoomMeetings = std::move(meetings);
  c.classData = std::move(data);
  return c;
}

}  // namespace

// A carriage return with its line feed counts as one break, and each kind of break becomes a
// backslash and an n. Control characters are dropped except the tab. Only the ASCII comma and
// semicolon are escaped, not their Arabic forms.
TEST(ClassCalendar, TextIsEscaped) {
  const struct {
    QString in, out;
  } cases[] = {
      {"plain", "plain"},
      {"a,b;c\\d", "a\\,b\\;c\\\\d"},
      {"one\r\ntwo\nthree\rfour", "one\\ntwo\\nthree\\nfour"},
      {QString::fromUtf8("bell\x07 and tab\tkept"), "bell and tab\tkept"},
      {QString::fromUtf8("درس، اليوم; غدًا"), QString::fromUtf8("درس، اليوم\\; غدًا")},  // the Arabic comma is text
  };
  for (const auto& c : cases) EXPECT_EQ(ClassCalendar::escapeText(c.in), c.out) << c.in.toStdString();
}

// The first piece holds up to 75 octets and each later one 74, since its leading blank counts too:
// 223 is 75 + 74 + 74. A character that would cross the limit moves over whole. After 73 x's the
// three-octet sign does not fit, so the first piece ends at 73, and the remaining 87 octets make
// pieces of 74 and 13.
TEST(ClassCalendar, LinesAreFoldedAt75OctetsWithoutCuttingACharacter) {
  const QByteArray arabic = QString::fromUtf8("مراجعة قواعد النحو والصرف للمستوى الأول مع الأستاذة سارة بن علي").toUtf8();
  const struct {
    const char* what;
    QByteArray line;
    int pieces;
  } cases[] = {
      {"75 octets stay one line", QByteArray(75, 'a'), 1},
      {"76 octets", QByteArray(76, 'a'), 2},
      {"75 + 74 + 74 octets", QByteArray(223, 'a'), 3},
      {"Arabic, two octets a letter", "SUMMARY:" + arabic + arabic, 4},
      {"a two-octet letter across the 75th octet", "SUMMARY:" + QByteArray(66, 'x') + arabic, 3},
      {"three and four octets across the cut", QByteArray(73, 'x') + "\xE2\x82\xAC\xF0\x9F\x98\x80" + QByteArray(80, 'y'), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray folded = ClassCalendar::foldLine(c.line);
    // Splitting at the line feed leaves the carriage return on every piece but the last. The last
    // piece has none, because folding does not end the line itself.
    const QList<QByteArray> pieces = folded.split('\n');
    EXPECT_EQ(pieces.size(), c.pieces);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      QByteArray piece = pieces[i];
      if (i + 1 < pieces.size()) {
        ASSERT_TRUE(piece.endsWith('\r'));
        piece.chop(1);
      }
      // Measured without the carriage return but before the leading blank is taken off, because
      // the blank is part of the 75 octets.
      EXPECT_LE(piece.size(), 75) << i;
      if (i > 0) {
        ASSERT_TRUE(piece.startsWith(' ')) << i;
        piece.remove(0, 1);
      }
      // Each piece is whole UTF-8 by itself: no character was cut.
      EXPECT_EQ(QString::fromUtf8(piece).toUtf8(), piece) << i;
      // A character cut in half would decode to the replacement character.
      EXPECT_FALSE(QString::fromUtf8(piece).contains(QChar::ReplacementCharacter)) << i;
    }
    // Unfolding gives the line back.
    EXPECT_EQ(QByteArray(folded).replace("\r\n ", ""), c.line);
  }
}

// An event's id is built from the class id, the provider, the meeting's record id and the host.
// Without a record id the meeting number stands in with an "m" before it, so number 555 cannot be
// taken for record 555.
TEST(ClassCalendar, MeetingsBecomeEventsWithStableIds) {
  const QTimeZone riyadh("Asia/Riyadh");
  std::vector<ZoomMeeting> meetings = {
      zoomWithId(7, "81234567890", "2026-03-29T13:00:00+03:00", "2026-03-29T14:00:00+03:00", "درس القواعد"),
      zoomWithId(nullptr, "555", "2026-03-30 10:00:00", "2026-03-30 10:30:00", ""),  // bare: Riyadh's wall time
      zoomWithId(9, "777", "2026-03-31 10:00:00", "2026-03-31 11:00:00", "unreadable"),
  };
  // Cleared after the meeting was built with readable times, so the missing start is the only
  // reason it is left out.
  meetings[2].startTime.reset();  // times that cannot be read: left out
  const CourseMain course = zoomClass(meetings);
  const std::vector<ClassCalendar::Event> events = ClassCalendar::classEvents(course, riyadh, "lms.example.edu");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].uid, "class-10001-zoom-7@lms.example.edu");
  EXPECT_EQ(events[1].uid, "class-10001-zoom-m555@lms.example.edu") << "no record id: the meeting number";
  EXPECT_EQ(events[0].startMs, utcMs("2026-03-29T10:00:00"));
  EXPECT_EQ(events[0].endMs, utcMs("2026-03-29T11:00:00"));
  // A bare 10:00 in Riyadh is 07:00 UTC; the first meeting names its own offset and does not
  // depend on the zone passed in.
  EXPECT_EQ(events[1].startMs, utcMs("2026-03-30T07:00:00"));
  EXPECT_EQ(events[0].summary, QString::fromUtf8("درس القواعد"));
  EXPECT_EQ(events[1].summary, "Arabic, the basics; level 1") << "no topic: the class title";
  // The same meetings exported again, in another order and from another zone, keep their ids.
  std::vector<ZoomMeeting> reordered = {meetings[1], meetings[0]};
  // Read in Berlin, the bare meeting falls on another instant, yet its id stays the same, because
  // no time goes into it. The events keep the order of the meetings, hence the crossed indexes
  // below.
  const auto again = ClassCalendar::classEvents(zoomClass(reordered), QTimeZone("Europe/Berlin"), "lms.example.edu");
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].uid, events[1].uid);
  EXPECT_EQ(again[1].uid, events[0].uid);

  // BigBlueButton with an unreadable start is left out; Jitsi without a length has no end of its own.
  CourseMain bbbClass;
  bbbClass.id = 10002;
  bbbClass.classData.emplace();
  bbbClass.classData->host = "BBB";
  BbbMeeting good, bad;
  good.id = 3;
  good.datetime = std::to_string(utcMs("2026-03-29T10:00:00") / 1000);
  good.duration = 90;
  bad.id = 4;
  bad.datetime = "tomorrow";
  bad.duration = 90;
  bbbClass.classData->bbbMeetings = std::vector<BbbMeeting>{good, bad};
  const auto bbbEvents = ClassCalendar::classEvents(bbbClass, riyadh, "h");
  ASSERT_EQ(bbbEvents.size(), 1u);
  EXPECT_EQ(bbbEvents[0].uid, "class-10002-bbb-3@h");
  // The length of 90 is in minutes, and the span is in milliseconds.
  EXPECT_EQ(bbbEvents[0].endMs - bbbEvents[0].startMs, 90 * 60 * 1000);

  CourseMain jitsiClass;
  // The class id comes as a text here and as a number above; both are written the same way in the
  // event's id.
  jitsiClass.id = "10003";
  jitsiClass.classData.emplace();
  jitsiClass.classData->host = "Jitsi";
  JitsiMeeting open;
  // The blank and the slash are percent-encoded in the id.
  open.meetingId = "vellora english/club";
  open.datetime = std::to_string(utcMs("2026-03-29T10:00:00") / 1000);
  jitsiClass.classData->jitsiMeetings = std::vector<JitsiMeeting>{open};
  const auto jitsiEvents = ClassCalendar::classEvents(jitsiClass, riyadh, "h");
  ASSERT_EQ(jitsiEvents.size(), 1u);
  EXPECT_EQ(jitsiEvents[0].uid, "class-10003-jitsi-mvellora%20english%2Fclub@h") << "one id, nothing outside its letters";
  // The last argument is the time of export, which becomes DTSTAMP; it is passed in so that the
  // output can be compared exactly.
  const QByteArray file = ClassCalendar::calendar("Jitsi", jitsiEvents, utcMs("2026-03-01T00:00:00"));
  EXPECT_TRUE(file.contains("DTSTART:20260329T100000Z\r\n"));
  EXPECT_FALSE(file.contains("DTEND")) << "an end is never at its start";
}

// Compares every byte, so the order of the properties and the CRLF line ends are fixed too. The
// topic is escaped first and folded afterwards: the added backslashes count towards the 75 octets,
// which run out after "sec", and the next line begins with the folding blank.
TEST(ClassCalendar, TheWholeFile) {
  const CourseMain course = zoomClass({zoomWithId(7, "81234567890", "2026-03-29T13:00:00+03:00", "2026-03-29T14:00:00+03:00",
                                            "Grammar, part 2; with a \\ and a very long topic that needs a second line")});
  const QByteArray file = ClassCalendar::calendar(QString::fromStdString(*course.title), ClassCalendar::classEvents(course, QTimeZone::utc(), "lms.example.edu"),
                                   utcMs("2026-03-01T08:30:00"));
  EXPECT_EQ(file,
            "BEGIN:VCALENDAR\r\n"
            "VERSION:2.0\r\n"
            "PRODID:-//Vellora//Live classes//EN\r\n"
            "CALSCALE:GREGORIAN\r\n"
            "METHOD:PUBLISH\r\n"
            "X-WR-CALNAME:Arabic\\, the basics\\; level 1\r\n"
            "BEGIN:VEVENT\r\n"
            "UID:class-10001-zoom-7@lms.example.edu\r\n"
            "DTSTAMP:20260301T083000Z\r\n"
            "DTSTART:20260329T100000Z\r\n"
            "DTEND:20260329T110000Z\r\n"
            "SUMMARY:Grammar\\, part 2\\; with a \\\\ and a very long topic that needs a sec\r\n"
            " ond line\r\n"
            "END:VEVENT\r\n"
            "END:VCALENDAR\r\n");
  EXPECT_FALSE(file.contains("secret")) << "no pass code in the file";
  EXPECT_FALSE(file.contains("81234567890")) << "nor the meeting number, when the meeting has its own id";
  // The colon and the slash become underscores, while the Arabic letters and digits stay. A name
  // of blanks falls back to class.ics.
  EXPECT_EQ(ClassCalendar::fileName(QString::fromUtf8("الحصة: ١/٢")), QString::fromUtf8("الحصة_ ١_٢.ics"));
  EXPECT_EQ(ClassCalendar::fileName("  "), "class.ics");
}

// ---- reminders before a meeting ----

TEST(ClassReminders, TenMinutesBeforeTheStartOnceAndTheirTags) {
  const qint64 ten = utcMs("2026-03-29T10:00:00");
  // Only the id, the times and the class matter to these rules; each meeting lasts an hour.
  auto meeting = [](const char* uid, qint64 startMs) {
    ReminderRules::Meeting m;
    m.event.uid = uid;
    m.event.startMs = startMs;
    m.event.endMs = startMs + 3600000;
    m.classId = 10001;
    return m;
  };
  // The starts are 10:00 and 10:30, so the reminders fall at 09:50 and 10:20.
  const std::vector<ReminderRules::Meeting> meetings = {meeting("a", ten), meeting("b", ten + 30 * 60000)};
  // A reminder is due from exactly ten minutes before the start until just before the start. The
  // next moment lies strictly after now: at 09:50:00.000 meeting a is due, and the next is already
  // b's 10:20.
  const struct {
    const char* now;
    QStringList reminded, due;
    const char* next;  // "" for none
  } cases[] = {
      {"2026-03-29T09:49:59.999", {}, {}, "2026-03-29T09:50:00.000"},
      {"2026-03-29T09:50:00.000", {}, {"a"}, "2026-03-29T10:20:00.000"},
      {"2026-03-29T09:59:59.999", {}, {"a"}, "2026-03-29T10:20:00.000"},
      {"2026-03-29T09:55:00.000", {"a"}, {}, "2026-03-29T10:20:00.000"},  // once each
      {"2026-03-29T10:00:00.000", {}, {}, "2026-03-29T10:20:00.000"},     // started: too late
      {"2026-03-29T10:25:00.000", {}, {"b"}, ""},
      {"2026-03-29T10:31:00.000", {}, {}, ""},
  };
  for (const auto& c : cases) {
    // The ids already reminded are the caller's to keep; the rules hold no memory between calls.
    const QSet<QString> reminded(c.reminded.begin(), c.reminded.end());
    QStringList due;
    for (const auto& m : ReminderRules::due(meetings, utcMs(c.now), reminded)) due << m.event.uid;
    EXPECT_EQ(due, c.due) << c.now;
    const auto next = ReminderRules::nextDue(meetings, utcMs(c.now), reminded);
    // Zero stands for "none" on both sides, so an empty next in the table matches an empty
    // optional.
    EXPECT_EQ(next.value_or(0), *c.next ? utcMs(c.next) : 0) << c.now;
  }
  // The class id must survive the trip through the tag. A tag needs the word class, a positive
  // number and a meeting id after it, so "class:12" names no class.
  EXPECT_EQ(ReminderRules::classOfTag(ReminderRules::tagOf(meetings[0])), 10001);
  for (const char* tag : {"", "class", "class:x:a", "course:1:a", "class:-4:a", "class:12"})
    EXPECT_FALSE(ReminderRules::classOfTag(tag)) << tag;
}

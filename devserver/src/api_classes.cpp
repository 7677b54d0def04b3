// Live classes: a class's details with its meeting schedule, and the BigBlueButton start address.
//
// The seeded meetings are laid out around the moment the server starts (some over, some live, some about to
// start), so a demo always has something to join. Zoom times are written in three ways a server may write
// them: in UTC with "Z", with an offset ("+03:00"), and as a bare local wall time (this process's zone).
#include "records.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace devserver {

namespace {

std::int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string wallText(const std::tm &t, const char *sep)
{
    return std::to_string(t.tm_year + 1900) + "-" + two(t.tm_mon + 1) + "-" + two(t.tm_mday) + sep + two(t.tm_hour) +
           ":" + two(t.tm_min) + ":" + two(t.tm_sec);
}

// An instant as text in one of the zone forms: "Z" (UTC), "+03:00" (that offset) or "local" (no zone).
std::string zoned(std::int64_t at, const std::string &zone)
{
    std::tm t{};
    if (zone == "local") {
        const std::time_t tt = static_cast<std::time_t>(at);
        localtime_r(&tt, &t);
        return wallText(t, " ");
    }
    if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        const int sign = zone[0] == '-' ? -1 : 1;
        const int offset = sign * (std::stoi(zone.substr(1, 2)) * 3600 + std::stoi(zone.substr(4, 2)) * 60);
        const std::time_t tt = static_cast<std::time_t>(at + offset);
        gmtime_r(&tt, &t);
        return wallText(t, "T") + zone;
    }
    const std::time_t tt = static_cast<std::time_t>(at);
    gmtime_r(&tt, &t);
    return wallText(t, "T") + ".000000Z";
}

std::string dateOf(std::int64_t at)
{
    std::tm t{};
    const std::time_t tt = static_cast<std::time_t>(at);
    localtime_r(&tt, &t);
    return std::to_string(t.tm_year + 1900) + "-" + two(t.tm_mon + 1) + "-" + two(t.tm_mday);
}

std::string timeOf(std::int64_t at)
{
    std::tm t{};
    const std::time_t tt = static_cast<std::time_t>(at);
    localtime_r(&tt, &t);
    return two(t.tm_hour) + ":" + two(t.tm_min);
}

struct SeedMeeting {
    int classId;
    const char *provider;
    const char *meetingId;
    std::optional<std::string> password;
    const char *topic;
    std::int64_t offset; // seconds from the server's start
    int minutes;
    const char *zone;
    std::optional<std::string> datetimeText; // a BigBlueButton/Jitsi start written otherwise
    bool noDuration = false;
};

json zoomJson(Stmt &s, std::int64_t instructor)
{
    const std::int64_t start = s.i64(6);
    const std::int64_t minutes = s.i64(7);
    const std::string zone = s.text(8);
    const std::string created = s.text(12);
    json j;
    j["id"] = s.i64(0);
    j["class_id"] = s.i64(1);
    j["created_by"] = instructor;
    j["instructor_id"] = instructor;
    j["meeting_id"] = s.isNull(3) ? json(nullptr) : json(s.text(3));
    j["password"] = s.isNull(4) ? json(nullptr) : json(s.text(4));
    j["start_time"] = zoned(start, zone);
    j["end_time"] = zoned(start + minutes * 60, zone);
    j["topic"] = s.isNull(5) ? json(nullptr) : json(s.text(5));
    j["description"] = nullptr;
    j["attached_file"] = nullptr;
    j["date_of_meeting"] = dateOf(start);
    j["time_of_meeting"] = timeOf(start);
    j["meeting_duration"] = std::to_string(minutes);
    j["join_before_host"] = 1;
    j["host_video"] = 1;
    j["participant_video"] = 0;
    j["mute_upon_entry"] = 1;
    j["waiting_room"] = 0;
    j["audio"] = "both";
    j["auto_recording"] = "none";
    j["approval_type"] = "2";
    j["is_recurring"] = 0;
    j["recurring_type"] = nullptr;
    j["recurring_repect_day"] = nullptr;
    j["recurring_end_date"] = nullptr;
    j["status"] = 1;
    j["updated_by"] = instructor;
    j["created_at"] = created;
    j["updated_at"] = created;
    return j;
}

// A BigBlueButton or Jitsi meeting: the keys both share, then each one's own. A Jitsi meeting without a length
// has no `duration` key at all; a BigBlueButton one has it null.
json bbbOrJitsiJson(Stmt &s, std::int64_t instructor, bool bbb)
{
    const std::int64_t start = s.i64(6);
    const std::string created = s.text(12);
    json j;
    j["id"] = s.i64(0);
    j["created_by"] = instructor;
    j["instructor_id"] = instructor;
    j["class_id"] = s.i64(1);
    j["meeting_id"] = s.isNull(3) ? json(nullptr) : json(s.text(3));
    j["topic"] = s.isNull(5) ? json(nullptr) : json(s.text(5));
    j["description"] = nullptr;
    j["date"] = dateOf(start);
    j["time"] = timeOf(start);
    j["datetime"] = s.isNull(9) ? std::to_string(start) : s.text(9);
    j["created_at"] = created;
    j["updated_at"] = created;
    if (!bbb) {
        if (!s.i64(10)) j["duration"] = s.i64(7);
        return j;
    }
    j["attendee_password"] = "ap-" + std::to_string(s.i64(0));
    j["moderator_password"] = "mp-" + std::to_string(s.i64(0));
    j["welcome_message"] = nullptr;
    j["dial_number"] = nullptr;
    j["max_participants"] = 50;
    j["logout_url"] = nullptr;
    j["record"] = 0;
    j["duration"] = s.i64(10) ? json(nullptr) : json(s.i64(7));
    for (const char *k : {"is_breakout", "moderator_only_message", "auto_start_recording",
                          "allow_start_stop_recording", "webcams_only_ror_moderator"})
        j[k] = 0;
    j["logo"] = nullptr;
    j["copyright"] = nullptr;
    for (const char *k : {"mute_on_start", "webcams_only_for_moderator", "lock_settings_disable_cam",
                          "lock_settings_disable_mic", "lock_settings_lock_on_join",
                          "lock_settings_lock_on_join_configurable", "join_via_html5",
                          "lock_settings_disable_private_chat", "lock_settings_disable_public_chat",
                          "lock_settings_disable_note", "lock_settings_locked_layout", "lock_settings_lock_on_oin",
                          "lock_settings_sock_on_join_configurable"})
        j[k] = 0;
    j["guest_policy"] = "ALWAYS_ACCEPT";
    j["redirect"] = 1;
    j["join_via_html_5"] = 1;
    j["state"] = "active";
    return j;
}

const char *kMeetingColumns = "SELECT id, class_id, provider, meeting_id, password, topic, start_at, minutes, zone, "
                              "datetime_text, duration_null, join_url, created_at FROM meetings ";

// The class record (the `class` member of its course), or null for an id that is not a class.
json classJson(Ctx &c, std::int64_t id)
{
    Stmt st(c.db(), "SELECT id, title, title_en, category_id, price, host, instructor_id, image, language_id, "
                    "duration, created_at FROM courses WHERE id = ? AND type = 2");
    st.args(id);
    if (!st.step()) return nullptr;
    const std::int64_t instructor = st.i64(6);
    const std::string created = st.text(10);

    json zoom = json::array(), bbb = json::array(), jitsi = json::array();
    std::int64_t first = 0, last = 0;
    {
        Stmt s(c.db(), std::string(kMeetingColumns) + "WHERE class_id = ? ORDER BY start_at, id");
        s.args(id);
        while (s.step()) {
            const std::string provider = s.text(2);
            const std::int64_t start = s.i64(6);
            if (first == 0 || start < first) first = start;
            last = std::max(last, start + s.i64(7) * 60);
            if (provider == "Zoom")
                zoom.push_back(zoomJson(s, instructor));
            else if (provider == "BBB")
                bbb.push_back(bbbOrJitsiJson(s, instructor, true));
            else
                jitsi.push_back(bbbOrJitsiJson(s, instructor, false));
        }
    }
    if (first == 0) first = last = nowSeconds();

    json j;
    j["id"] = id;
    j["title"] = {{"ar", st.text(1)}, {"en", st.text(2)}};
    j["duration"] = st.isNull(9) ? json(nullptr) : json(st.text(9));
    j["category_id"] = st.i64(3);
    j["sub_category_id"] = nullptr;
    j["fees"] = amountJson(st.real(4));
    j["type"] = "live";
    j["start_date"] = dateOf(first) + "T00:00:00.000000Z";
    j["end_date"] = dateOf(last) + "T00:00:00.000000Z";
    j["time"] = timeOf(first);
    j["image"] = c.originUrl(st.text(7));
    j["host"] = st.text(5);
    j["lang_id"] = st.isNull(8) ? json(nullptr) : json(st.i64(8));
    j["status"] = 1;
    j["created_at"] = created;
    j["updated_at"] = created;
    j["total_class"] = zoom.size() + bbb.size() + jitsi.size();
    j["zoom_meetings"] = zoom;
    j["bbb_meetings"] = bbb;
    j["jitsi_meetings"] = jitsi;
    return j;
}

void insertMeeting(Db &db, int classId, const std::string &provider, const std::optional<std::string> &meetingId,
                   const std::optional<std::string> &password, const std::string &topic, std::int64_t start,
                   int minutes, const std::string &zone, const std::optional<std::string> &datetimeText,
                   bool noDuration, const std::optional<std::string> &joinUrl, bool seeded)
{
    Stmt ins(db, "INSERT INTO meetings(class_id, provider, meeting_id, password, topic, start_at, minutes, zone, "
                 "datetime_text, duration_null, join_url, seeded, created_at) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ins.args(classId, provider, meetingId, password, topic, start, minutes, zone, datetimeText, noDuration ? 1 : 0,
             joinUrl, seeded ? 1 : 0, nowText())
        .run();
}

} // namespace

void anchorMeetings(Db &db)
{
    const std::int64_t now = nowSeconds();
    constexpr std::int64_t kMin = 60, kHour = 3600, kDay = 86400;
    const SeedMeeting seeds[] = {
        // 10001 — Zoom, one meeting of each kind of time text.
        {10001, "Zoom", "85746352610", "a#b&c 1", "الحصة الأولى: مراجعة", -2 * kDay, 60, "Z", {}},
        {10001, "Zoom", "81234567890", "pass123", "Live now: questions and answers", -15 * kMin, 60, "+03:00", {}},
        {10001, "Zoom", "89900112233", {}, "Starting soon", 10 * kMin, 45, "local", {}},
        {10001, "Zoom", "87766554433", "week4", "Next week", 3 * kDay, 90, "Z", {}},
        // 10002 — BigBlueButton: over, live, upcoming, and one whose start is not a number.
        {10002, "BBB", "bbb-ui-review", {}, "مراجعة التصاميم", -kDay, 90, "Z", {}},
        {10002, "BBB", "bbb-ui-live", {}, "Live critique", -30 * kMin, 90, "Z", {}},
        {10002, "BBB", "bbb-ui-next", {}, "Wireframes", 2 * kHour, 45, "Z", {}},
        {10002, "BBB", "bbb-ui-broken", {}, "Unreadable start", kHour, 30, "Z", std::string("tomorrow 10am")},
        // 10003 — Jitsi: live, one without a length (never live), upcoming, over.
        {10003, "Jitsi", "vellora-english-club", {}, "Conversation club", -5 * kMin, 60, "Z", {}},
        {10003, "Jitsi", "vellora-english-open", {}, "Open room (no length)", -kHour, 0, "Z", {}, true},
        {10003, "Jitsi", "vellora-english-next", {}, "Pronunciation", kDay, 30, "Z", {}},
        {10003, "Jitsi", "vellora-english-past", {}, "Welcome session", -3 * kDay, 60, "Z", {}},
        // 10004 — a class whose provider is written "zoom": its schedule shows nothing.
        {10004, "Zoom", "83300220011", "maths", "Revision", -10 * kMin, 60, "Z", {}},
        // 10005 — a finished class: every meeting is over.
        {10005, "Zoom", "84400550066", "mk1", "Kick-off", -20 * kDay, 60, "Z", {}},
        {10005, "Zoom", "84400550077", "mk2", "Closing session", -13 * kDay, 60, "Z", {}},
    };
    Db::Tx tx(db);
    Stmt(db, "DELETE FROM meetings WHERE seeded = 1").run();
    for (const auto &m : seeds)
        insertMeeting(db, m.classId, m.provider, std::string(m.meetingId), m.password, m.topic, now + m.offset,
                      m.minutes, m.zone, m.datetimeText, m.noDuration, {}, true);
    tx.commit();
}

void registerClassesApi(App &app)
{
    // The class as a course record whose `class` member holds the class and its meetings. No token needed.
    app.get(R"(/api/get-class-details/(\d+))", [](Ctx &c) {
        std::int64_t id = 0;
        if (!parseId(c.pathParam(1), id)) {
            c.fail(404, "Class not found");
            return;
        }
        json klass = classJson(c, id);
        json course = klass.is_null() ? json(nullptr) : courseJson(c, id);
        if (course.is_null()) {
            c.fail(404, "Class not found");
            return;
        }
        course["class_id"] = id;
        course["class"] = klass;
        c.ok(course, "Class details");
    });

    // The student's personal join address of a BigBlueButton meeting: {"status", "url"} without an envelope.
    // "running" only while the meeting is on (start < now < end); the address is on the meeting service.
    app.get(R"(/api/get-bbb-start-url/([^/]+)/(.+))", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        const std::string meeting = c.pathParam(1);
        const std::string name = c.pathParam(2);
        Stmt s(c.db(), std::string(kMeetingColumns) + "WHERE provider = 'BBB' AND meeting_id = ? LIMIT 1");
        s.args(meeting);
        if (!s.step()) {
            c.send(404, json{{"status", "not_found"}, {"url", nullptr}, {"message", "Meeting not found"}});
            return;
        }
        const std::int64_t start = s.i64(6);
        const std::int64_t end = start + (s.i64(10) ? 0 : s.i64(7)) * 60;
        const std::int64_t now = nowSeconds();
        if (!(start < now && now < end)) {
            c.send(200, json{{"status", "waiting"}, {"url", nullptr}});
            return;
        }
        std::string url;
        if (!s.isNull(11)) {
            url = s.text(11);
        } else {
            httplib::Params q{{"meetingID", meeting}, {"fullName", name}, {"password", "ap-" + std::to_string(s.i64(0))}};
            url = c.app.meetingsOrigin() + "/bigbluebutton/api/join?" + httplib::detail::params_to_query_str(q);
        }
        c.send(200, json{{"status", "running"}, {"url", url}, {"user", u->name}});
    });
}

// Adds a meeting to a class: {"class_id", "provider", "meeting_id", "start_in_seconds", "minutes", optional
// "password", "topic", "zone", "join_url"}. Answers the new meeting's id.
bool addMeeting(Db &db, const json &j, std::string &error, std::int64_t &id)
{
    try {
        const int classId = j.at("class_id").get<int>();
        const std::string provider = j.at("provider").get<std::string>();
        if (provider != "Zoom" && provider != "BBB" && provider != "Jitsi") {
            error = "provider must be Zoom, BBB or Jitsi";
            return false;
        }
        auto opt = [&](const char *k) {
            return j.contains(k) && j[k].is_string() ? std::optional<std::string>(j[k].get<std::string>())
                                                     : std::optional<std::string>{};
        };
        insertMeeting(db, classId, provider, opt("meeting_id"), opt("password"), opt("topic").value_or("Added"),
                      nowSeconds() + j.at("start_in_seconds").get<std::int64_t>(), j.value("minutes", 60),
                      opt("zone").value_or("Z"), opt("datetime"), j.value("no_duration", false), opt("join_url"),
                      false);
        id = db.lastId();
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
}

} // namespace devserver

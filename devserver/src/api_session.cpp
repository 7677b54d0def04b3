// Sign-in, registration, profile read and sign-out.
#include "crypto.hpp"
#include "records.hpp"

#include <cmath>
#include <ctime>
#include <regex>

namespace devserver {

// Whole amounts go out as JSON integers, 5.0 as 5, while 2.5 stays a decimal. The limit of 1e15
// keeps the cast in range and within what a double holds exactly; infinities fail it and stay
// doubles.
json amountJson(double v)
{
    if (std::floor(v) == v && std::fabs(v) < 1e15) return static_cast<std::int64_t>(v);
    return v;
}

// Takes 1 to 12 decimal digits, with no sign or space; "007" gives 7 and "0" is accepted. The
// length cap keeps stoll from overflowing. On false, out is left as it was, so a caller's starting
// value survives.
bool parseId(const std::string &s, std::int64_t &out)
{
    if (s.empty() || s.size() > 12 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoll(s);
    return true;
}

// UTC to the second; the six zeros of the fraction are fixed text. minutesBetween reads the first
// 19 characters of this form, so a change here must be matched there.
std::string nowText()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000000Z", &tm);
    return buf;
}

// Gives a JSON null for an unknown id. Columns are read by position, so a new one belongs at the
// end of the SELECT. The left join keeps a user whose language code has no row; the language's id,
// name and direction are then null.
json userJson(Ctx &c, std::int64_t id)
{
    Stmt st(c.db(), "SELECT u.id, u.role_id, u.name, u.image, u.email, u.verify_mode, u.headline, u.phone, u.address, "
                    "u.city, u.country, u.state, u.zip, u.dob, u.about, u.short_details, u.facebook, u.twitter, "
                    "u.linkedin, u.instagram, u.youtube, l.id, u.language_code, l.name, u.balance, u.total_rating, "
                    "l.rtl, u.first_name, u.last_name, u.created_at "
                    "FROM users u LEFT JOIN languages l ON l.code = u.language_code WHERE u.id = ?");
    st.args(id);
    if (!st.step()) return nullptr;
    // Keeps a stored empty text apart from a missing value: the first goes out as "", the second
    // as null.
    auto optText = [&](int col) -> json {
        if (st.isNull(col)) return nullptr;
        return st.text(col);
    };
    auto optInt = [&](int col) -> json {
        if (st.isNull(col)) return nullptr;
        return st.i64(col);
    };
    // Without a picture, image is an empty text while photo and avatar are null; with one, the
    // three carry the same absolute address.
    std::string image = st.isNull(3) ? std::string() : c.originUrl(st.text(3));
    json u;
    u["id"] = st.i64(0);
    u["role_id"] = st.i64(1);
    u["name"] = st.text(2);
    u["photo"] = image.empty() ? json(nullptr) : json(image);
    u["image"] = image;
    u["avatar"] = image.empty() ? json(nullptr) : json(image);
    u["notification_preference"] = "mail";
    u["is_active"] = 1;
    u["username"] = nullptr;
    u["email"] = st.text(4);
    u["email_verify"] = st.text(5) == "verified" ? json("1") : json("0");
    u["headline"] = optText(6);
    u["phone"] = optText(7);
    u["address"] = optText(8);
    u["city"] = optInt(9);
    u["country"] = optInt(10);
    u["state"] = optInt(11);
    // The output follows the type SQLite stored: an integer goes out as a number, a text as text,
    // a null as null.
    u["zip"] = st.isInteger(12) ? json(st.i64(12)) : optText(12);
    u["dob"] = optText(13);
    u["about"] = optText(14);
    u["short_details"] = optText(15);
    u["facebook"] = optText(16);
    u["twitter"] = optText(17);
    u["linkedin"] = optText(18);
    u["instagram"] = optText(19);
    u["youtube"] = optText(20);
    u["subscribe"] = 0;
    u["provider"] = nullptr;
    u["provider_id"] = nullptr;
    // The language id goes out as a text of digits, unlike the user's and role's ids, which are
    // numbers.
    u["language_id"] = st.isNull(21) ? json(nullptr) : json(std::to_string(st.i64(21)));
    u["language_code"] = st.text(22);
    u["language_name"] = optText(23);
    u["status"] = 1;
    u["balance"] = amountJson(st.real(24));
    u["currency_id"] = 1;
    u["special_commission"] = nullptr;
    u["payout"] = nullptr;
    u["payout_icon"] = nullptr;
    u["payout_email"] = nullptr;
    u["referral"] = nullptr;
    u["added_by"] = 0;
    u["zoom_api_key_of_user"] = nullptr;
    u["zoom_api_serect_of_user"] = nullptr;
    u["bank_name"] = nullptr;
    u["branch_name"] = nullptr;
    u["bank_account_number"] = nullptr;
    u["account_holder_name"] = nullptr;
    u["bank_type"] = nullptr;
    u["subscription_method"] = nullptr;
    u["subscription_api_key"] = nullptr;
    u["subscription_api_status"] = 0;
    u["total_rating"] = st.isNull(25) ? json(nullptr) : json(st.real(25));
    u["language_rtl"] = st.isNull(26) ? json(nullptr) : json(st.i64(26));
    u["first_name"] = optText(27);
    u["last_name"] = optText(28);
    u["blocked_by_me"] = 0;
    return u;
}

namespace {

// A text of nothing but white space gives "". For " ab " the bounds are 1 and 2, hence the + 1 in
// the length.
std::string trim(const std::string &s)
{
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

} // namespace

// Login hands out a random token and stores its hash, Ctx::user finds the user by hashing what the
// client sends, and logout deletes by the same hash. The three must keep using one hash function.
void registerSessionApi(App &app)
{
    app.post("/api/login", [](Ctx &c) {
        auto email = trim(c.field("email"));
        // The password is not trimmed, here or at signup, so spaces at its ends are part of it.
        auto password = c.field("password");
        if (email.empty() || password.empty()) {
            c.envelope(422, false, "The email and password fields are required.", nullptr);
            return;
        }
        Stmt st(c.db(), "SELECT id, password_hash, verify_mode FROM users WHERE email = ? AND role_id = 3");
        st.args(email);
        // An unknown address and a wrong password get the same answer. The order matters too: the
        // hash column can be read just after step has found a row.
        if (!st.step() || !verifyPassword(password, st.text(1))) {
            c.envelope(401, false, "These credentials do not match our records.", nullptr);
            return;
        }
        auto id = st.i64(0);
        auto mode = st.text(2);
        // The raw token exists in this answer alone; the table gets its hash. Each login adds a
        // row, so earlier sessions of the user stay valid.
        auto token = randomHex(32);
        Stmt ins(c.db(), "INSERT INTO tokens(token_hash, user_id) VALUES(?, ?)");
        ins.args(sha256Hex(token), id).run();

        json data;
        data["access_token"] = token;
        data["token_type"] = "Bearer";
        // Any other mode leaves is_verify out of the answer altogether.
        if (mode == "verified")
            data["is_verify"] = 1;
        else if (mode == "zero")
            data["is_verify"] = 0;
        data["user"] = userJson(c, id);
        c.ok(data, "Logged in successfully");
    });

    app.post("/api/signup", [](Ctx &c) {
        auto name = trim(c.field("name"));
        auto email = trim(c.field("email"));
        auto phone = trim(c.field("phone"));
        auto password = c.field("password");
        auto confirmation = c.field("password_confirmation");

        json errors = json::object();
        auto add = [&](const char *key, const std::string &msg) {
            if (!errors.contains(key)) errors[key] = json::array();
            errors[key].push_back(msg);
        };
        if (name.empty()) add("name", "The name field is required.");
        static const std::regex mailRe(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)");
        if (email.empty())
            add("email", "The email field is required.");
        else if (!std::regex_match(email, mailRe))
            add("email", "The email must be a valid email address.");
        else {
            Stmt st(c.db(), "SELECT 1 FROM users WHERE email = ?");
            st.args(email);
            if (st.step()) add("email", "The email has already been taken.");
        }
        if (password.empty())
            add("password", "The password field is required.");
        else if (password.size() < 8)
            add("password", "The password must be at least 8 characters.");
        else if (password != confirmation)
            add("password", "The password confirmation does not match.");
        // The checks collect their messages first, so one answer reports the failing fields
        // together. The main message repeats one of them, and the list is known to be non-empty
        // here.
        if (!errors.empty()) {
            json body;
            body["success"] = false;
            body["message"] = errors.begin().value()[0];
            body["data"] = errors;
            c.send(422, body);
            return;
        }
        // New users get role 3, the one login asks for. An empty phone is stored as NULL, so the
        // profile shows null and not "".
        Stmt ins(c.db(), "INSERT INTO users(role_id, name, email, phone, password_hash, language_code, verify_mode) "
                         "VALUES(3, ?, ?, ?, ?, 'ar', 'verified')");
        ins.args(name, email, phone.empty() ? std::optional<std::string>{} : std::optional<std::string>{phone},
                 hashPassword(password))
            .run();
        auto id = c.db().lastId();
        c.ok(userJson(c, id), "Registration successful. You can now sign in.");
    });

    app.get("/api/user", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        c.ok(userJson(c, u->id), "User profile");
    });

    app.get("/api/logout", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        // requireUser has succeeded, so the header is known to start with "Bearer " and the substr
        // below stays in range. Just this session's row goes; the user's other sessions remain.
        auto auth = c.req.get_header_value("Authorization");
        Stmt del(c.db(), "DELETE FROM tokens WHERE token_hash = ?");
        del.args(sha256Hex(auth.substr(std::string("Bearer ").size()))).run();
        c.ok(nullptr, "Logged out successfully");
    });
}

} // namespace devserver

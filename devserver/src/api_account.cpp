// The student's own account: the profile update (with a picture), the password change and the deletion.
#include "crypto.hpp"
#include "records.hpp"

#include <fstream>
#include <regex>

namespace devserver {

namespace {

// Compared with std::string::size(), so it counts bytes: a letter outside ASCII counts more than
// once. The refusal in change-password spells the 8 out as text, so the two must change together.
constexpr std::size_t kShortestPassword = 8;
// 5,242,880 bytes, which the refusal text gives as 5120 kilobytes.
constexpr std::size_t kLargestPicture = 5 * 1024 * 1024;

// With "  Ann \n", b is 2 and e is 4, so substr(2, 3) gives "Ann".
std::string trim(const std::string &s)
{
    auto b = s.find_first_not_of(" \t\r\n");
    // Blank text has no first character to keep, and substr from npos would throw.
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The picture's kind by its first bytes ("" when it is neither PNG nor JPEG).
std::string pictureExtension(const std::string &bytes)
{
    static const std::string png("\x89PNG\r\n\x1a\n", 8);
    // Fewer than eight bytes compare unequal here, so a short or empty upload needs no size check
    // of its own.
    if (bytes.compare(0, png.size(), png) == 0) return "png";
    // The size test comes before the indexing. The casts matter where char is signed: there a 0xFF
    // byte reads as -1 and would not equal 0xFF.
    if (bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return "jpg";
    return "";
}

// A place id of the form: digits, or "null" / nothing for none. Anything else is refused.
bool placeValue(const std::string &text, std::optional<std::int64_t> &out)
{
    if (text.empty() || text == "null") {
        out.reset();
        return true;
    }
    std::int64_t id = 0;
    // out is written only after a good parse, so a refusal leaves it as it was.
    if (!parseId(text, id)) return false;
    out = id;
    return true;
}

// Shared by the password change and the deletion. A user without a row gives false, because step()
// is tested before the hash is read.
bool passwordMatches(Db &db, std::int64_t user, const std::string &password)
{
    Stmt st(db, "SELECT password_hash FROM users WHERE id = ?");
    st.args(user);
    return st.step() && verifyPassword(password, st.text(0));
}

} // namespace

void registerAccountApi(App &app)
{
    // Every field is checked before the picture is written, and the row is updated last, so a
    // refused field leaves neither a stray file nor a half-changed profile.
    app.post("/api/update-profile", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        const auto name = trim(c.field("name"));
        const auto email = trim(c.field("email"));
        static const std::regex mailRe(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)");
        if (name.empty() || email.empty()) {
            c.fail(422, name.empty() ? "The name field is required." : "The email field is required.");
            return;
        }
        if (!std::regex_match(email, mailRe)) {
            c.fail(422, "The email must be a valid email address.");
            return;
        }
        {
            // Leaving out the student's own row lets a profile be saved with its email unchanged.
            Stmt st(c.db(), "SELECT 1 FROM users WHERE email = ? AND id <> ?");
            st.args(email, u->id);
            if (st.step()) {
                c.fail(422, "The email has already been taken.");
                return;
            }
        }
        std::optional<std::int64_t> city, country, state;
        // Each field name travels with the address of the optional it fills. Spelling out the
        // first pair fixes the element type for the other two. The first bad value ends the
        // request.
        for (auto [key, out] : {std::pair{"city", &city}, {"country", &country}, {"state", &state}}) {
            if (!placeValue(c.field(key), *out)) {
                c.fail(422, std::string("The selected ") + key + " is invalid.");
                return;
            }
        }
        // Stays empty when no picture is sent, and coalesce in the update then keeps the stored
        // one.
        std::optional<std::string> image;
        if (c.req.has_file("image")) {
            const auto &file = c.req.get_file_value("image");
            const auto ext = pictureExtension(file.content);
            // The kind comes from the content, not from the sent name, yet a part without a file
            // name is refused even if its bytes are a picture.
            if (ext.empty() || file.filename.empty()) {
                c.fail(422, "The image must be a file of type: jpg, jpeg, png.");
                return;
            }
            if (file.content.size() > kLargestPicture) {
                c.fail(422, "The image may not be greater than 5120 kilobytes.");
                return;
            }
            // Stored under a name of the server's own: the sent name only says it was a picture.
            const std::string relative = "uploads/avatars/" + randomHex(12) + "." + ext;
            // The database gets the relative name; only the file system sees the full path.
            const auto path = c.app.publicDir() / relative;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream out(path, std::ios::binary);
            out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
            // This covers a failed open too, since writing to a stream that did not open leaves it
            // failed.
            if (!out) {
                c.fail(500, "The image could not be stored.");
                return;
            }
            image = relative;
        }
        // Other fields are kept as they were sent (an empty text stays empty).
        Stmt up(c.db(), "UPDATE users SET name = ?, email = ?, phone = ?, address = ?, city = ?, country = ?, "
                        "state = ?, zip = ?, about = ?, image = coalesce(?, image) WHERE id = ?");
        // The values bind by position, so their order must follow the columns in the statement,
        // with the user's id last.
        up.args(name, email, c.field("phone"), c.field("address"), city, country, state, c.field("zip"),
                c.field("about"), image, u->id)
            .run();
        c.ok(userJson(c, u->id), "Profile updated successfully");
    });

    app.post("/api/change-password", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        const auto oldPassword = c.field("old_password");
        const auto newPassword = c.field("new_password");
        const auto confirmation = c.field("confirm_password");
        // The old password is checked first, so a caller who does not know it learns nothing about
        // the new one. None of the three fields is trimmed: spaces count as part of a password.
        if (!passwordMatches(c.db(), u->id, oldPassword)) {
            c.fail(422, "Old password does not match.");
            return;
        }
        if (newPassword.size() < kShortestPassword) {
            c.fail(422, "The new password must be at least 8 characters.");
            return;
        }
        if (newPassword != confirmation) {
            c.fail(422, "The confirm password and new password must match.");
            return;
        }
        Stmt up(c.db(), "UPDATE users SET password_hash = ? WHERE id = ?");
        up.args(hashPassword(newPassword), u->id).run();
        c.ok(nullptr, "Password updated successfully");
    });

    app.post("/api/account-delete", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        // A wrong password is an answer, not an error: 200 with success false.
        if (!passwordMatches(c.db(), u->id, c.field("old_password"))) {
            c.envelope(200, false, "The password is incorrect.", nullptr);
            return;
        }
        // The account and everything that hangs on it (sessions, cart, enrolments) go.
        Stmt del(c.db(), "DELETE FROM users WHERE id = ?");
        // Only users is named here, so what happens to rows in other tables depends on the
        // schema's own rules for this delete.
        del.args(u->id).run();
        c.ok(nullptr, "Your account has been deleted.");
    });
}

} // namespace devserver

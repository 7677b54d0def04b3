// Site settings and translations.
#include "app.hpp"

namespace devserver {
namespace {

// A missing key gives an empty string, the same as a stored empty value. The SELECT is prepared
// anew on each call.
std::string setting(Db &db, const char *key)
{
    Stmt st(db, "SELECT value FROM settings WHERE key = ?");
    st.args(key);
    return st.step() ? st.text(0) : std::string();
}

json languageList(Db &db)
{
    json list = json::array();
    Stmt st(db, "SELECT id, code, name, native, rtl FROM languages ORDER BY id");
    while (st.step())
        list.push_back({{"id", st.i64(0)}, {"code", st.text(1)}, {"name", st.text(2)}, {"native", st.text(3)},
                        {"rtl", st.i64(4)}});
    return list;
}

} // namespace

void registerCoreApi(App &app)
{
    app.get("/api/settings", [](Ctx &c) {
        auto &db = c.db();
        // The settings keys double as the member names of the theme object, so a colour added to
        // this list appears in the reply under its own key.
        json theme;
        for (auto key : {"primary_color", "secondary_color", "footer_background_color", "footer_headline_color",
                         "footer_text_color", "footer_text_hover_color"})
            theme[key] = setting(db, key);
        json data;
        data["site_title"] = setting(db, "site_title");
        data["system_version"] = setting(db, "system_version");
        // std::stoi throws on text that does not begin with a number, the empty string included,
        // so this route needs both registration settings to be stored as numbers.
        data["student_reg"] = std::stoi(setting(db, "student_reg"));
        data["instructor_reg"] = std::stoi(setting(db, "instructor_reg"));
        data["theme_color"] = theme;
        data["currency_code"] = setting(db, "currency_code");
        data["currency_symbol"] = setting(db, "currency_symbol");
        c.ok(data, "Settings loaded");
    });

    // Language list: used by the language chooser (with headers) and by the filter panel (bare).
    app.get("/api/languages", [](Ctx &c) { c.ok(languageList(c.db()), "Languages"); });

    // The translation table: the signed-in student's language; otherwise the requested code when
    // it is known, Arabic by default.
    app.get("/api/get-lang", [](Ctx &c) {
        // A signed-in student with an empty languageCode falls through to the code parameter. If
        // that is missing too, the lookup runs with an empty code.
        std::string code;
        if (auto u = c.user()) code = u->languageCode;
        if (code.empty()) code = c.req.get_param_value("code");
        Stmt st(c.db(), "SELECT code, name, native, rtl, phrases FROM languages WHERE code = ?");
        st.args(code);
        if (!st.step()) {
            // The statement has to be reset before it can be bound and stepped again. This second
            // try also serves a student whose stored code has no row in languages.
            st.reset();
            st.args("ar");
            if (!st.step()) {
                c.fail(404, "Language not found");
                return;
            }
        }
        json data;
        data["code"] = st.text(0);
        data["name"] = st.text(1);
        data["native"] = st.text(2);
        data["rtl"] = st.i64(3);
        // The phrases column holds JSON text; parsing it nests the table as an object in the reply
        // instead of one long quoted string. Malformed text would throw here.
        data["lang"] = json::parse(st.text(4));
        c.ok(data, "Language loaded");
    });

    app.post("/api/set-lang", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        auto code = c.field("lang");
        Stmt st(c.db(), "SELECT 1 FROM languages WHERE code = ?");
        st.args(code);
        // An empty code is refused before the query is stepped. The check means that the code
        // written to the user below has a row in languages, which get-lang looks up later.
        if (code.empty() || !st.step()) {
            c.envelope(422, false, "The selected lang is invalid.", nullptr);
            return;
        }
        Stmt up(c.db(), "UPDATE users SET language_code = ? WHERE id = ?");
        up.args(code, u->id).run();
        c.ok(json{{"code", code}}, "Language changed successfully");
    });
}

} // namespace devserver

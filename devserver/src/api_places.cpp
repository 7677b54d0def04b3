// Place lists of the billing address and the profile: countries, the states of a country, the cities of a
// state. Country and state ids come as numbers; city ids as texts of digits, as some servers send them.
#include "records.hpp"

namespace devserver {

namespace {

// The places under one parent, or 404 when the path's id is not an id at all. An id that names no place
// has no children: an empty list.
void children(Ctx &c, const char *sql, const char *what, bool idsAsText)
{
    if (!c.requireUser()) return;
    std::int64_t parent = 0;
    if (!parseId(c.pathParam(1), parent)) {
        c.fail(404, std::string(what) + " not found");
        return;
    }
    json list = json::array();
    Stmt st(c.db(), sql);
    st.args(parent);
    while (st.step()) {
        json id = idsAsText ? json(std::to_string(st.i64(0))) : json(st.i64(0));
        list.push_back({{"id", id}, {"name", st.text(1)}});
    }
    c.ok(list, "Success");
}

} // namespace

void registerPlacesApi(App &app)
{
    app.get("/api/countries", [](Ctx &c) {
        if (!c.requireUser()) return;
        json list = json::array();
        Stmt st(c.db(), "SELECT id, name FROM countries WHERE active_status = 1 ORDER BY name");
        while (st.step()) list.push_back({{"id", st.i64(0)}, {"name", st.text(1)}});
        c.ok(list, "Success");
    });
    app.get(R"(/api/states/([^/]+))", [](Ctx &c) {
        children(c, "SELECT id, name FROM states WHERE country_id = ? ORDER BY id", "Country", false);
    });
    app.get(R"(/api/cities/([^/]+))", [](Ctx &c) {
        children(c, "SELECT id, name FROM cities WHERE state_id = ? ORDER BY id", "State", true);
    });
}

} // namespace devserver

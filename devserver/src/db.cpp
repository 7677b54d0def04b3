/*
 * Turns SQLite's C calls into objects that release their handles and report errors as DbError. A
 * Db opens the connection, a Stmt is prepared on it, bound, stepped and read column by column, and
 * a Tx brackets several statements. Stmt and Tx hold a reference to the Db, so it must outlive
 * them.
 */
#include "db.hpp"

namespace devserver {

Db::Db(const std::string &path)
{
    if (sqlite3_open_v2(path.c_str(), &h_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; it carries the message and
        // must be closed all the same.
        std::string msg = h_ ? sqlite3_errmsg(h_) : "out of memory";
        sqlite3_close(h_);
        throw DbError("cannot open database " + path + ": " + msg);
    }
    // A lock held by another connection is waited for up to 5000 ms before a call fails as busy.
    sqlite3_busy_timeout(h_, 5000);
    execScript("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
}

Db::~Db() { sqlite3_close(h_); }

void Db::fail(const char *what) const
{
    throw DbError(std::string(what) + ": " + sqlite3_errmsg(h_));
}

void Db::execScript(const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(h_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown";
        sqlite3_free(err);
        throw DbError("sql script failed: " + msg);
    }
}

// IMMEDIATE takes the write lock at the start, so a conflict shows up here and not at a later
// statement.
Db::Tx::Tx(Db &db) : db_(db) { db_.execScript("BEGIN IMMEDIATE"); }
Db::Tx::~Tx()
{
    // Reached without commit(), for instance while an exception unwinds; an error from ROLLBACK is
    // swallowed because a destructor must not throw.
    if (!done_) {
        try {
            db_.execScript("ROLLBACK");
        } catch (...) {
        }
    }
}
void Db::Tx::commit()
{
    db_.execScript("COMMIT");
    // Set only after COMMIT succeeded, so a failed commit is still rolled back.
    done_ = true;
}

Stmt::Stmt(Db &db, std::string_view sql) : db_(db)
{
    if (sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &st_, nullptr) != SQLITE_OK)
        db.fail("prepare");
}

Stmt::~Stmt() { sqlite3_finalize(st_); }

Stmt &Stmt::bind(int idx, std::int64_t v)
{
    if (sqlite3_bind_int64(st_, idx, v) != SQLITE_OK) db_.fail("bind");
    return *this;
}
Stmt &Stmt::bind(int idx, double v)
{
    if (sqlite3_bind_double(st_, idx, v) != SQLITE_OK) db_.fail("bind");
    return *this;
}
Stmt &Stmt::bind(int idx, std::string_view v)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may die before step().
    if (sqlite3_bind_text(st_, idx, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        db_.fail("bind");
    return *this;
}
Stmt &Stmt::bindNull(int idx)
{
    if (sqlite3_bind_null(st_, idx) != SQLITE_OK) db_.fail("bind");
    return *this;
}

bool Stmt::step()
{
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.fail("step");
}

void Stmt::run()
{
    while (step()) {
    }
}

void Stmt::reset()
{
    sqlite3_reset(st_);
    // sqlite3_reset keeps the bound values; clearing them makes parameters that are not bound
    // again NULL.
    sqlite3_clear_bindings(st_);
}

bool Stmt::isNull(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
bool Stmt::isInteger(int col) const { return sqlite3_column_type(st_, col) == SQLITE_INTEGER; }
std::int64_t Stmt::i64(int col) const { return sqlite3_column_int64(st_, col); }
double Stmt::real(int col) const { return sqlite3_column_double(st_, col); }
std::string Stmt::text(int col) const
{
    auto p = sqlite3_column_text(st_, col);
    // The byte count is asked for after the conversion to text and keeps embedded zero bytes; NULL
    // gives an empty string.
    return p ? std::string(reinterpret_cast<const char *>(p), sqlite3_column_bytes(st_, col)) : std::string();
}
std::optional<std::string> Stmt::optText(int col) const
{
    if (isNull(col)) return std::nullopt;
    return text(col);
}

} // namespace devserver

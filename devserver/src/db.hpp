// Thin RAII layer over SQLite: one connection, prepared statements only.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace devserver {

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Db;

class Stmt {
public:
    Stmt(Db &db, std::string_view sql);
    ~Stmt();
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    Stmt &bind(int idx, std::int64_t v);
    Stmt &bind(int idx, int v) { return bind(idx, static_cast<std::int64_t>(v)); }
    Stmt &bind(int idx, double v);
    Stmt &bind(int idx, std::string_view v);
    Stmt &bind(int idx, const char *v) { return bind(idx, std::string_view(v)); }
    Stmt &bind(int idx, const std::string &v) { return bind(idx, std::string_view(v)); }
    Stmt &bindNull(int idx);
    template <typename T>
    Stmt &bind(int idx, const std::optional<T> &v) { return v ? bind(idx, *v) : bindNull(idx); }

    // Binds all arguments from position 1 on.
    template <typename... A>
    Stmt &args(const A &...a) {
        int i = 0;
        (bind(++i, a), ...);
        return *this;
    }

    bool step();       // true while a row is available
    void run();        // step to completion (INSERT/UPDATE/DELETE)
    void reset();

    bool isNull(int col) const;
    bool isInteger(int col) const; // the value is stored as an integer (a column without a type keeps it)
    std::int64_t i64(int col) const;
    int i32(int col) const { return static_cast<int>(i64(col)); }
    double real(int col) const;
    std::string text(int col) const;
    std::optional<std::string> optText(int col) const;

private:
    Db &db_;
    sqlite3_stmt *st_ = nullptr;
};

class Db {
public:
    explicit Db(const std::string &path);
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    // Runs fixed SQL text (schema); never built from outside input.
    void execScript(const char *sql);
    std::int64_t lastId() const { return sqlite3_last_insert_rowid(h_); }
    int changes() const { return sqlite3_changes(h_); }
    sqlite3 *handle() const { return h_; }
    [[noreturn]] void fail(const char *what) const;

    // Transaction helper.
    class Tx {
    public:
        explicit Tx(Db &db);
        ~Tx();
        void commit();
    private:
        Db &db_;
        bool done_ = false;
    };

private:
    sqlite3 *h_ = nullptr;
};

} // namespace devserver

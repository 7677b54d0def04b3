/*
 * Creates, drops and fills the SQLite database of the development server. seedAll is the way in:
 * it runs the seed steps in one transaction on a schema that createSchema has already built, then
 * records the time and the schema fingerprint. The steps insert rows with fixed ids that later
 * steps refer to, so their order matters and the tables must be empty beforehand. Languages and
 * students come first because seedCatalogue, in seed_catalogue.cpp, hangs courses and enrolments
 * on them. Some steps also write pictures and documents below publicDir, and the rows store their
 * relative paths.
 */
#include "seed.hpp"

#include "crypto.hpp"
#include "png.hpp"

#include <chrono>
#include <ctime>

namespace devserver {

namespace {

// schemaFingerprint hashes this exact text, so even a changed space gives a new fingerprint. There
// is no IF NOT EXISTS, so the script fails on a database that already holds these tables. A table
// added here also needs its line in kDrop. users.zip has no type on purpose of storage: SQLite
// then keeps the value as bound, so "16000" stays text and 11511 stays an integer, where a TEXT
// column would turn the number into text. The NOCASE collation makes two e-mails that differ only
// in ASCII case collide.
const char *kSchema = R"SQL(
CREATE TABLE seed_info(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE languages(
  id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE, name TEXT NOT NULL, native TEXT NOT NULL,
  rtl INTEGER NOT NULL, phrases TEXT NOT NULL);
CREATE TABLE users(
  id INTEGER PRIMARY KEY, role_id INTEGER NOT NULL DEFAULT 3, name TEXT NOT NULL,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE, phone TEXT, password_hash TEXT NOT NULL,
  image TEXT, headline TEXT, about TEXT, short_details TEXT, address TEXT, city INTEGER, country INTEGER,
  state INTEGER, zip, dob TEXT, language_code TEXT NOT NULL DEFAULT 'ar',
  verify_mode TEXT NOT NULL DEFAULT 'verified', total_rating REAL, balance REAL NOT NULL DEFAULT 0,
  first_name TEXT, last_name TEXT, facebook TEXT, twitter TEXT, linkedin TEXT, instagram TEXT, youtube TEXT,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE tokens(
  token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE categories(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_en TEXT NOT NULL, color INTEGER NOT NULL,
  count_style TEXT NOT NULL DEFAULT 'int', position INTEGER NOT NULL);
CREATE TABLE levels(id INTEGER PRIMARY KEY, title TEXT NOT NULL, title_en TEXT NOT NULL);
CREATE TABLE courses(
  id INTEGER PRIMARY KEY, title TEXT NOT NULL, title_en TEXT NOT NULL, slug TEXT NOT NULL,
  category_id INTEGER NOT NULL REFERENCES categories(id), level_id INTEGER REFERENCES levels(id),
  language_id INTEGER REFERENCES languages(id), instructor_id INTEGER NOT NULL REFERENCES users(id),
  price REAL NOT NULL, discount_price REAL, image TEXT NOT NULL, thumbnail TEXT NOT NULL,
  about TEXT, requirements TEXT, outcomes TEXT, duration TEXT, trailer_link TEXT,
  host TEXT NOT NULL DEFAULT 'Youtube', popular INTEGER NOT NULL DEFAULT 0, type INTEGER NOT NULL DEFAULT 1,
  status INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL);
CREATE TABLE chapters(
  id INTEGER PRIMARY KEY, course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  name TEXT NOT NULL, position INTEGER NOT NULL);
CREATE TABLE lessons(
  id INTEGER PRIMARY KEY, course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  chapter_id INTEGER NOT NULL REFERENCES chapters(id) ON DELETE CASCADE, name TEXT NOT NULL,
  description TEXT, host TEXT, video_url TEXT, duration TEXT, is_lock INTEGER NOT NULL DEFAULT 1,
  is_quiz INTEGER NOT NULL DEFAULT 0, quiz_id INTEGER, position INTEGER NOT NULL);
CREATE TABLE quizzes(
  id INTEGER PRIMARY KEY, title TEXT NOT NULL, title_en TEXT NOT NULL, category_id INTEGER,
  instructor_id INTEGER, course_id INTEGER, percentage INTEGER NOT NULL DEFAULT 50,
  instruction TEXT, duration INTEGER, per_question_time INTEGER, random_question INTEGER NOT NULL DEFAULT 0,
  question_time_type INTEGER NOT NULL DEFAULT 1, price REAL NOT NULL DEFAULT 0, image TEXT,
  question_review INTEGER NOT NULL DEFAULT 1, show_result_each_submit INTEGER NOT NULL DEFAULT 0,
  losing_focus INTEGER, multiple_attend INTEGER NOT NULL DEFAULT 1, attempt_limit INTEGER,
  created_at TEXT NOT NULL);
CREATE TABLE quiz_questions(
  id INTEGER PRIMARY KEY, quiz_id INTEGER NOT NULL REFERENCES quizzes(id) ON DELETE CASCADE,
  type TEXT NOT NULL, question TEXT NOT NULL, marks REAL NOT NULL, position INTEGER NOT NULL, image TEXT);
CREATE TABLE quiz_options(
  id INTEGER PRIMARY KEY, question_id INTEGER NOT NULL REFERENCES quiz_questions(id) ON DELETE CASCADE,
  title TEXT NOT NULL, correct INTEGER NOT NULL, position INTEGER NOT NULL);
CREATE TABLE course_files(
  id INTEGER PRIMARY KEY, course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  file_name TEXT, file TEXT NOT NULL, lock_status INTEGER NOT NULL DEFAULT 0,
  status INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL);
CREATE TABLE reviews(
  id INTEGER PRIMARY KEY, course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, star REAL NOT NULL, comment TEXT,
  created_at TEXT NOT NULL);
CREATE TABLE comments(
  id INTEGER PRIMARY KEY, course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL, comment TEXT NOT NULL,
  created_at TEXT NOT NULL);
CREATE TABLE enrolls(
  id INTEGER PRIMARY KEY, course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, tracking TEXT, price REAL NOT NULL DEFAULT 0,
  completion INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL, UNIQUE(course_id, user_id));
CREATE TABLE quiz_tests(
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  course_id INTEGER NOT NULL, quiz_id INTEGER NOT NULL, start_at TEXT NOT NULL, end_at TEXT,
  closed INTEGER NOT NULL DEFAULT 0, publish INTEGER NOT NULL DEFAULT 0);
CREATE TABLE quiz_answers(
  id INTEGER PRIMARY KEY, test_id INTEGER NOT NULL REFERENCES quiz_tests(id) ON DELETE CASCADE,
  question_id INTEGER NOT NULL, type TEXT NOT NULL, ans TEXT NOT NULL, UNIQUE(test_id, question_id));
CREATE TABLE carts(
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE, tracking TEXT NOT NULL,
  price REAL NOT NULL, created_at TEXT NOT NULL, UNIQUE(user_id, course_id));
CREATE TABLE countries(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, iso3 TEXT NOT NULL, iso2 TEXT NOT NULL, phonecode TEXT NOT NULL,
  currency TEXT NOT NULL, capital TEXT NOT NULL, active_status INTEGER NOT NULL DEFAULT 1);
CREATE TABLE states(
  id INTEGER PRIMARY KEY, country_id INTEGER NOT NULL REFERENCES countries(id), name TEXT NOT NULL);
CREATE TABLE cities(
  id INTEGER PRIMARY KEY, state_id INTEGER NOT NULL REFERENCES states(id), name TEXT NOT NULL);
CREATE TABLE coupons(
  id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE, kind TEXT NOT NULL, value REAL NOT NULL,
  min_total REAL NOT NULL DEFAULT 0, active INTEGER NOT NULL DEFAULT 1);
CREATE TABLE cart_coupons(user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE, code TEXT NOT NULL);
CREATE TABLE billing_addresses(
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, tracking_id TEXT,
  first_name TEXT, last_name TEXT, company_name TEXT, country_id INTEGER, state_id INTEGER, city_id INTEGER,
  address1 TEXT, address2 TEXT, zip_code TEXT, phone TEXT, email TEXT, details TEXT, payment_method TEXT,
  created_at TEXT NOT NULL);
CREATE TABLE orders(
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, tracking TEXT NOT NULL,
  amount REAL NOT NULL, billing_id INTEGER, status TEXT NOT NULL, gateway TEXT, provider_ref TEXT,
  created_at TEXT NOT NULL);
CREATE TABLE meetings(
  id INTEGER PRIMARY KEY, class_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  provider TEXT NOT NULL, meeting_id TEXT, password TEXT, topic TEXT, start_at INTEGER NOT NULL,
  minutes INTEGER NOT NULL, zone TEXT NOT NULL DEFAULT 'Z', datetime_text TEXT,
  duration_null INTEGER NOT NULL DEFAULT 0, join_url TEXT, seeded INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL);
CREATE TABLE order_items(
  order_id INTEGER NOT NULL REFERENCES orders(id) ON DELETE CASCADE, course_id INTEGER NOT NULL, price REAL NOT NULL);
)SQL";

const char *kDrop = R"SQL(
PRAGMA foreign_keys = OFF;
DROP TABLE IF EXISTS meetings;
DROP TABLE IF EXISTS order_items; DROP TABLE IF EXISTS orders; DROP TABLE IF EXISTS billing_addresses;
DROP TABLE IF EXISTS cart_coupons; DROP TABLE IF EXISTS quiz_answers; DROP TABLE IF EXISTS quiz_tests; DROP TABLE IF EXISTS coupons; DROP TABLE IF EXISTS carts; DROP TABLE IF EXISTS enrolls;
DROP TABLE IF EXISTS comments; DROP TABLE IF EXISTS reviews; DROP TABLE IF EXISTS course_files;
DROP TABLE IF EXISTS lessons; DROP TABLE IF EXISTS quiz_options; DROP TABLE IF EXISTS quiz_questions; DROP TABLE IF EXISTS quizzes; DROP TABLE IF EXISTS chapters;
DROP TABLE IF EXISTS courses; DROP TABLE IF EXISTS levels; DROP TABLE IF EXISTS categories;
DROP TABLE IF EXISTS tokens; DROP TABLE IF EXISTS users; DROP TABLE IF EXISTS languages;
DROP TABLE IF EXISTS settings; DROP TABLE IF EXISTS seed_info;
DROP TABLE IF EXISTS cities; DROP TABLE IF EXISTS states; DROP TABLE IF EXISTS countries;
PRAGMA foreign_keys = ON;
)SQL";

// Draws a simple portrait, a head above a pair of shoulders, in one colour on a plain background
// and saves it to the given path.
void avatar(const std::filesystem::path &file, Rgb bg, Rgb fg)
{
    Canvas c(160, 160, bg);
    c.circle(80, 62, 30, fg);
    // Centred at y 150 with radius 55, this circle runs from y 95 to 205 on a canvas 160 high, so
    // only its upper part shows and reads as shoulders. The head ends at y 92, which leaves a
    // narrow gap between the two.
    c.circle(80, 150, 55, fg);
    c.save(file);
}

} // namespace

// Expects a database without these tables, either new or just cleared by dropSchema.
void createSchema(Db &db) { db.execScript(kSchema); }
// Keeps the first 16 hex digits of the SHA-256, that is 64 bits, which is plenty to tell one
// schema text from another. seedAll stores the value, so a database can be compared with the
// schema compiled into the program.
std::string schemaFingerprint() { return sha256Hex(kSchema).substr(0, 16); }
// Removes the tables with their rows; files written below publicDir stay where they are.
void dropSchema(Db &db) { db.execScript(kDrop); }

// Fills an empty schema from start to end. seedCatalogue needs the language ids 1 and 2 from
// seedCore and user 1 from seedUsers, because its courses and enrolments refer to them through
// foreign keys.
void seedAll(Db &db, const Options &opts, const std::filesystem::path &publicDir)
{
    // An exception in any step leaves the function before commit is reached, so no half-filled
    // database is committed. Pictures and documents are outside the transaction, so a failed run
    // can still leave files on disk.
    Db::Tx tx(db);
    seedCore(db, publicDir);
    seedPlaces(db);
    seedUsers(db, publicDir);
    seedCatalogue(db, opts, publicDir);
    seedPayments(db, publicDir);
    // datetime('now') gives UTC. Both seed_info rows are written in the same transaction as the
    // data, so finding them means that the steps above ran to their end.
    Stmt(db, "INSERT INTO seed_info(key, value) VALUES('seeded_at', datetime('now'))").run();
    Stmt(db, "INSERT INTO seed_info(key, value) VALUES('schema', ?)").args(schemaFingerprint()).run();
    tx.commit();
}

// Writes the site settings and the two interface languages. The directory parameter has no name
// because nothing here writes a file.
void seedCore(Db &db, const std::filesystem::path &)
{
    const std::pair<const char *, const char *> settings[] = {
        {"site_title", "فيلورا"},
        {"system_version", "5.4"},
        {"student_reg", "1"},
        {"instructor_reg", "0"},
        {"currency_code", "DZD"},
        {"currency_symbol", "دج"},
        {"primary_color", "#6D55FF"},
        {"secondary_color", "#D7598F"},
        {"footer_background_color", "#1B1A33"},
        {"footer_headline_color", "#FFFFFF"},
        {"footer_text_color", "#C9C8D9"},
        {"footer_text_hover_color", "#FF9800"},
    };
    Stmt s(db, "INSERT INTO settings(key, value) VALUES(?, ?)");
    // SQLite refuses new bindings on a statement that has run and has not been reset, hence the
    // reset after each row. The same args, run, reset pattern is used throughout the seed code
    // wherever a statement is reused.
    for (auto &[k, v] : settings) {
        s.args(k, v).run();
        s.reset();
    }
    Stmt l(db, "INSERT INTO languages(id, code, name, native, rtl, phrases) VALUES(?, ?, ?, ?, ?, ?)");
    // The ids are fixed because courses.language_id refers to them: 1 is Arabic, written from
    // right to left (rtl 1), and 2 is English. The phrases column receives the whole translation
    // table as JSON text.
    l.args(1, "ar", "Arabic", "العربية", 1, kLangArJson).run();
    l.reset();
    l.args(2, "en", "English", "English", 0, kLangEnJson).run();
}

// Inserts countries, then states, then cities, since each level refers to the one before it
// through a foreign key. The ids are written out because seedUsers puts them straight into the
// student profiles.
void seedPlaces(Db &db)
{
    struct CountryRow {
        int id;
        const char *name, *iso3, *iso2, *phonecode, *currency, *capital;
    };
    // Monaco has no states: its state and city lists are empty.
    const CountryRow countries[] = {
        {1, "Algeria", "DZA", "DZ", "213", "DZD", "Algiers"},
        {2, "Egypt", "EGY", "EG", "20", "EGP", "Cairo"},
        {3, "Morocco", "MAR", "MA", "212", "MAD", "Rabat"},
        {4, "Tunisia", "TUN", "TN", "216", "TND", "Tunis"},
        {5, "United Kingdom", "GBR", "GB", "44", "GBP", "London"},
        {6, "Monaco", "MCO", "MC", "377", "EUR", "Monaco"},
    };
    Stmt c(db, "INSERT INTO countries(id, name, iso3, iso2, phonecode, currency, capital) VALUES(?, ?, ?, ?, ?, ?, ?)");
    for (const auto &r : countries) {
        c.args(r.id, r.name, r.iso3, r.iso2, r.phonecode, r.currency, r.capital).run();
        c.reset();
    }
    // Serves two tables: parent is a country id in the list of states and a state id in the list
    // of cities.
    struct PlaceRow {
        int id, parent;
        const char *name;
    };
    // Tizi Ouzou has no cities.
    const PlaceRow states[] = {
        {1, 1, "Algiers"},  {2, 1, "Oran"},  {3, 1, "Constantine"},       {4, 1, "Tizi Ouzou"},
        {5, 2, "Cairo"},    {6, 2, "Alexandria"}, {7, 2, "Giza"},          {8, 3, "Casablanca-Settat"},
        {9, 3, "Rabat-Salé-Kénitra"}, {10, 4, "Tunis"}, {11, 4, "Sfax"},  {12, 5, "England"},
        {13, 5, "Scotland"}, {14, 5, "Wales"},
    };
    Stmt s(db, "INSERT INTO states(id, country_id, name) VALUES(?, ?, ?)");
    for (const auto &r : states) {
        s.args(r.id, r.parent, r.name).run();
        s.reset();
    }
    // A chain can be followed by its numbers: city 20, Leeds, has parent 12, England, whose own
    // parent is 5, United Kingdom. The English student in seedUsers carries the same three ids, so
    // renumbering a row here means changing the profiles too.
    const PlaceRow cities[] = {
        {1, 1, "Algiers"},      {2, 1, "Bab Ezzouar"}, {3, 1, "Cheraga"},   {4, 2, "Oran"},
        {5, 2, "Es Senia"},     {6, 3, "Constantine"}, {7, 3, "El Khroub"}, {8, 5, "Cairo"},
        {9, 5, "Nasr City"},    {10, 6, "Alexandria"}, {11, 7, "Giza"},     {12, 7, "6th of October City"},
        {13, 8, "Casablanca"},  {14, 8, "Settat"},     {15, 9, "Rabat"},    {16, 9, "Salé"},
        {17, 10, "Tunis"},      {18, 11, "Sfax"},      {19, 12, "London"},  {20, 12, "Leeds"},
        {21, 12, "Manchester"}, {22, 13, "Edinburgh"}, {23, 13, "Glasgow"}, {24, 14, "Cardiff"},
    };
    Stmt t(db, "INSERT INTO cities(id, state_id, name) VALUES(?, ?, ?)");
    for (const auto &r : cities) {
        t.args(r.id, r.parent, r.name).run();
        t.reset();
    }
}

// Creates the six student accounts, each standing for one shape of profile or sign-in answer.
// Their ids are 1 to 4, 20 and 21; seedCatalogue takes 5 to 8 for reviewers and 10 to 16 for
// instructors, so a new student needs an id outside those ranges.
void seedUsers(Db &db, const std::filesystem::path &publicDir)
{
    avatar(publicDir / "uploads/avatars/student.png", colorFromHex(0x6D55FF), colorFromHex(0xF3E9FF));
    avatar(publicDir / "uploads/avatars/english.png", colorFromHex(0x2E9E6B), colorFromHex(0xE6FFF2));

    // Hashed once and stored for all six students, so they share one password.
    const std::string pw = hashPassword("student123");
    // The role is the literal 3, so the arguments go from the id straight to the name. The place
    // columns run city, country, state, not from small to large: the values 20, 5, 12 mean Leeds,
    // United Kingdom, England. Empty optionals fill the columns for which a student has no value.
    Stmt st(db, "INSERT INTO users(id, role_id, name, email, phone, password_hash, image, headline, about, "
                "short_details, address, city, country, state, zip, dob, language_code, verify_mode, total_rating, "
                "balance, first_name, last_name) "
                "VALUES(?, 3, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Verified student with a full profile.
    st.args(1, "سارة بن علي", "student@vellora.test", "+213555010203", pw, "uploads/avatars/student.png",
            "طالبة علوم الحاسوب", "أتعلم البرمجة وتصميم الواجهات في وقت فراغي.", "طالبة في السنة الثالثة",
            "12 شارع الاستقلال", 1, 1, 1, "16000", "2001-04-12", "ar", "verified", 4.5, 6000.0, "سارة",
            "بن علي")
        .run();
    st.reset();
    // Login answer without is_verify (e-mail not verified yet).
    st.args(2, "كريم منصوري", "unverified@vellora.test", "+213555040506", pw, std::optional<std::string>{},
            std::optional<std::string>{}, std::optional<std::string>{}, std::optional<std::string>{},
            std::optional<std::string>{}, std::optional<int>{}, std::optional<int>{}, std::optional<int>{},
            std::optional<std::string>{}, std::optional<std::string>{}, "ar", "absent", std::optional<double>{},
            0.0, "كريم", "منصوري")
        .run();
    st.reset();
    // Login answer with is_verify 0.
    st.args(3, "ليلى حداد", "pending@vellora.test", "+213555070809", pw, std::optional<std::string>{},
            std::optional<std::string>{}, std::optional<std::string>{}, std::optional<std::string>{},
            std::optional<std::string>{}, std::optional<int>{}, std::optional<int>{}, std::optional<int>{},
            std::optional<std::string>{}, std::optional<std::string>{}, "ar", "zero", std::optional<double>{},
            0.0, "ليلى", "حداد")
        .run();
    st.reset();
    // A verified student who reads the interface in English.
    st.args(4, "Adam Clarke", "english@vellora.test", "+447700900123", pw, "uploads/avatars/english.png",
            "Product designer", "Learning Arabic and data analysis.", "Designer from Leeds", "4 Park Row", 20, 5,
            12, "LS1 5HD", "1994-09-30", "en", "verified", 4.0, 250.0, "Adam", "Clarke")
        .run();
    // City, country and state in users are plain integers without foreign keys, which is why the
    // next row can store 0 for a city and a state that no table holds. Its country, 6, is Monaco,
    // the one country seeded without states.
    st.reset();
    // A student whose profile names a country but no state (state 0, city 0).
    st.args(20, "ياسين بلقاسم", "nostate@vellora.test", "+37799001122", pw, std::optional<std::string>{},
            std::optional<std::string>{}, "مهتم بتحليل البيانات.", std::optional<std::string>{},
            "7 Avenue de la Costa", 0, 6, 0, "98000", "1999-02-17", "ar", "verified", std::optional<double>{}, 0.0,
            "ياسين", "بلقاسم")
        .run();
    st.reset();
    // A student whose postal code the server keeps as a number (the JSON carries "zip": 11511).
    st.args(21, "رانية زروقي", "zipnumber@vellora.test", "+201001234567", pw, std::optional<std::string>{},
            std::optional<std::string>{}, std::optional<std::string>{}, std::optional<std::string>{},
            "15 شارع التحرير", 8, 2, 5, 11511, "2000-11-05", "ar", "verified", std::optional<double>{}, 0.0, "رانية",
            "زروقي")
        .run();
}

} // namespace devserver

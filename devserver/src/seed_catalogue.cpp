// The demo academy: instructors, categories, courses with curricula, classes, quizzes, reviews, coupons.
#include "crypto.hpp"
#include "files.hpp"
#include "png.hpp"
#include "seed.hpp"

#include <array>
#include <string>

namespace devserver {
namespace {

// One row of the category list. The position in the array decides the rest: row 0 becomes category
// id 1, and the same number is stored as its display position.
struct CategorySeed {
    const char *name;
    const char *nameEn;
    std::uint32_t color;
    const char *countStyle; // how /top-categories writes an empty category's count
};

// Six categories with courses, then three empty ones whose counts come as 0, 0.0 and "0".
const CategorySeed kCategories[] = {
    {"البرمجة وتطوير الويب", "Programming", 0x569AFF, "int"},
    {"التصميم", "Design", 0x6D55FF, "int"},
    {"الأعمال والتسويق", "Business", 0xD764FF, "int"},
    {"اللغات", "Languages", 0xFF9800, "int"},
    {"العلوم والرياضيات", "Science and Math", 0x2E9E6B, "int"},
    {"التصوير وصناعة الفيديو", "Photography and Video", 0xE0475B, "int"},
    {"الموسيقى", "Music", 0x8D6E63, "zero_int"},
    {"الصحة واللياقة", "Health and Fitness", 0x26A69A, "zero_real"},
    {"التنمية الذاتية", "Personal Growth", 0x7E57C2, "zero_text"},
};

// One teacher account. Row i becomes user kFirstInstructorId + i, so the order of the rows decides
// who teaches what.
struct InstructorSeed {
    const char *name;
    const char *email;
    const char *headline;
    const char *about;
    double rating;
};

// The first six rows stand in the order of the first six categories, because a course finds its
// teacher by arithmetic: category 5 gives 10 + 5 - 1 = 14, the fifth row. Inserting a row in the
// middle would shift the teachers of the later categories. The seventh row matches no course
// category and is reached through kMathildeId alone.
const InstructorSeed kInstructors[] = {
    {"د. يوسف العمري", "youssef.omari@vellora.test", "مهندس برمجيات ومدرّب معتمد",
     "أكثر من خمس عشرة سنة في تطوير الأنظمة وتدريس البرمجة في الجامعات.", 4.8},
    {"مريم الصالح", "mariam.saleh@vellora.test", "مصممة واجهات ومستشارة تجربة مستخدم",
     "صممت منتجات رقمية لشركات ناشئة في المنطقة العربية.", 4.7},
    {"أحمد بلقاسم", "ahmed.belkacem@vellora.test", "خبير تسويق رقمي وإدارة مشاريع",
     "يدير وكالة تسويق رقمي ويحمل شهادة PMP.", 4.5},
    {"Sophie Martin", "sophie.martin@vellora.test", "Language teacher (CELTA)",
     "Has taught English and French to adult learners for twelve years.", 4.9},
    {"د. نادية قاسمي", "nadia.kacimi@vellora.test", "أستاذة الرياضيات التطبيقية",
     "باحثة في الإحصاء وتعلّم الآلة، تحب تبسيط العلوم.", 4.6},
    {"عمر التلمساني", "omar.tlemcani@vellora.test", "مصور ومخرج أفلام وثائقية",
     "عمل مع قنوات تلفزيونية ومهرجانات أفلام قصيرة.", 4.4},
    // Teaches one course and one quiz of the sciences; her name holds "Math" where their titles do not.
    {"Mathilde Roy", "mathilde.roy@vellora.test", "Applied mathematics tutor",
     "Teaches linear algebra and statistics to engineers.", 4.7},
};
// Must stay equal to kFirstInstructorId plus the index of her row: 10 + 6 = 16. If rows are added
// before hers, this number has to follow.
constexpr int kMathildeId = 16;
// The student's course whose Files tab lists every kind of course file.
constexpr int kFilesCourseId = 4;
// Leaves the ids below 10 to the students and reviewers; the seven instructors occupy 10 to 16.
constexpr int kFirstInstructorId = 10;

// A course template. The main loop turns row i into course i + 1 and, when more courses are asked
// for, uses the rows again for further cohorts.
struct CourseSeed {
    int category; // 1-based
    const char *title;
    const char *titleEn;
    int level;    // 1..3
    int language; // 1 = ar, 2 = en
    double price;
    // Stored as NULL in discount_price when 0, so a course without a discount differs from one
    // reduced to nothing.
    double discount; // 0 = none
    bool popular;
};

// The row order is part of the data. Course ids follow from it, and the code below names some of
// them: 4 for the file list, 29 and 35 for the extra chapter, 32 for Mathilde, and the list of
// courses the student owns. There are seven rows for each of the six categories, so a row added
// anywhere but at the end moves the ids after it and breaks those links.
const CourseSeed kCourses[] = {
    {1, "أساسيات البرمجة بلغة بايثون", "Python Programming Basics", 1, 1, 2500, 0, true},
    {1, "مدخل إلى HTML و CSS", "Introduction to HTML and CSS", 1, 1, 0, 0, true},
    {1, "JavaScript الحديثة من الصفر إلى الاحتراف", "Modern JavaScript from Zero", 2, 1, 3000, 2400, true},
    {1, "تطوير تطبيقات الويب باستخدام React", "Web Apps with React", 2, 1, 4500, 3600, false},
    {1, "Data Structures and Algorithms in C++", "Data Structures and Algorithms in C++", 3, 2, 5000, 0, false},
    {1, "قواعد البيانات و SQL للمبتدئين", "Databases and SQL for Beginners", 1, 1, 0, 0, false},
    {1, "Git and GitHub Essentials", "Git and GitHub Essentials", 1, 2, 1200, 0, false},
    {2, "أساسيات التصميم الجرافيكي", "Graphic Design Basics", 1, 1, 2000, 0, true},
    {2, "تصميم واجهات المستخدم وتجربة المستخدم", "UI and UX Design", 2, 1, 3500, 2800, true},
    {2, "Figma for Product Designers", "Figma for Product Designers", 2, 2, 2800, 0, false},
    {2, "فن الخط العربي الرقمي", "Digital Arabic Calligraphy", 1, 1, 0, 0, false},
    {2, "نظرية الألوان في التصميم", "Colour Theory in Design", 1, 1, 1500, 0, false},
    {2, "تصميم الشعارات والهوية البصرية", "Logo and Brand Identity Design", 2, 1, 3200, 2500, false},
    {2, "Motion Design Fundamentals", "Motion Design Fundamentals", 3, 2, 4000, 0, false},
    {3, "مبادئ التسويق الرقمي", "Digital Marketing Principles", 1, 1, 2200, 0, true},
    {3, "إدارة المشاريع الاحترافية", "Professional Project Management", 2, 1, 4200, 3500, false},
    {3, "ريادة الأعمال: من الفكرة إلى المشروع", "Entrepreneurship: From Idea to Business", 1, 1, 0, 0, true},
    {3, "Financial Accounting 101", "Financial Accounting 101", 1, 2, 2600, 0, false},
    {3, "التسويق عبر وسائل التواصل الاجتماعي", "Social Media Marketing", 2, 1, 1999.5, 0, false},
    {3, "مهارات التفاوض والإقناع", "Negotiation and Persuasion Skills", 2, 1, 1800, 0, false},
    {3, "Excel for Business Analysis", "Excel for Business Analysis", 2, 2, 2400, 1900, false},
    {4, "English for Beginners", "English for Beginners", 1, 2, 0, 0, true},
    {4, "Business English Communication", "Business English Communication", 2, 2, 3000, 0, false},
    {4, "اللغة الفرنسية للمبتدئين", "French for Beginners", 1, 1, 2000, 1500, true},
    {4, "قواعد اللغة العربية المبسطة", "Arabic Grammar Made Simple", 1, 1, 0, 0, false},
    {4, "IELTS Preparation Course", "IELTS Preparation Course", 3, 2, 5500, 4800, false},
    {4, "المحادثة الإسبانية اليومية", "Everyday Spanish Conversation", 1, 1, 1700, 0, false},
    {4, "Academic Writing in English", "Academic Writing in English", 3, 2, 2900, 0, false},
    {5, "الرياضيات للمرحلة الثانوية", "High School Mathematics", 1, 1, 1500, 0, true},
    {5, "مقدمة في الفيزياء", "Introduction to Physics", 1, 1, 0, 0, false},
    {5, "الإحصاء وتحليل البيانات", "Statistics and Data Analysis", 2, 1, 3800, 3000, true},
    {5, "Linear Algebra for Machine Learning", "Linear Algebra for Machine Learning", 3, 2, 4500, 0, false},
    {5, "الكيمياء العامة", "General Chemistry", 1, 1, 2100, 0, false},
    {5, "مبادئ الذكاء الاصطناعي", "Principles of Artificial Intelligence", 2, 1, 5000, 3900, false},
    {5, "Calculus I: Applied Mathematics", "Calculus I: Applied Mathematics", 2, 2, 2700, 0, false},
    {6, "أساسيات التصوير الفوتوغرافي", "Photography Basics", 1, 1, 1900, 0, true},
    {6, "التصوير بالهاتف المحمول", "Smartphone Photography", 1, 1, 0, 0, false},
    {6, "Lightroom Photo Editing", "Lightroom Photo Editing", 2, 2, 2300, 1800, false},
    {6, "صناعة الأفلام القصيرة", "Short Film Making", 2, 1, 4000, 0, false},
    {6, "مونتاج الفيديو باستخدام DaVinci Resolve", "Video Editing with DaVinci Resolve", 2, 1, 3300, 2700, false},
    {6, "Portrait Photography Masterclass", "Portrait Photography Masterclass", 3, 2, 3900, 0, false},
    {6, "تصوير المنتجات للتجارة الإلكترونية", "Product Photography for E-commerce", 1, 1, 1600, 0, false},
};
// Currently 42, which is also the number of cover pictures drawn. Later covers are picked modulo
// this count, so their file names exist.
constexpr int kTemplateCount = static_cast<int>(std::size(kCourses));

// A student account that writes reviews and comments. The id is given outright and must not meet
// those in seedUsers; it also goes into the name of the avatar file.
struct ReviewerSeed {
    int id;
    const char *name;
    const char *email;
    // When false the account has no picture at all: no file is drawn and the image column gets no
    // value.
    bool avatar;
};
// The course loop picks from this list with a literal % 4, so a fifth reviewer would get an
// account but write nothing unless those expressions change too.
const ReviewerSeed kReviewers[] = {
    {5, "هدى بوزيد", "houda.bouzid@vellora.test", true},
    {6, "ياسين شريف", "yacine.cherif@vellora.test", true},
    {7, "Emma Wilson", "emma.wilson@vellora.test", false},
    {8, "رامي الخطيب", "rami.khatib@vellora.test", true},
};

// Picked with the same index as the reviewer, so each reviewer repeats one text from course to
// course.
const char *kReviewTexts[] = {
    "دورة ممتازة وشرح واضح جدًا، أنصح بها بشدة.",
    "محتوى مفيد لكن كنت أتمنى المزيد من التمارين العملية.",
    "Clear explanations and well-paced lessons. Worth it.",
    "المدرّب متمكن والأمثلة قريبة من الواقع.",
};
// Five values against four reviewers: the indexes run modulo 5 and modulo 4, so a reviewer's stars
// change from course to course and the pairs repeat only after 20 steps.
const double kStars[] = {5, 4.5, 4, 3.5, 5};

// Public YouTube ids, chosen with % 4; the list needs at least four entries.
const char *kVideoIds[] = {"aqz-KE-bpKQ", "eRsGyueVLvQ", "R6MlUcmOul8", "WhWc3b3KhnY"};

// A timestamp some days before the seed, in the server's date-time form.
std::string daysAgo(int days, int hour = 10)
{
    // Dates are relative to the moment of seeding, so the demo data looks equally recent whenever
    // the database is rebuilt.
    std::time_t t = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[80];
    // Only the date comes from the clock. The hour is the argument and the minute is derived from
    // the number of days, which spreads the times a little and keeps them the same from run to
    // run: 12 days gives 84 % 60 = 24, so 10:24. A negative number of days would give a negative
    // minute, and the callers pass positive ones.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:00.000000Z", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, hour, (days * 7) % 60);
    return buf;
}

// Draws a course cover: a gradient in the category colour with one of five motifs, chosen by the
// variant. Neighbouring templates share a category and hence a colour, so the motif is what tells
// their covers apart.
void drawCover(const std::filesystem::path &file, std::uint32_t base, int variant)
{
    Rgb top = colorFromHex(base);
    // The gradient ends at a third of each channel. For the base 0x569AFF, which is 86, 154, 255,
    // the bottom becomes 28, 51, 85. The casts are needed because the division yields an int, and
    // braces do not allow a silent narrowing.
    Rgb bottom{static_cast<std::uint8_t>(top.r / 3), static_cast<std::uint8_t>(top.g / 3),
               static_cast<std::uint8_t>(top.b / 3)};
    Canvas c(320, 180, top);
    c.verticalGradient(top, bottom);
    Rgb white{255, 255, 255};
    // Halfway between the base colour and white: 86, 154, 255 becomes 170, 204, 255. The sums are
    // computed as int, so a value above 255 is not cut off before the division.
    Rgb soft{static_cast<std::uint8_t>((top.r + 255) / 2), static_cast<std::uint8_t>((top.g + 255) / 2),
             static_cast<std::uint8_t>((top.b + 255) / 2)};
    switch (variant % 5) {
    case 0:
        c.circle(230, 70, 50, soft);
        c.ring(90, 120, 40, 8, white);
        break;
    case 1:
        c.triangle(40, 160, 140, 30, 240, 160, soft);
        c.circle(260, 50, 22, white);
        break;
    case 2:
        c.rect(40, 40, 90, 90, soft);
        c.rect(150, 70, 120, 16, white);
        c.rect(150, 100, 90, 16, white);
        break;
    case 3:
        c.ring(160, 90, 65, 14, soft);
        c.triangle(145, 65, 145, 115, 190, 90, white);
        break;
    default:
        // Five dots in a zigzag: x runs 50, 105, 160, 215, 270, while y alternates between 115 for
        // even i and 65 for odd i, with the colour alternating too.
        for (int i = 0; i < 5; ++i) c.circle(50 + i * 55, 90 + ((i % 2) ? -25 : 25), 20, i % 2 ? white : soft);
        break;
    }
    c.save(file);
}

} // namespace

// Writes shared files first, then categories, levels and accounts, then the courses with their
// content, then live classes and quizzes, and coupons last. Course records live in separate id
// ranges: ordinary courses from 1, live classes from 10001 and quiz courses from 20001. It needs
// languages 1 and 2 and user 1 in place, and runs inside the transaction of seedAll.
void seedCatalogue(Db &db, const Options &opts, const std::filesystem::path &publicDir)
{
    // One common timestamp for the quizzes and course files; courses, reviews, comments and
    // enrolments get dates of their own.
    const std::string created = daysAgo(120);

    // Shared documents and archives.
    auto write = [&](const std::string &rel, const std::string &data) {
        // The path is relative to publicDir, in the same form as the database stores it. Missing
        // folders are created on the way, and a file from an earlier seed is overwritten.
        auto p = publicDir / rel;
        std::filesystem::create_directories(p.parent_path());
        std::FILE *f = std::fopen(p.c_str(), "wb");
        // Throwing here passes through seedAll before its commit, so no rows are committed that
        // point to a document which could not be created.
        if (!f) throw std::runtime_error("cannot write " + p.string());
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    };
    // One PDF serves all lessons whose host is "PDF", so seeding thousands of courses adds rows
    // but no further documents.
    write("uploads/lessons/lesson-notes.pdf",
          makePdfPages({{"Vellora - lesson notes", "", "1. Read the chapter summary.", "2. Try the exercises.",
                         "3. Review the key terms before the quiz."},
                        {"Page 2 - key terms", "", "Variable, function, loop."},
                        {"Page 3 - exercises", "", "Write a loop that adds the numbers 1 to 10."}}));
    write("uploads/files/course-summary.pdf", makePdf({"Vellora - course summary", "", "Chapters, goals and tips."}));
    write("uploads/files/exercises.zip",
          makeZip({{"exercises/README.txt", "Exercises for the course.\nOpen each file in order.\n"},
                   {"exercises/01-warmup.txt", "Write down three goals for this course.\n"},
                   {"exercises/02-practice.txt", "Repeat the example of lesson 2 with your own data.\n"}}));
    write("uploads/files/glossary.txt", "Glossary\n--------\nLesson: one unit of a chapter.\n");
    // The same exercises under a name in capitals (not unpacked by the browser: its test is case-sensitive).
    write("uploads/files/EXERCISES-ARCHIVE.ZIP",
          makeZip({{"archive/README.txt", "The exercises again, in an archive named in capitals.\n"}}));
    write("uploads/files/reading-list.txt", "Reading list\n------------\n1. The course summary.\n2. The glossary.\n");

    // Categories and levels.
    {
        Stmt st(db, "INSERT INTO categories(id, name, name_en, color, count_style, position) VALUES(?, ?, ?, ?, ?, ?)");
        int id = 0;
        for (auto &c : kCategories) {
            // Incremented before use, so ids start at 1, as the category numbers in kCourses
            // expect. The id is also passed last, as the position.
            ++id;
            st.args(id, c.name, c.nameEn, static_cast<std::int64_t>(c.color), c.countStyle, id).run();
            st.reset();
        }
        Stmt lv(db, "INSERT INTO levels(id, title, title_en) VALUES(?, ?, ?)");
        const std::array<std::array<const char *, 2>, 3> levels = {
            {{"مبتدئ", "Beginner"}, {"متوسط", "Intermediate"}, {"متقدم", "Advanced"}}};
        // The ids 1 to 3 are the level numbers used in kCourses, so the order from beginner to
        // advanced must stay.
        for (int i = 0; i < 3; ++i) {
            lv.args(i + 1, levels[i][0], levels[i][1]).run();
            lv.reset();
        }
    }

    // Instructors and reviewers.
    {
        // One hash is computed and stored for all instructors and reviewers, rather than one for
        // each account.
        const std::string pw = hashPassword(randomHex(12)); // nobody signs in as these
        Stmt st(db, "INSERT INTO users(id, role_id, name, email, password_hash, image, headline, about, "
                    "language_code, total_rating) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < static_cast<int>(std::size(kInstructors)); ++i) {
            const auto &in = kInstructors[i];
            std::string img = "uploads/avatars/instructor-" + std::to_string(i + 1) + ".png";
            // Borrows the colour of the category with the same index. With seven instructors and
            // nine categories the index stays in range; a tenth instructor would read past the end
            // of kCategories.
            Canvas c(160, 160, colorFromHex(kCategories[i].color));
            c.circle(80, 62, 30, Rgb{250, 236, 220});
            c.circle(80, 150, 55, Rgb{40, 40, 60});
            c.save(publicDir / img);
            // Role 2 marks an instructor, while the reviewers below get 3 like the students. Index
            // 3 is the language teacher, the one account here whose interface language is English.
            st.args(kFirstInstructorId + i, 2, in.name, in.email, pw, img, in.headline, in.about,
                    i == 3 ? "en" : "ar", in.rating)
                .run();
            st.reset();
        }
        for (auto &r : kReviewers) {
            std::optional<std::string> img;
            if (r.avatar) {
                img = "uploads/avatars/reviewer-" + std::to_string(r.id) + ".png";
                // Steps the background by a fixed amount for each id so that the pictures differ.
                // Id 5 gives 0xC2EFBD; for id 8 the green sum carries into red and gives 0xE11CC6,
                // which is harmless for a picture. From id 12 on the result would no longer fit in
                // 24 bits.
                Canvas c(160, 160, colorFromHex(0x90A4AE + static_cast<std::uint32_t>(r.id) * 0x0A0F03));
                c.circle(80, 62, 30, Rgb{255, 255, 255});
                c.circle(80, 150, 55, Rgb{255, 255, 255});
                c.save(publicDir / *img);
            }
            st.args(r.id, 3, r.name, r.email, pw, img, std::optional<std::string>{}, std::optional<std::string>{},
                    "ar", std::optional<double>{})
                .run();
            st.reset();
        }
    }

    // Course covers: one per template, shared by the generated extra courses.
    for (int i = 0; i < kTemplateCount; ++i)
        drawCover(publicDir / ("uploads/courses/cover-" + std::to_string(i + 1) + ".png"),
                  kCategories[kCourses[i].category - 1].color, i);

    // Zero or a negative option means one course per template. The cap of 10000 keeps ordinary
    // course ids below 10001, where the live classes begin: a request for 12000 yields 10000. A
    // number below 42 is allowed as well, so later code cannot assume that a certain template was
    // used.
    const int courseCount = opts.seedCourses > 0 ? std::min(opts.seedCourses, 10000) : kTemplateCount;
    Stmt course(db, "INSERT INTO courses(id, title, title_en, slug, category_id, level_id, language_id, instructor_id, "
                    "price, discount_price, image, thumbnail, about, requirements, outcomes, duration, trailer_link, "
                    "host, popular, type, created_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, ?)");
    // Chapters and quizzes receive explicit ids because lessons and questions refer to them. The
    // statements below without an id column leave the number to SQLite.
    Stmt chapter(db, "INSERT INTO chapters(id, course_id, name, position) VALUES(?, ?, ?, ?)");
    Stmt lesson(db, "INSERT INTO lessons(course_id, chapter_id, name, description, host, video_url, duration, "
                    "is_lock, is_quiz, quiz_id, position) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Stmt quiz(db, "INSERT INTO quizzes(id, title, title_en, category_id, instructor_id, course_id, percentage, "
                  "instruction, duration, per_question_time, random_question, question_time_type, price, image, "
                  "created_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Stmt file(db, "INSERT INTO course_files(course_id, file_name, file, lock_status, created_at) VALUES(?, ?, ?, ?, ?)");
    Stmt review(db, "INSERT INTO reviews(course_id, user_id, star, comment, created_at) VALUES(?, ?, ?, ?, ?)");
    Stmt comment(db, "INSERT INTO comments(course_id, user_id, comment, created_at) VALUES(?, ?, ?, ?)");
    Stmt enroll(db, "INSERT INTO enrolls(course_id, user_id, tracking, price, created_at) VALUES(?, ?, ?, ?, ?)");

    // Runs on across courses instead of being worked out from the course id, because courses 29
    // and 35 have four chapters: course 29 takes 85 to 88 and course 30 starts at 89.
    int chapterId = 0;
    // Holds both the last id given and the number of quizzes so far, which the question loop
    // further down relies on.
    int quizId = 0;
    auto addQuiz = [&](const std::string &title, const std::string &titleEn, int category, int instructor,
                       std::int64_t courseId, int timeType, int minutes, double price, const std::string &image) {
        // Adds one quiz with a pass mark of 50 and returns its id. A timeType of 0 means timing
        // per question and also sets per_question_time; the minutes go into duration in either
        // case. Random order alternates with the id, so odd quizzes are shuffled and even ones are
        // not, unless a later update overrides it.
        ++quizId;
        quiz.args(quizId, title, titleEn, category, instructor, courseId, 50,
                  "<p>اقرأ كل سؤال بعناية. لكل سؤال إجابة واحدة أو أكثر.</p><p>Read every question carefully.</p>",
                  minutes, timeType == 0 ? 1 : 0, quizId % 2, timeType, price, image, created)
            .run();
        quiz.reset();
        return quizId;
    };

    // Builds one course per turn with everything that hangs on it. The course row goes in before
    // its chapters, files, reviews and enrolments, because those refer to it by foreign key.
    for (int n = 0; n < courseCount; ++n) {
        const int id = n + 1;
        // Templates repeat once they run out. With 42 of them, n = 42 is course 43, template 0 and
        // batch 1, so its English title becomes "Python Programming Basics - Cohort 2".
        const auto &t = kCourses[n % kTemplateCount];
        const int batch = n / kTemplateCount;
        const bool en = t.language == 2;
        std::string title = t.title;
        std::string titleEn = t.titleEn;
        if (batch > 0) {
            title += (en ? " - Cohort " : " - الدفعة ") + std::to_string(batch + 1);
            titleEn += " - Cohort " + std::to_string(batch + 1);
        }
        // Compares n itself and not the template index, so only course 32 goes to Mathilde; its
        // second cohort, course 74, falls back to the science instructor, 10 + 5 - 1 = 14.
        const int instructor = n == 31 ? kMathildeId : kFirstInstructorId + t.category - 1;
        std::string cover = "uploads/courses/cover-" + std::to_string(n % kTemplateCount + 1) + ".png";
        std::string about = en ? "<p>In <b>" + titleEn +
                                     "</b> you learn step by step, with short videos, notes and a quiz in every "
                                     "chapter.</p><ul><li>Lifetime access</li><li>Certificate of completion</li></ul>"
                               : "<p>في دورة <b>" + title +
                                     "</b> تتعلم خطوة بخطوة من خلال مقاطع قصيرة وملخصات واختبار في كل فصل.</p>"
                                     "<ul><li>وصول دائم إلى المحتوى</li><li>شهادة إتمام</li></ul>";
        // Derived values: the duration runs from 90 to 180 in steps of 15 over seven courses, and
        // the creation date lies 51 to 200 days back, so sorting by date has something to sort.
        // Only the first batch can be popular, which keeps that list short however many courses
        // are generated. The type is 1, an ordinary course.
        course.args(id, title, titleEn, "course-" + std::to_string(id), t.category, t.level, t.language, instructor,
                    t.price, t.discount > 0 ? std::optional<double>(t.discount) : std::nullopt, cover, cover, about,
                    en ? "A computer and the wish to learn." : "حاسوب والرغبة في التعلم.",
                    en ? "You can apply what you learned in real projects." : "تطبيق ما تعلمته في مشاريع حقيقية.",
                    std::to_string(90 + (n % 7) * 15), "https://www.youtube.com/watch?v=" + std::string(kVideoIds[n % 4]),
                    "Youtube", (t.popular && batch == 0) ? 1 : 0, 1, daysAgo(200 - n % 150))
            .run();
        course.reset();

        // Curriculum: three chapters with video, PDF, file and quiz lessons; the first lessons are open.
        int lessonQuiz = addQuiz(en ? "Chapter 2 check" : "اختبار الفصل الثاني", "Chapter 2 check", t.category,
                                 instructor, id, 1, 10, 0, "");
        // One lesson of the fixed curriculum, with its title in both languages. The host decides
        // which URL it gets, and the quiz flag links it to the quiz just created for this course.
        struct L {
            const char *ar;
            const char *en;
            const char *host;
            const char *duration;
            int lock;
            bool quiz;
        };
        // The first two lessons of chapter one carry lock 0 and the others 1. One duration is "1H"
        // rather than a plain number, so whoever reads this text column must cope with both forms.
        const L chapters[3][3] = {
            {{"مرحبًا بك في الدورة", "Welcome to the course", "Youtube", "8", 0, false},
             {"ملاحظات الدرس الأول", "Lesson 1", "PDF", "12", 0, false},
             {"كيف تستفيد من الدورة", "How to get the most out of it", "Youtube", "15", 1, false}},
            {{"المفاهيم الأساسية", "Core concepts", "Youtube", "25", 1, false},
             {"ملفات التمارين", "Exercise files", "Zip", "5", 1, false},
             {"اختبار قصير", "Short quiz", "Youtube", "10", 1, true}},
            {{"مشروع تطبيقي", "Hands-on project", "Youtube", "45", 1, false},
             {"جلسة مراجعة مباشرة مسجلة", "Recorded review session", "Youtube", "1H", 1, false},
             {"المراجع الإضافية", "Further reading", "PDF", "20", 1, false}},
        };
        const char *chapterNames[3][2] = {{"مقدمة الدورة", "Introduction"},
                                          {"المفاهيم الأساسية", "Fundamentals"},
                                          {"التطبيق العملي", "Practice"}};
        for (int c = 0; c < 3; ++c) {
            ++chapterId;
            chapter.args(chapterId, id, en ? chapterNames[c][1] : chapterNames[c][0], c + 1).run();
            chapter.reset();
            for (int l = 0; l < 3; ++l) {
                const auto &ls = chapters[c][l];
                std::string host = ls.host;
                std::string url;
                // The quiz lesson has the host "Youtube" too and therefore also receives a video
                // address; is_quiz and quiz_id are what set it apart. The sum n + c + l shifts the
                // choice, so neighbouring lessons show different videos.
                if (host == "Youtube")
                    url = "https://www.youtube.com/watch?v=" + std::string(kVideoIds[(n + c + l) % 4]);
                else if (host == "PDF")
                    url = "uploads/lessons/lesson-notes.pdf";
                else
                    url = "uploads/files/exercises.zip";
                // The position counts through the whole course and not per chapter: c * 3 + l + 1
                // gives 1 to 9, and the quiz in the second chapter is number 6. Lessons without a
                // quiz store no quiz_id.
                lesson.args(id, chapterId, en ? ls.en : ls.ar,
                            en ? "Watch, read and practise." : "شاهد واقرأ وطبّق.", host, url, ls.duration,
                            ls.lock, ls.quiz ? 1 : 0,
                            ls.quiz ? std::optional<int>(lessonQuiz) : std::nullopt, c * 3 + l + 1)
                    .run();
                lesson.reset();
            }
        }

        // Two of the student's courses carry every other kind of lesson too: another video host, office
        // documents, an unknown host, an untimed lesson and a quiz timed per question.
        if (id == 29 || id == 35) {
            // Takes the next free id, so this chapter directly follows the three regular ones and
            // is stored with position 4.
            ++chapterId;
            chapter.args(chapterId, id, en ? "More lesson kinds" : "أنواع أخرى من الدروس", 4).run();
            chapter.reset();
            int perQuestionQuiz = addQuiz(en ? "Per-question check" : "اختبار بوقت لكل سؤال", "Per-question check",
                                          t.category, instructor, id, 0, 2, 0, "");
            // Unlike the regular lessons, these carry their own URL, since the host alone no
            // longer decides it. An empty duration is the untimed lesson, and the quiz entry has
            // no URL at all.
            struct X {
                const char *ar;
                const char *en;
                const char *host;
                const char *url;
                const char *duration;
                bool quiz;
            };
            const X extra[] = {
                {"محاضرة مسجلة", "Recorded lecture", "VdoCipher", "https://player.vdocipher.com/v2/?otp=demo", "", false},
                {"ملخص مكتوب", "Written summary", "Word", "uploads/files/glossary.txt", "6", false},
                {"جدول البيانات", "Data sheet", "Excel", "uploads/files/glossary.txt", "4", false},
                {"شرائح العرض", "Slides", "PowerPoint", "uploads/files/glossary.txt", "7", false},
                {"المصطلحات", "Glossary", "Text", "uploads/files/glossary.txt", "3", false},
                {"فيديو من موقع آخر", "Video from another site", "Vimeo", "https://vimeo.com/76979871", "9", false},
                {"اختبار بوقت لكل سؤال", "Per-question quiz", "Youtube", "", "10", true},
            };
            // Carries on after the nine regular lessons; the seven rows take 10 to 16.
            int position = 10;
            for (const auto &x : extra) {
                // All of these lessons are stored unlocked, so they can be opened whatever the
                // state of the earlier ones.
                lesson.args(id, chapterId, en ? x.en : x.ar, en ? "Read and practise." : "اقرأ وطبّق.", x.host, x.url,
                            x.duration, 0, x.quiz ? 1 : 0, x.quiz ? std::optional<int>(perQuestionQuiz) : std::nullopt,
                            position++)
                    .run();
                lesson.reset();
            }
            comment.args(id, kReviewers[0].id, en ? "Are the slides available offline?" : "هل الشرائح متاحة دون اتصال؟",
                         daysAgo(12))
                .run();
            comment.reset();
            comment.args(id, kReviewers[2].id, "Thanks, the examples helped a lot.", daysAgo(10)).run();
            comment.reset();
            // The missing user is the state that ON DELETE SET NULL leaves behind when an account
            // is removed, so readers of comments must handle an author that is absent.
            comment.args(id, std::optional<int>{}, en ? "A question from a former student." : "سؤال من طالب سابق.",
                         daysAgo(8))
                .run();
            comment.reset();
        }

        // Each course gets one open file and one locked file: lock_status is 0 for the summary and
        // 1 for the exercises.
        file.args(id, en ? "Course summary" : "ملخص الدورة", "uploads/files/course-summary.pdf", 0, created).run();
        file.reset();
        file.args(id, en ? "Exercises" : "ملفات التمارين", "uploads/files/exercises.zip", 1, created).run();
        file.reset();
        if (id == kFilesCourseId) {
            // Every kind of course file the client meets: a text, an archive named in capitals, a name that
            // is a path, one without a name, and a large recording.
            const std::pair<std::optional<std::string>, std::string> more[] = {
                {en ? "Reading list" : "قائمة القراءة", "uploads/files/reading-list.txt"},
                {en ? "Exercises in capitals" : "التمارين بأحرف كبيرة", "uploads/files/EXERCISES-ARCHIVE.ZIP"},
                {"../../notes/week 1", "uploads/files/glossary.txt"},
                {std::nullopt, "uploads/files/glossary.txt"},
                {en ? "Lecture recording" : "تسجيل المحاضرة", "uploads/files/lecture-recording.mp4"},
            };
            for (const auto &[name, path] : more) {
                // The name may be absent, and then file_name has no value; the path is always
                // given, as the column requires. These files are all unlocked.
                file.args(id, name, path, 0, created).run();
                file.reset();
            }
        }

        // The number of reviews cycles through 0, 1, 2, 3, so courses without any review exist
        // too. For n = 3 the reviewers are at index 3, 0 and 1, that is users 8, 5 and 6. Since r
        // stays below 4, no reviewer comes up twice in a course, which the UNIQUE rule on enrolls
        // would reject.
        for (int r = 0; r < n % 4; ++r) {
            const auto &who = kReviewers[(n + r) % 4];
            // The date lies between 15 and 30 days back: the smallest case is r = 2 with n % 10 =
            // 9, giving 30 - 6 - 9. It therefore falls after the enrolment of the same reviewer,
            // at 58 to 60 days.
            review.args(id, who.id, kStars[(n + r) % 5], kReviewTexts[(n + r) % 4], daysAgo(30 - r * 3 - n % 10))
                .run();
            review.reset();
            // The tracking text stays distinct because r is below 10 and fills the last digit:
            // course 4 gives TRK100040 to TRK100042. The price is what the student would have
            // paid, so the discount wins where there is one.
            enroll.args(id, who.id, "TRK" + std::to_string(100000 + id * 10 + r), t.discount > 0 ? t.discount : t.price,
                        daysAgo(60 - r))
                .run();
            enroll.reset();
        }
        // Every third course has a short exchange: a reviewer asks, and the course's instructor
        // answers one day later. The two are separate rows; the table has no link between a
        // question and its answer, so only their dates give the order.
        if (n % 3 == 0) {
            comment.args(id, kReviewers[n % 4].id,
                         en ? "Is there a certificate at the end?" : "هل توجد شهادة في نهاية الدورة؟", daysAgo(20))
                .run();
            comment.reset();
            comment.args(id, instructor, en ? "Yes, after you finish every lesson." : "نعم، بعد إتمام جميع الدروس.",
                         daysAgo(19))
                .run();
            comment.reset();
        }
    }

    // The main student owns eight courses (paid, discounted and free), each at its own completion; two hold
    // "رياضيات" or "Math" in their titles and one is taught by an instructor named Mathilde.
    Stmt completion(db, "UPDATE enrolls SET completion = ? WHERE course_id = ? AND user_id = 1");
    // Course id, price paid and completion in percent. The prices repeat those of kCourses, with
    // the discount where there is one: course 4 lists 4500 but was bought for 3600. Changing a
    // template's price does not change the amount here.
    const std::tuple<int, double, int> owned[] = {{4, 3600.0, 35}, {6, 0.0, 100}, {10, 2800.0, 60}, {15, 2200.0, 0},
                                                  {22, 0.0, 10},   {29, 1500.0, 75}, {32, 4500.0, 20}, {35, 2700.0, 45}};
    int day = 30;
    for (auto [cid, price, percent] : owned) {
        // With a small seedCourses some of these courses do not exist, and the foreign key would
        // reject the enrolment. For 10 courses the student keeps 4, 6 and 10.
        if (cid > courseCount) continue;
        enroll.args(cid, 1, "TRK9" + std::to_string(cid), price, daysAgo(day--)).run();
        enroll.reset();
        // The shared enrolment statement does not set completion, so the row starts at the default
        // 0 and is updated straight afterwards.
        completion.args(percent, cid).run();
        completion.reset();
    }

    // Live classes and standalone quizzes are course records of their own kinds.
    const char *classTitles[][2] = {{"حصة مباشرة: أسئلة وأجوبة في بايثون", "Live: Python Q&A"},
                                    {"ورشة تصميم الواجهات المباشرة", "Live UI design workshop"},
                                    {"Live English Conversation Club", "Live English Conversation Club"},
                                    {"حصة مراجعة الرياضيات", "Maths review class"},
                                    {"ورشة التسويق الرقمي", "Digital marketing workshop"},
                                    {"جلسة نقد الصور", "Photo critique session"}};
    // Read in parallel with the titles above and the providers below, so the three lists must keep
    // the same length and order. The numbers are category ids and also select the instructor.
    const int classCats[] = {1, 2, 4, 5, 3, 6};
    // The meeting provider of each class; the fourth writes "zoom" as some servers do (no provider of ours).
    const char *classHosts[] = {"Zoom", "BBB", "Jitsi", "zoom", "Zoom", "Zoom"};
    for (int i = 0; i < 6; ++i) {
        // Ids start right above the highest id an ordinary course can have, so a class never
        // collides with a generated course.
        const int id = 10001 + i;
        std::string cover = "uploads/courses/cover-" + std::to_string((i * 7) % kTemplateCount + 1) + ".png";
        // A class is a course row of type 2 whose host column holds the meeting provider. Classes
        // 0 and 3 are free, and the others cost 1500 + i * 250, so 1750, 2000, 2500 and 2750. The
        // third one is in English, matching its title.
        course.args(id, classTitles[i][0], classTitles[i][1], "class-" + std::to_string(i + 1), classCats[i], 1,
                    i == 2 ? 2 : 1, kFirstInstructorId + classCats[i] - 1, i % 3 == 0 ? 0.0 : 1500.0 + i * 250,
                    std::optional<double>{}, cover, cover, "<p>حصة مباشرة مع المدرّب.</p>", "", "", "60",
                    std::optional<std::string>{}, classHosts[i], i < 3 ? 1 : 0, 2, daysAgo(40 - i))
            .run();
        course.reset();
    }
    const char *quizTitles[][2] = {{"اختبار تحديد المستوى في البرمجة", "Programming placement test"},
                                   {"اختبار أساسيات التصميم", "Design basics quiz"},
                                   {"English Level Test", "English Level Test"},
                                   {"اختبار الرياضيات السريع", "Quick maths quiz"},
                                   {"اختبار مفاهيم التسويق", "Marketing concepts quiz"},
                                   {"اختبار التصوير الفوتوغرافي", "Photography quiz"}};
    const int quizCats[] = {1, 2, 4, 5, 3, 6};
    for (int i = 0; i < 6; ++i) {
        // The quiz courses occupy 20001 to 20006; the attempt quizzes further down continue at
        // 20007.
        const int id = 20001 + i;
        std::string cover = "uploads/courses/cover-" + std::to_string((i * 5 + 3) % kTemplateCount + 1) + ".png";
        int instructor = i == 3 ? kMathildeId : kFirstInstructorId + quizCats[i] - 1;
        double price = i % 2 ? 500.0 : 0.0;
        // Type 3 marks a quiz course. The row only makes the quiz appear among the courses; its
        // rules and questions belong to the quizzes row that addQuiz creates next.
        course.args(id, quizTitles[i][0], quizTitles[i][1], "quiz-" + std::to_string(i + 1), quizCats[i], 1,
                    i == 2 ? 2 : 1, instructor, price, std::optional<double>{}, cover, cover,
                    "<p>اختبار قصير لقياس مستواك.</p>", "", "", "20", std::optional<std::string>{}, "Quiz", 0, 3,
                    daysAgo(30 - i))
            .run();
        course.reset();
        // The quiz gets an id of its own, separate from the course id. With the 42 default
        // courses, 44 quizzes already exist, two of them from the extra chapters, so course 20001
        // is linked to quiz 45. Even i gives timing per question, odd i one time for the whole
        // quiz, and the minutes rise from 2 to 7.
        addQuiz(quizTitles[i][0], quizTitles[i][1], quizCats[i], instructor, id, i % 2, 2 + i, price, cover);
    }

    // The main student's live classes (one per provider, the "zoom" one and a finished one) and quizzes.
    for (int cid : {10001, 10002, 10003, 10004, 10005, 20001, 20003, 20004}) {
        // These ids exist whatever seedCourses says, so no check is needed. The price is stored as
        // 0 even for entries whose course has a price.
        enroll.args(cid, 1, "TRK8" + std::to_string(cid), 0.0, daysAgo(9)).run();
        enroll.reset();
    }

    // Questions of every quiz: one multiple choice, one short and one long answer.
    Stmt question(db, "INSERT INTO quiz_questions(quiz_id, type, question, marks, position) VALUES(?, ?, ?, ?, ?)");
    Stmt option(db, "INSERT INTO quiz_options(question_id, title, correct, position) VALUES(?, ?, ?, ?)");
    // Covers the quizzes created so far. It has to run before the attempt quizzes are added,
    // because those get their own questions below and would otherwise carry both sets.
    for (int q = 1; q <= quizId; ++q) {
        question.args(q, "M", "<p>ما الخيار الصحيح؟ <b>Which answer is right?</b></p>", 2, 1).run();
        question.reset();
        // Must be read straight after the question is inserted: the first option inserted would
        // already replace the last row id.
        auto qid = db.lastId();
        const char *opts4[] = {"الخيار الأول", "الخيار الثاني", "Option three", "Option four"};
        for (int o = 0; o < 4; ++o) {
            // Exactly one option is right, and it moves with the quiz: quiz 45 has 45 % 4 = 1, so
            // the second option is correct.
            option.args(qid, opts4[o], o == (q % 4) ? 1 : 0, o + 1).run();
            option.reset();
        }
        // Short and long answers have no options. Together the three questions carry 2 + 1 + 5 = 8
        // marks.
        question.args(q, "S", "<p>اكتب كلمة واحدة تصف الدرس.</p>", 1, 2).run();
        question.reset();
        question.args(q, "L", "<p>اشرح بأسلوبك ما تعلمته في هذا الفصل.</p>", 5, 3).run();
        question.reset();
    }

    // Quizzes the student owns, one per way of running an attempt. Each is a quiz course of its own.
    struct AttemptQuiz {
        const char *title, *titleEn;
        // Most of these become quiz columns under longer names: review is question_review and
        // eachSubmit is show_result_each_submit. As in addQuiz, a timeType of 0 counts the minutes
        // per question.
        int timeType, minutes, random, review, eachSubmit;
        // Empty means that no limit on absences is stored, which differs from a stored 0.
        std::optional<int> losingFocus;
        int multipleAttend;
        // Goes together with multipleAttend: the one-attempt quiz sets that to 0 and this to 1,
        // while the random-order quiz allows several attempts but at most 2.
        std::optional<int> attemptLimit;
        int questions; // -1: the HTML set; otherwise that many questions of the three types in turn
    };
    // The values are positional, so the field order matters. The third row reads: timeType 1, 10
    // minutes, random 1, review 1, eachSubmit 0, losingFocus 2, multipleAttend 1, attemptLimit 2,
    // 4 questions. The last row has timeType 1 with 0 minutes, which is how a quiz without a time
    // limit is stored.
    const AttemptQuiz attemptQuizzes[] = {
        {"اختبار بدقيقة لكل سؤال", "One minute per question", 0, 1, 0, 1, 0, {}, 1, {}, 3},
        {"اختبار بعشر دقائق مع النتائج فوراً", "Ten minutes, results after each answer", 1, 10, 0, 0, 1, {}, 1, {}, 3},
        {"اختبار بترتيب عشوائي", "Random order, two absences", 1, 10, 1, 1, 0, 2, 1, 2, 4},
        {"اختبار بمحاولة واحدة", "One attempt only", 1, 10, 0, 1, 0, {}, 0, 1, 3},
        {"اختبار بتنسيق غني", "Formatted questions", 1, 10, 0, 1, 0, {}, 1, {}, -1},
        {"اختبار المئة سؤال", "A hundred questions", 1, 75, 0, 1, 0, {}, 1, {}, 100},
        {"اختبار بلا أسئلة", "No questions yet", 1, 10, 0, 1, 0, {}, 1, {}, 0},
        {"اختبار بلا وقت", "No time limit", 1, 0, 0, 1, 0, {}, 1, {}, 3},
    };
    // Sets what addQuiz leaves at the column defaults, and replaces the random order that addQuiz
    // derived from the quiz id, so each row of the table gets the behaviour its title names.
    Stmt quizSettings(db, "UPDATE quizzes SET question_review = ?, show_result_each_submit = ?, losing_focus = ?, "
                          "multiple_attend = ?, attempt_limit = ?, random_question = ?, per_question_time = ? "
                          "WHERE id = ?");
    Stmt questionImage(db, "UPDATE quiz_questions SET image = ? WHERE id = ?");
    for (std::size_t i = 0; i < std::size(attemptQuizzes); ++i) {
        const auto &a = attemptQuizzes[i];
        // Continues after the six standalone quizzes, giving 20007 to 20014 for the eight rows.
        const int id = 20007 + static_cast<int>(i);
        std::string cover = "uploads/courses/cover-" + std::to_string((i * 3 + 1) % kTemplateCount + 1) + ".png";
        course.args(id, a.title, a.titleEn, "attempt-quiz-" + std::to_string(i + 1), 1, 1, 1, kFirstInstructorId,
                    0.0, std::optional<double>{}, cover, cover, "<p>اختبار للتدريب.</p>", "", "", "20",
                    std::optional<std::string>{}, "Quiz", 0, 3, daysAgo(20 - static_cast<int>(i)))
            .run();
        course.reset();
        const int qz = addQuiz(a.title, a.titleEn, 1, kFirstInstructorId, id, a.timeType, a.minutes, 0.0, cover);
        // The arguments follow the columns of the UPDATE and not the fields of the struct: random
        // comes sixth here although it is declared before review. Most values are integers, so a
        // swapped pair would go unnoticed by the compiler.
        quizSettings.args(a.review, a.eachSubmit, a.losingFocus, a.multipleAttend, a.attemptLimit, a.random,
                          a.timeType == 0 ? 1 : 0, qz)
            .run();
        quizSettings.reset();
        enroll.args(id, 1, "TRK9" + std::to_string(id), 0.0, daysAgo(5)).run();
        enroll.reset();
        // The formatted set checks how a client shows markup: a table, text running from right to
        // left, a picture stored with the question and one embedded in its text.
        if (a.questions < 0) {
            question.args(qz, "M",
                          "<p>Which value is in the table?</p><table border=\"1\"><tr><th>x</th><th>y</th></tr>"
                          "<tr><td>1</td><td>4</td></tr></table><p dir=\"rtl\">اختر القيمة الصحيحة.</p>",
                          2, 1)
                .run();
            question.reset();
            auto qid = db.lastId();
            questionImage.args("uploads/courses/cover-1.png", qid).run();
            questionImage.reset();
            for (int o = 0; o < 3; ++o) {
                // The options read 3, 4 and 5; the middle one is correct, as it is the y value in
                // the table of the question.
                option.args(qid, std::to_string(o + 3), o == 1 ? 1 : 0, o + 1).run();
                option.reset();
            }
            question.args(qz, "S",
                          "<p><img src=\"/uploads/courses/cover-2.png\" width=\"120\"/></p>"
                          "<p>Name the colour of this cover.</p><p>ما لون هذا الغلاف؟</p>",
                          1, 2)
                .run();
            question.reset();
            // Skips the counted loop, for which -1 is a marker and not a number of questions.
            continue;
        }
        // With 0 questions the body does not run, which leaves a quiz that exists and can be
        // opened but has nothing to answer.
        for (int n = 0; n < a.questions; ++n) {
            const char *type = n % 3 == 0 ? "M" : n % 3 == 1 ? "S" : "L";
            const std::string text = "<p>" + std::string(n % 2 ? "Question " : "السؤال ") + std::to_string(n + 1) +
                                     (n % 3 == 0 ? ": which option is right?" : ": answer in your own words.") +
                                     "</p>";
            // The types follow in the order M, S, L, and a long answer counts 3 marks against 1
            // for the others. Three questions give 5 marks in total; the hundred-question quiz
            // gives 67 + 33 * 3 = 166.
            question.args(qz, type, text, n % 3 == 2 ? 3 : 1, n + 1).run();
            question.reset();
            auto qid = db.lastId();
            // Only multiple-choice questions go on to receive options.
            if (n % 3 != 0) continue;
            for (int o = 0; o < 4; ++o) {
                // The correct option varies from question to question: n = 0, 3, 6 and 9 make the
                // first, fourth, third and second option right, so choosing the same place each
                // time does not pass.
                option.args(qid, std::string(o % 2 ? "Option " : "الخيار ") + std::to_string(o + 1), o == n % 4 ? 1 : 0,
                            o + 1)
                    .run();
                option.reset();
            }
        }
    }

    // Coupons: percentages, a fixed amount, and an inactive one.
    Stmt cp(db, "INSERT INTO coupons(code, kind, value, min_total, active) VALUES(?, ?, ?, ?, ?)");
    // Code, kind, value, smallest cart total and active flag. The value depends on the kind: 50
    // means half the price for "percent", while 500 is an amount of money for "fixed", here with a
    // minimum total of 1000. The inactive coupon is stored like the others and differs only in its
    // flag, so looking up a code is not enough to accept it.
    const std::tuple<const char *, const char *, double, double, int> coupons[] = {
        {"HALF50", "percent", 50, 0, 1},
        {"VELLORA10", "percent", 10, 0, 1},
        {"SAVE500", "fixed", 500, 1000, 1},
        {"EXPIRED20", "percent", 20, 0, 0},
        {"FREE100", "percent", 100, 0, 1},
    };
    for (auto &[code, kind, value, min, active] : coupons) {
        cp.args(code, kind, value, min, active).run();
        cp.reset();
    }
}

} // namespace devserver

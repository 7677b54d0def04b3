// Reading speed of the two largest answers the client reads: /get-all-courses with 10 000 short
// courses, and one course-details answer with 50 chapters of 40 lessons each. Each reader is
// measured with the JSON decoding included, next to a plain decoding of the same text; the
// summary prints MB/s and the ratio of each reading to its plain decoding.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "Model/Course/CourseMain.h"
#include "NewControllerAndModels/Course.h"
#include "NewControllerAndModels/CourseText.h"
#include "utils/ValueKindsText.h"

using nlohmann::json;

namespace {

// Times full parses and record readers on two generated texts, then divides one time by the other.
// A text is built on first use, before the timed loop that asks for it, and is shared from then
// on. The library passes the measured times to SummaryReporter, which files them under the
// benchmark function's name. main calls summarise after the runs, and it finds its pairs by those
// same names, so renaming a benchmark means changing its name there too.
const std::string& allCoursesAnswer()
{
    static const std::string text = [] {
        json data = json::array();
        // The remainders mix the kinds of values: i = 0 gives an Arabic title, the real price 99.5
        // and the real discount 1200.25, while i = 1 gives a Latin title, the integer price 1501
        // and the integer discount 0.
        for (int i = 0; i < 10000; ++i) {
            data.push_back({{"id", i + 1},
                {"title", i % 2 ? "Course " + std::to_string(i) : "دورة رقم " + std::to_string(i)},
                {"image", "https://lms.example.test/public/uploads/courses/" + std::to_string(i) + ".jpg"},
                {"thumbnail", nullptr},
                {"price", i % 3 ? json(1500 + i) : json(99.5)},
                {"discount_price", i % 5 ? json(0) : json(1200.25)},
                {"purchase_price", 0},
                {"quiz_id", nullptr},
                {"assigned_instructor", i % 2 ? "Sara Benali" : "سارة بن علي"}});
        }
        // dump leaves the Arabic letters as UTF-8 instead of escaping them, so the readers meet
        // multi-byte text and size() counts its bytes.
        return json{{"success", true}, {"message", "All courses"}, {"data", data}}.dump();
    }();
    return text;
}

const std::string& courseDetailsAnswer()
{
    static const std::string text = [] {
        json chapters = json::array();
        json lessons = json::array();
        const char* hosts[] = {"Youtube", "VdoCipher", "PDF", "Zip", "Word"};
        for (int c = 0; c < 50; ++c) {
            chapters.push_back({{"id", c + 1}, {"course_id", 12}, {"name", "الفصل " + std::to_string(c + 1)},
                {"chapter_no", c + 1}, {"is_lock", 0}, {"unlock_date", nullptr}, {"unlock_days", nullptr}});
            for (int l = 0; l < 40; ++l) {
                // Ids run on across the chapters, from 1 to 49 * 40 + 39 + 1 = 2000, and pick the
                // variants below: lesson 7 has host PDF (7 % 5 = 2), a numeric duration and the
                // lock "1"; lesson 8 has host Zip, the text "15" and the lock "0".
                const int id = c * 40 + l + 1;
                lessons.push_back({{"id", id}, {"course_id", 12}, {"chapter_id", c + 1}, {"quiz_id", nullptr},
                    {"name", "Lesson " + std::to_string(id)}, {"description", "وصف الدرس"},
                    {"video_url", "https://old.example.test/" + std::to_string(id)},
                    {"new_video_url", "https://www.youtube.com/watch?v=vid" + std::to_string(id)},
                    {"host", hosts[id % 5]}, {"duration", id % 2 ? json(12) : json("15")},
                    {"is_lock", id % 7 ? "0" : "1"}, {"is_quiz", 0}});
            }
        }
        json course = {{"id", 12}, {"title", "أساسيات البرمجة"}, {"duration", "120"}, {"price", 2500},
            {"about", "<p>About</p>"}, {"reveiw", 4.5}, {"instructors", {{"id", 2}, {"name", "Sara"}}},
            {"chapters", chapters}, {"lessons", lessons}, {"class", json::array()}, {"quiz", nullptr}};
        return json{{"success", true}, {"message", "Course details"}, {"data", course}}.dump();
    }();
    return text;
}

void PlainParse_AllCourses(benchmark::State& state)
{
    const std::string& text = allCoursesAnswer();
    for (auto _ : state)
        benchmark::DoNotOptimize(json::parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Read_AllCourses(benchmark::State& state)
{
    const std::string& text = allCoursesAnswer();
    for (auto _ : state) {
        const json answer = json::parse(text);
        // Parsing and freeing the tree are timed here as in PlainParse_AllCourses, so the
        // difference between the two is the cost of the records.
        benchmark::DoNotOptimize(coursesFromJson(answer["data"]));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// simdjson's bare parse of the same text: the whole document into its tape (the library picks the fastest
// kernel of this processor at run time).
void SimdjsonParse_AllCourses(benchmark::State& state)
{
    // The copy with the spare bytes simdjson needs past the end is made once, outside the timing.
    const simdjson::padded_string text(allCoursesAnswer());
    // One parser serves the whole run, so its buffers are reused; doc points into them and is
    // valid only until the next parse.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element doc;
        if (parser.parse(text).get(doc))
            state.SkipWithError("simdjson failed");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The answer's text as the network layer hands it to the reader: unpacked into a buffer with room after it.
vk::TextBuffer allCoursesBody()
{
    static const std::string body = [] {
        std::string b;
        b.reserve(allCoursesAnswer().size() + vk::kReadAhead);
        b = allCoursesAnswer();
        return b;
    }();
    return vk::TextBuffer(body, body.capacity() - body.size());
}

// The records read straight from the text (simdjson On-Demand) where it lies, as the client reads an answer.
void ReadText_AllCourses(benchmark::State& state)
{
    const vk::TextBuffer body = allCoursesBody();
    for (auto _ : state)
        benchmark::DoNotOptimize(coursesFromBuffer(body, "data"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.text.size()));
}

// The same from a text without room after it, which the reader copies first.
void ReadTextCopied_AllCourses(benchmark::State& state)
{
    const std::string& text = allCoursesAnswer();
    for (auto _ : state)
        benchmark::DoNotOptimize(coursesFromText(text, "data"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The floors of that reading, each on its own: the text reader's walk over the same text checking every value
// as the reading does but keeping none (no record reads a key), and making the 10 000 records alone (a copy of
// the list read: its strings and the list allocated, filled and freed).
void WalkText_AllCourses(benchmark::State& state)
{
    const vk::TextBuffer body = allCoursesBody();
    vk::Members none({});
    std::size_t elements = 0;
    for (auto _ : state)
        vk::readListText(body, "data", "courses", none, [&](const vk::Members* m, std::size_t) { elements += m != nullptr; });
    benchmark::DoNotOptimize(elements);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.text.size()));
}

void CopyRecords_AllCourses(benchmark::State& state)
{
    const std::vector<Course> read = coursesFromText(allCoursesAnswer(), "data");
    for (auto _ : state) {
        std::vector<Course> copy(read);
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * allCoursesAnswer().size()));
}

void PlainParse_CourseDetails(benchmark::State& state)
{
    const std::string& text = courseDetailsAnswer();
    for (auto _ : state)
        benchmark::DoNotOptimize(json::parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Read_CourseDetails(benchmark::State& state)
{
    const std::string& text = courseDetailsAnswer();
    for (auto _ : state) {
        const json answer = json::parse(text);
        benchmark::DoNotOptimize(CourseMain::fromJson(answer["data"]));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(PlainParse_AllCourses)->Unit(benchmark::kMillisecond);
BENCHMARK(Read_AllCourses)->Unit(benchmark::kMillisecond);
BENCHMARK(SimdjsonParse_AllCourses)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadText_AllCourses)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTextCopied_AllCourses)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkText_AllCourses)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyRecords_AllCourses)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainParse_CourseDetails)->Unit(benchmark::kMillisecond);
BENCHMARK(Read_CourseDetails)->Unit(benchmark::kMillisecond);

// Console output plus a summary of MB/s and read/plain-parse ratios measured in the same run.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // One figure per benchmark: the mean when repetitions are aggregated, else the single run.
        for (const Run& r : runs) {
            const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
            // Single runs overwrite one another until a mean is filed, and after that none gets
            // in. Repetitions of 10, 12 and 11 ms end as the mean, 0.011 s. The key is
            // function_name because an aggregate's full name carries a suffix such as _mean.
            if (mean || (r.run_type == Run::RT_Iteration && !means_.count(r.run_name.function_name))) {
                seconds_[r.run_name.function_name] = r.GetAdjustedRealTime() / 1e3;  // reported in ms
                if (mean)
                    means_.insert(r.run_name.function_name);
            }
        }
    }

    void summarise() const
    {
        const struct {
            const char* read;
            const char* plain;
            std::size_t bytes;
        } pairs[] = {{"Read_AllCourses", "PlainParse_AllCourses", allCoursesAnswer().size()},
            {"ReadText_AllCourses", "SimdjsonParse_AllCourses", allCoursesAnswer().size()},
            {"ReadTextCopied_AllCourses", "SimdjsonParse_AllCourses", allCoursesAnswer().size()},
            {"WalkText_AllCourses", "SimdjsonParse_AllCourses", allCoursesAnswer().size()},
            {"CopyRecords_AllCourses", "SimdjsonParse_AllCourses", allCoursesAnswer().size()},
            {"Read_CourseDetails", "PlainParse_CourseDetails", courseDetailsAnswer().size()}};
        std::printf("\n%-25s %-26s %9s %10s %11s %10s\n", "reading", "against the parse", "size (MB)", "read MB/s", "parse MB/s",
            "read/parse");  // MB = 10^6 bytes
        for (const auto& p : pairs) {
            const auto r = seconds_.find(p.read), q = seconds_.find(p.plain);
            if (r == seconds_.end() || q == seconds_.end())
                continue;
            const double mb = static_cast<double>(p.bytes) / 1e6;
            std::printf("%-25s %-26s %9.2f %10.1f %11.1f %10.2f\n", p.read, p.plain, mb, mb / r->second, mb / q->second,
                r->second / q->second);
        }
    }

private:
    std::map<std::string, double> seconds_;
    // Names whose entry in seconds_ is a mean and must not be replaced by a single run.
    std::set<std::string> means_;
};

}  // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags, such as filter and repetitions, so it has to come before the
    // run.
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summarise();
    benchmark::Shutdown();
    return 0;
}

// The learning dashboard's list work over 2 000 courses, next to the catalogue's search keystroke in the
// same run: merging a reload into the list, one keystroke of the dashboard's search, and a chip with the
// last opened first; and the catalogue's own reload under a typed search. The summary prints each as a ratio
// to the catalogue search's keystroke.
#include "CourseClassQuizTabController.h"
#include "HomeController.h"
#include "LearningRules.h"
#include "MyCourseController.h"
#include "Service/Registry.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

constexpr int kCourses = 2000;

std::vector<MyCourseModel> myCourses(int offset) {
  std::vector<MyCourseModel> list;
  for (int i = 0; i < kCourses; ++i) {
    MyCourseModel c;
    c.id = i + offset;
    c.title = i % 2 ? "Course number " + std::to_string(i) : "دورة رقم " + std::to_string(i);
    c.assignedInstructor = i % 3 ? "Sara" : "Mathilde Roy";
    list.push_back(c);
  }
  return list;
}

std::vector<Course> catalogue() {
  std::vector<Course> list;
  for (const MyCourseModel& m : myCourses(1)) {
    Course c;
    c.id = m.id;
    c.title = m.title;
    c.assignedInstructor = m.assignedInstructor;
    list.push_back(c);
  }
  return list;
}

const char* kKeys[] = {"m", "ma", "mat", "math", "mat", "ma", "m", ""};

void CatalogueSearchKeystroke(benchmark::State& state) {
  CourseListModel source;
  source.setCourses(catalogue());
  CourseSearch search;
  search.setSource(&source);
  int k = 0;
  for (auto _ : state) search.setText(QString::fromLatin1(kKeys[k++ % 8]));
}

// A changed catalogue arrives under a typed search: what the UI thread does to show it (the list compared and
// its keys built where it was read, outside the timing), against the same with the keys upper-cased here.
void ReloadUnderSearch(benchmark::State& state, bool keysBrought) {
  std::vector<Course> lists[2] = {catalogue(), catalogue()};
  lists[1][kCourses / 2].title = "Renamed";
  CourseListModel source;
  source.setCourses(lists[0]);
  CourseSearch search;
  search.setSource(&source);
  search.setText(QStringLiteral("ma"));
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CourseListBasis basis = source.basis();
    if (!keysBrought) basis.keys = nullptr;
    CourseListUpdate update = compareCourses(std::move(basis), lists[++k % 2]);
    state.ResumeTiming();
    source.apply(std::move(update));
  }
}
void CatalogueReloadUnderSearch(benchmark::State& state) { ReloadUnderSearch(state, true); }
void CatalogueReloadUnderSearchKeysHere(benchmark::State& state) { ReloadUnderSearch(state, false); }

void DashboardSearchKeystroke(benchmark::State& state) {
  MyCourseController::obtain()->courseList().setItems(myCourses(1));
  CourseClassQuizTabController tabs;
  int k = 0;
  for (auto _ : state) tabs.onCourseSearchTextChanged(QString::fromLatin1(kKeys[k++ % 8]));
}

void MergeReload(benchmark::State& state) {
  const std::vector<MyCourseModel> listed = myCourses(1);
  const std::vector<MyCourseModel> answer = myCourses(1001);  // half known, half new
  for (auto _ : state) {
    std::vector<MyCourseModel> list = listed;
    LearningRules::mergeById(list, answer);
    benchmark::DoNotOptimize(list.data());
  }
}

// A reload of the student's courses put in place: the list model's reset with every entry's keys upper-cased
// (on the UI thread; the reading itself is on the decoding thread).
void DashboardListSet(benchmark::State& state) {
  const std::vector<MyCourseModel> lists[2] = {myCourses(1), myCourses(1001)};
  MyCourseListModel model;
  int k = 0;
  for (auto _ : state) model.setItems(lists[++k % 2]);
}

// A chip or the order changed: which courses show, and in what order, the last opened first.
void ArrangeLastOpenedFirst(benchmark::State& state) {
  std::vector<LearningRules::CourseProgress> progress;
  for (int i = 0; i < kCourses; ++i) progress.push_back({i % 101, i % 3 ? 0 : 1700000000000LL + (i * 7919) % 5000});
  for (auto _ : state) {
    std::vector<std::size_t> shown = LearningRules::arrange(progress, LearningRules::CourseFilter::InProgress, true);
    benchmark::DoNotOptimize(shown.data());
  }
}

BENCHMARK(CatalogueSearchKeystroke);
BENCHMARK(CatalogueReloadUnderSearch);
BENCHMARK(CatalogueReloadUnderSearchKeysHere);
BENCHMARK(DashboardSearchKeystroke);
BENCHMARK(MergeReload);
BENCHMARK(DashboardListSet);
BENCHMARK(ArrangeLastOpenedFirst);

class Summary : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double base = times_["CatalogueSearchKeystroke"];
    if (base <= 0) return;
    std::printf("\nOver %d courses, as a ratio to the catalogue search's keystroke:\n", kCourses);
    std::printf("  a changed catalogue under a typed search: %.2f (keys upper-cased on the UI thread: %.2f)\n",
                times_["CatalogueReloadUnderSearch"] / base, times_["CatalogueReloadUnderSearchKeysHere"] / base);
    std::printf("  dashboard search keystroke: %.2f\n", times_["DashboardSearchKeystroke"] / base);
    std::printf("  merge of a reload:          %.2f\n", times_["MergeReload"] / base);
    std::printf("  the merged list put in place (keys upper-cased): %.2f\n", times_["DashboardListSet"] / base);
    std::printf("  chip + last opened first:   %.2f\n", times_["ArrangeLastOpenedFirst"] / base);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Summary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  return 0;
}

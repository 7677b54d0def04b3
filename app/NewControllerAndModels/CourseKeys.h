// The search's keys of a course list: each course's title and instructor upper-cased, row by row (see
// CourseSearch). Once a list is searched, every new list that replaces it brings its keys from where it was
// read, beside the comparison with the list shown, with the keys of the rows that did not change taken over:
// a long list arriving under a typed search costs the app's thread no upper-casing.
#pragma once

#include "NewControllerAndModels/Course.h"

#include <QString>

#include <memory>
#include <vector>

struct CourseKey {
  QString title, instructor;
};
// Shared between threads like CourseRows, and never changed in place.
using CourseKeys = std::shared_ptr<const std::vector<CourseKey>>;

// The keys of every row of `rows`.
CourseKeys keysOf(const std::vector<Course>& rows);
// The keys of `rows`, a list that differs from `basis` as `difference` says: the rows that stayed as they were
// at the same place from either end keep their keys from `basisKeys` (the keys of `basis`), the others are
// upper-cased. Without keys of the basis, every row is.
CourseKeys keysOf(const std::vector<Course>& rows, const std::vector<Course>& basis, const CourseKeys& basisKeys,
                  CourseListDifference difference);

// What a new list is read against: the list shown, and its keys once it is searched (null before).
struct CourseListBasis {
  CourseRows rows;
  CourseKeys keys;
};
// A new list set against a basis (see CourseListChange), with its own keys when the basis had keys.
struct CourseListUpdate {
  CourseListChange change;
  CourseKeys keys;
};
CourseListUpdate compareCourses(CourseListBasis basis, std::vector<Course> next);

/*
 * Builds the upper-cased title and instructor keys of a course list, copying them from an earlier
 * list's keys where rows match. The longer keysOf works out how many rows at the start and end are
 * shared, then fills a new vector in one pass. compareCourses compares the rows first, because the
 * difference it finds decides which keys can be copied.
 */
#include "NewControllerAndModels/CourseKeys.h"

#include <algorithm>

namespace {
CourseKey keyOf(const Course& c) {
  return {QString::fromStdString(c.title).toUpper(), QString::fromStdString(c.assignedInstructor).toUpper()};
}
}  // namespace

CourseKeys keysOf(const std::vector<Course>& rows) { return keysOf(rows, {}, nullptr, {CourseListDifference::Length}); }

CourseKeys keysOf(const std::vector<Course>& rows, const std::vector<Course>& basis, const CourseKeys& basisKeys,
                  CourseListDifference difference) {
  // The first `head` and the last `tail` rows are those of the basis.
  std::size_t head = 0, tail = 0;
  // Keys are matched to rows by index, so a basis whose keys differ in number is ignored and every
  // row is upper-cased.
  if (basisKeys && basisKeys->size() == basis.size()) {
    switch (difference.kind) {
      case CourseListDifference::None:
        if (rows.size() == basis.size()) return basisKeys;
        break;
      case CourseListDifference::SomeRows:
        if (rows.size() == basis.size() && difference.last < rows.size()) {
          // With 10 rows and a difference from 3 to 5, head is 3 and tail is 10 - 1 - 5 = 4.
          head = difference.first;
          tail = rows.size() - 1 - difference.last;
        }
        break;
      // The tail stops at both - head so that no basis row is counted twice: from A to A A, head
      // is 1 and tail 0.
      case CourseListDifference::Length: {
        // Courses added or taken away mostly leave the rows before and after them as they were.
        const std::size_t both = std::min(rows.size(), basis.size());
        while (head < both && rows[head] == basis[head]) ++head;
        while (tail < both - head && rows[rows.size() - 1 - tail] == basis[basis.size() - 1 - tail]) ++tail;
        break;
      }
    }
  }
  auto keys = std::make_shared<std::vector<CourseKey>>();
  keys->reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Tail keys are counted from the end: with 5 rows, a basis of 4 and a tail of 2, row 3 takes
    // basis key 4 - (5 - 3) = 2.
    if (i < head)
      keys->push_back((*basisKeys)[i]);
    else if (i >= rows.size() - tail)
      keys->push_back((*basisKeys)[basis.size() - (rows.size() - i)]);
    else
      keys->push_back(keyOf(rows[i]));
  }
  return keys;
}

CourseListUpdate compareCourses(CourseListBasis basis, std::vector<Course> next) {
  CourseListUpdate update{compareCourses(std::move(basis.rows), std::move(next)), nullptr};
  if (basis.keys)
    update.keys = keysOf(*update.change.rows, *update.change.basis, basis.keys, update.change.difference);
  return update;
}

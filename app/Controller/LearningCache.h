// The student's learning lists and the enrolled courses last loaded, kept on disk so the dashboard and a
// course open without the server (shown with a notice that they are the saved copy). They belong to the
// signed-in student: the files go at sign-out. Files are the owner's only.
#pragma once

#include "Model/Course/CourseMain.h"
#include "NewControllerAndModels/MyCourseModel.h"

#include <QString>

#include <optional>
#include <vector>

namespace LearningCache {

// The folder under the store's ("<store>/learning"); empty when the store is not open.
QString folder();
bool saveCourses(const std::vector<MyCourseModel>& courses);
// Nothing when none was saved or the file does not read.
std::optional<std::vector<MyCourseModel>> savedCourses();
bool saveCourse(qint64 id, const CourseMain& course);
std::optional<CourseMain> savedCourse(qint64 id);
void clear();

}  // namespace LearningCache

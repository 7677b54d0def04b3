/*
 * Stores JSON records in one folder under the local store and reads them back as models. Saving
 * turns the models into JSON and hands it to write, while loading goes through read, checks the
 * outer JSON shape and only then builds the models. Each path asks folder() afresh, so with the
 * store closed saves return false, loads return nothing and clear does nothing.
 */
#include "LearningCache.h"

#include "Service/LocalStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <iostream>

namespace LearningCache {

namespace {
QString fileOf(const QString& name) {
  const QString dir = folder();
  return dir.isEmpty() ? QString() : QDir(dir).filePath(name);
}

bool write(const QString& name, const nlohmann::ordered_json& value) {
  const QString dir = folder();
  if (dir.isEmpty() || !QDir().mkpath(dir)) return false;
  QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // QSaveFile writes to a temporary file and renames it on commit, so a failed save leaves the
  // previous copy whole. A failed write also makes commit return false, so the final result covers
  // both steps.
  QSaveFile file(QDir(dir).filePath(name));
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const std::string text = value.dump();
  file.write(text.data(), static_cast<qint64>(text.size()));
  return file.commit();
}

std::optional<nlohmann::json> read(const QString& name) {
  QFile file(fileOf(name));
  if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value, which the check below turns into
  // nothing.
  nlohmann::json value = nlohmann::json::parse(file.readAll().toStdString(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

QString courseFile(qint64 id) { return QStringLiteral("course-%1.json").arg(id); }
}  // namespace

QString folder() {
  if (!LocalStore::isOpen() || LocalStore::instance().folder().isEmpty()) return {};
  return QDir(LocalStore::instance().folder()).filePath(QStringLiteral("learning"));
}

bool saveCourses(const std::vector<MyCourseModel>& courses) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const MyCourseModel& c : courses) list.push_back(c.toJson());
  return write(QStringLiteral("my-courses.json"), list);
}

std::optional<std::vector<MyCourseModel>> savedCourses() {
  const std::optional<nlohmann::json> list = read(QStringLiteral("my-courses.json"));
  if (!list || !list->is_array()) return std::nullopt;
  // Valid JSON can still lack what the model needs, so a throw while converting counts as no saved
  // copy.
  try {
    return myCourseModelsFromJson(*list);
  } catch (const std::exception& e) {
    std::cerr << "error : the saved course list does not read: " << e.what() << std::endl;
    return std::nullopt;
  }
}

bool saveCourse(qint64 id, const CourseMain& course) { return write(courseFile(id), course.toJson()); }

std::optional<CourseMain> savedCourse(qint64 id) {
  const std::optional<nlohmann::json> record = read(courseFile(id));
  if (!record || !record->is_object()) return std::nullopt;
  try {
    return CourseMain::fromJson(*record);
  } catch (const std::exception& e) {
    std::cerr << "error : the saved course does not read: " << e.what() << std::endl;
    return std::nullopt;
  }
}

void clear() {
  const QString dir = folder();
  if (!dir.isEmpty()) QDir(dir).removeRecursively();
}

}  // namespace LearningCache

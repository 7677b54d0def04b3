/*
 * Backs one screen of the downloads browser: it lists a folder on a worker thread, keeps the
 * result for the view, and opens, unpacks or deletes entries. Listing, unpacking and deleting are
 * coroutines started through runLogged. They copy what the worker needs, await it, check through a
 * QPointer that the screen still exists, and list again after a change so the rows match the disk.
 * Selection flags live in the single FileSelection shared by the open screens, and a listing
 * clears the flags of the entries it finds.
 */
#include "DownloadsFolderModel.h"

#include "CustomSnackBar.h"
#include "LocalFiles.h"
#include "Navigation.h"
#include "PlatformFiles.h"
#include "Registry.h"
#include "SafeUnzip.h"
#include "SiteController.h"
#include "utils/Async.h"

#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <iostream>

namespace {

QString tr(const char* key) {
  auto* site = Registry::find<SiteController>();
  return site ? site->lookup(QString::fromUtf8(key)) : QString::fromUtf8(key);
}

QLocale appLocale() {
  auto* site = Registry::find<SiteController>();
  return site && !site->localeCode().isEmpty() ? QLocale(site->localeCode()) : QLocale();
}

// What the worker hands back: the entries on success, or the exception's text in error with
// entries left empty.
struct Listing {
  std::vector<DownloadRules::ListedEntry> entries;
  QString error;
};

constexpr int kNamesShown = 5;

}  // namespace

FileSelection& FileSelection::instance() {
  static FileSelection* selection = new FileSelection;
  return *selection;
}

// order_ takes a path only on first sight, so it holds no duplicates. Paths missing from this
// listing keep their flags until resetAll.
void FileSelection::markListed(const QStringList& paths) {
  for (const QString& p : paths) {
    if (!flags_.contains(p)) order_ << p;
    flags_[p] = false;
  }
  emit changed();
}

void FileSelection::toggle(const QString& path) {
  if (!flags_.contains(path)) order_ << path;
  flags_[path] = !flags_.value(path, false);
  emit changed();
}

bool FileSelection::anySelected() const {
  for (auto it = flags_.cbegin(); it != flags_.cend(); ++it)
    if (it.value()) return true;
  return false;
}

QStringList FileSelection::selected() const {
  QStringList out;
  for (const QString& p : order_)
    if (flags_.value(p)) out << p;
  return out;
}

void FileSelection::resetAll() {
  for (auto it = flags_.begin(); it != flags_.end(); ++it) it.value() = false;
  emit changed();
}

// Both signals are needed, because each row of entries() carries its own selected flag.
DownloadsFolderModel::DownloadsFolderModel(QObject* parent) : QObject(parent) {
  connect(&FileSelection::instance(), &FileSelection::changed, this, [this] {
    emit selectionChanged();
    emit entriesChanged();
  });
}

DownloadsFolderModel::~DownloadsFolderModel() {
  // Closing a browser ends selection mode: every flag is reset.
  FileSelection::instance().resetAll();
}

void DownloadsFolderModel::setFolderPath(const QString& path) {
  if (folder_ == path) return;
  folder_ = path;
  emit folderPathChanged();
  relist();
}

QVariantList DownloadsFolderModel::entries() const {
  QVariantList out;
  const QLocale locale = appLocale();
  const FileSelection& selection = FileSelection::instance();
  for (const auto& e : entries_) {
    const QString name = DownloadRules::entryName(e.path);
    out.push_back(QVariantMap{{"path", e.path},
                              {"name", name},
                              {"time", DownloadRules::convertDaTeyMdAddJMS(e.modified, locale)},
                              {"isFolder", e.isFolder},
                              {"isArchive", !e.isFolder && DownloadRules::isArchiveName(name)},
                              {"selected", selection.isSelected(e.path)}});
  }
  return out;
}

void DownloadsFolderModel::setListing(bool listing) {
  if (listing_ == listing) return;
  listing_ = listing;
  emit listingChanged();
}

// The loading state in Navigation is set along with busy_ and lies outside this object, so a
// coroutine that outlives the model must clear it itself.
void DownloadsFolderModel::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  Navigation::instance()->setLoading(busy);
  emit busyChanged();
}

void DownloadsFolderModel::setSelectionMode(bool on) {
  if (selectionMode_ != on) {
    selectionMode_ = on;
    emit selectionModeChanged();
  }
  FileSelection::instance().resetAll();
}

void DownloadsFolderModel::toggleSelectionMode() { setSelectionMode(!selectionMode_); }
void DownloadsFolderModel::leaveSelectionMode() { setSelectionMode(false); }

void DownloadsFolderModel::relist() { runLogged(list()); }

// Runs may overlap, and only the newest may store its result: if a second call raises
// listGeneration_ from 1 to 2 while the first waits, the first finds 1 != 2 and stops, leaving
// listing_ on for the second to clear.
QCoro::Task<void> DownloadsFolderModel::list() {
  QPointer<DownloadsFolderModel> self(this);
  const int generation = ++listGeneration_;
  setListing(true);
  const QString folder = folder_;
  // The future is made outside the co_await: GCC 12 destroys a temporary of a co_await expression twice.
  auto listing = QtConcurrent::run([folder] {
    Listing l;
    try {
      l.entries = LocalFiles::list(folder);
    } catch (const std::exception& e) {
      l.error = QString::fromStdString(e.what());
    }
    return l;
  });
  const Listing result = co_await listing;
  // A later listing (or a closed screen) wins.
  if (!self || generation != listGeneration_) co_return;
  // Entries and error are in place before markListed, whose changed signal already makes this
  // model emit entriesChanged.
  entries_ = result.entries;
  error_ = result.error;
  QStringList paths;
  for (const auto& e : entries_) paths << e.path;
  FileSelection::instance().markListed(paths);
  emit entriesChanged();
  setListing(false);
}

// In selection mode a tap only flips the flag. A symbolic link to a folder is not browsed into; it
// falls through to the name check and the opener.
void DownloadsFolderModel::activate(const QString& path) {
  if (selectionMode_) {
    FileSelection::instance().toggle(path);
    return;
  }
  const QFileInfo info(path);
  if (info.isDir() && !info.isSymLink()) {
    Navigation::instance()->push(QUrl(QStringLiteral("qrc:/Vellora/Views/Downloads/DownloadsFolder.qml")),
                                 {{QStringLiteral("folderPath"), path}, {QStringLiteral("title"), info.fileName()}});
  } else if (DownloadRules::isArchiveName(info.fileName())) {
    runLogged(unpack(path));
  } else {
    runLogged(FileOpener::openAppFile(path));
  }
}

// Unpacks beside the archive, in the folder that holds it. The path is taken by value because the
// coroutine needs it after the caller's string may be gone.
QCoro::Task<void> DownloadsFolderModel::unpack(QString archive) {
  QPointer<DownloadsFolderModel> self(this);
  setBusy(true);
  const QString target = QFileInfo(archive).absolutePath();
  auto unpacking = QtConcurrent::run([archive, target] { return SafeUnzip::extract(archive, target); });
  const SafeUnzip::Report report = co_await unpacking;
  if (!self) {
    Navigation::instance()->setLoading(false);
    co_return;
  }
  setBusy(false);
  auto* bar = CustomSnackBar::instance();
  // Unreadable counts as a plain error only when nothing was written; with some files already out,
  // the last branch reports them along with the reason.
  if (report.stop == SafeUnzip::Stop::Unreadable && report.written.isEmpty()) {
    std::cerr << "Error: cannot read the archive " << archive.toStdString() << std::endl;
    bar->show(tr("Error"), tr("The archive could not be read"), CustomSnackBar::red, CustomSnackBar::Bottom);
  } else if (report.complete()) {
    bar->show(tr("Success"), tr("Files unpacked: ") + QString::number(report.written.size()), CustomSnackBar::green,
              CustomSnackBar::Bottom);
  } else {
    // What was unpacked, and the entries left out (by name, a few of them).
    QStringList names = report.skipped.mid(0, kNamesShown);
    // With 8 skipped entries the text names the first 5 and ends with "…".
    if (report.skipped.size() > kNamesShown) names << QStringLiteral("…");
    QString text = tr("Files unpacked: ") + QString::number(report.written.size());
    if (!names.isEmpty()) text += QStringLiteral("\n") + tr("Not unpacked: ") + names.join(QStringLiteral(", "));
    if (report.stop == SafeUnzip::Stop::TooLarge || report.stop == SafeUnzip::Stop::TooManyEntries)
      text += QStringLiteral("\n") + tr("The archive is too large to unpack");
    else if (report.stop == SafeUnzip::Stop::Unreadable)
      text += QStringLiteral("\n") + tr("The archive could not be read");
    bar->show(tr("Warning"), text, CustomSnackBar::orange, CustomSnackBar::Bottom, CustomSnackBar::longDuration);
  }
  co_await list();
}

void DownloadsFolderModel::deleteEntry(const QString& path) { runLogged(removeOne(path)); }

// The outcome is shown even if the screen was closed meanwhile; only the new listing needs the
// model.
QCoro::Task<void> DownloadsFolderModel::removeOne(QString path) {
  QPointer<DownloadsFolderModel> self(this);
  auto removal = QtConcurrent::run([path] { return LocalFiles::removeEntry(path); });
  const bool ok = co_await removal;
  if (ok)
    CustomSnackBar::instance()->snackBarSuccess(tr("Deleted successfully"));
  else
    CustomSnackBar::instance()->snackBarError(tr("Error Deleting file"));
  if (self) co_await list();
}

void DownloadsFolderModel::deleteSelected() { runLogged(removeSelected()); }

// The selection is copied first, because the listing after each deletion resets the flags of the
// entries still there. A failed deletion is logged and the loop goes on; closing the screen stops
// the remaining ones.
QCoro::Task<void> DownloadsFolderModel::removeSelected() {
  QPointer<DownloadsFolderModel> self(this);
  const QStringList paths = FileSelection::instance().selected();
  for (const QString& path : paths) {
    auto removal = QtConcurrent::run([path] { return LocalFiles::removeEntry(path); });
    const bool ok = co_await removal;
    if (!ok) std::cerr << "Error: cannot delete " << path.toStdString() << std::endl;
    if (!self) co_return;
    co_await list();
    if (!self) co_return;
  }
  // Also clears the flags of the deleted paths, which the new listings no longer touch.
  setSelectionMode(false);
}

void DownloadsFolderModel::deleteAll() { runLogged(removeAll()); }

// A failure is only logged here; the new listing then shows whatever is left.
QCoro::Task<void> DownloadsFolderModel::removeAll() {
  QPointer<DownloadsFolderModel> self(this);
  setBusy(true);
  const QString folder = folder_;
  // The shown folder's content; the folder itself stays, so it can still be listed.
  auto removal = QtConcurrent::run([folder] { return LocalFiles::removeContent(folder); });
  const bool ok = co_await removal;
  if (!ok) std::cerr << "Error: cannot delete everything in " << folder.toStdString() << std::endl;
  if (!self) {
    Navigation::instance()->setLoading(false);
    co_return;
  }
  setBusy(false);
  co_await list();
  if (self) setSelectionMode(false);
}

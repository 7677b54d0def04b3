// The file-system work of the downloads: listing a folder, deleting entries without ever following a link,
// and the download folder itself. Plain functions that run on any thread.
#pragma once

#include "DownloadRules.h"

#include <QString>

#include <stdexcept>
#include <vector>

namespace LocalFiles {

struct ListingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The folder "Downloads" in the app's data folder, created with its parents; its path.
QString downloadsFolder();
// The system's downloads folder (made when missing), or empty when there is none that can be written.
QString systemDownloadsFolder();
// The folder that holds the partial downloads (outside the listed folder, on the same disk).
QString partialFolder();

// The folder's direct entries, hidden ones dropped, newest first. Throws ListingError when the folder
// cannot be read.
std::vector<DownloadRules::ListedEntry> list(const QString& folder);

// Deletes a file, a link (the link itself) or a folder with all it holds; links inside are removed, never
// followed. True when nothing is left at the path.
bool removeEntry(const QString& path);
// Deletes everything inside the folder and keeps the folder.
bool removeContent(const QString& folder);

// Whether the file is a program (its kind, or an execute bit).
bool isExecutable(const QString& path);

}  // namespace LocalFiles

// Small document writers for the seeded lesson documents and course files.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace devserver {

// A one-page PDF showing the given lines (ASCII text).
std::string makePdf(const std::vector<std::string> &lines);
// A ZIP archive with stored (uncompressed) entries: {name, content}.
std::string makeZip(const std::vector<std::pair<std::string, std::string>> &entries);

} // namespace devserver

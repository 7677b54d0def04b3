// Small document writers for the seeded lesson documents and course files.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

// A one-page PDF showing the given lines (ASCII text).
std::string makePdf(const std::vector<std::string> &lines);
// A PDF of several pages, each showing its lines.
std::string makePdfPages(const std::vector<std::vector<std::string>> &pages);
// A ZIP archive with stored (uncompressed) entries: {name, content}.
std::string makeZip(const std::vector<std::pair<std::string, std::string>> &entries);

// The seeded large course file: its size and its byte at each offset (a fixed pattern).
inline constexpr std::size_t kLargeFileBytes = 50u * 1024u * 1024u;
inline char largeFileByte(std::size_t offset) { return static_cast<char>((offset * 131u + (offset >> 12)) & 0xff); }

} // namespace devserver

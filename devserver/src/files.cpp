/*
 * Builds PDF and ZIP files as byte strings in memory. Both writers append to one output string and
 * take its current size as a file offset, so the tables at the end can point back at what is
 * already written. Once an offset is taken, nothing may be inserted before it. The PDF writer puts
 * its numbers out as decimal text, while the ZIP writer sends them through the little-endian
 * helpers.
 */
#include "files.hpp"

#include <zlib.h>

#include <cstdint>

namespace devserver {

std::string makePdf(const std::vector<std::string> &lines) { return makePdfPages({lines}); }

// An object's number is its index in objs plus one. Page k, counted from 0, takes objects 4 + 2k
// (the page) and 5 + 2k (its contents). An empty list still gives a page tree, with no kids and a
// count of 0.
std::string makePdfPages(const std::vector<std::vector<std::string>> &pages)
{
    // Objects: 1 catalogue, 2 page tree, 3 font, then a page and its contents for each page.
    std::vector<std::string> objs = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string kids;
    for (const auto &lines : pages) {
        std::string content = "BT /F1 18 Tf 72 760 Td 24 TL\n";
        for (const auto &l : lines) {
            std::string esc;
            for (char ch : l) {
                // Parentheses delimit a PDF string and the backslash escapes, so f(x) has to be
                // written as f\(x\) or the string would end early.
                if (ch == '(' || ch == ')' || ch == '\\') esc.push_back('\\');
                esc.push_back(ch);
            }
            content += "(" + esc + ") Tj T*\n";
        }
        content += "ET\n";
        // Must be read before the two pushes below: with the three fixed objects present, the
        // first page becomes 4 and its contents 5.
        const auto pageId = objs.size() + 1;
        kids += (kids.empty() ? "" : " ") + std::to_string(pageId) + " 0 R";
        objs.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                       std::to_string(pageId + 1) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        objs.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    // Slot 1 was held open because every page names 2 0 R as its parent, while the list of kids is
    // known only now.
    objs[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objs.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
    }
    auto xref = out.size();
    // The table has one entry more than there are objects: entry 0 is the fixed head of the free
    // list.
    out += "xref\n0 " + std::to_string(objs.size() + 1) + "\n0000000000 65535 f \n";
    for (auto off : offsets) {
        char buf[32];
        // A cross-reference entry is exactly 20 bytes long, the space before the newline included,
        // since readers find entries by multiplying.
        std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
        out += buf;
    }
    out += "trailer\n<< /Size " + std::to_string(objs.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

namespace {
void le16(std::string &s, std::uint16_t v)
{
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}
void le32(std::string &s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
} // namespace

// Each entry's header and data go to out, and a matching directory record gathers in central,
// which is appended after the last entry. Sizes and offsets are 32-bit fields and the name length
// and entry count 16-bit ones, so the input has to fit these.
std::string makeZip(const std::vector<std::pair<std::string, std::string>> &entries)
{
    std::string out, central;
    for (const auto &[name, data] : entries) {
        auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef *>(data.data()), static_cast<uInt>(data.size())));
        // Taken before the local header is written, as the directory record must point at that
        // header and not at the data.
        auto offset = static_cast<std::uint32_t>(out.size());
        le32(out, 0x04034b50);
        le16(out, 20);
        le16(out, 0x0800); // UTF-8 names
        le16(out, 0);      // stored
        le16(out, 0);
        le16(out, 0x5821); // 2024-01-01
        le32(out, crc);
        le32(out, static_cast<std::uint32_t>(data.size()));
        le32(out, static_cast<std::uint32_t>(data.size()));
        le16(out, static_cast<std::uint16_t>(name.size()));
        le16(out, 0);
        out += name;
        out += data;

        le32(central, 0x02014b50);
        le16(central, 20);
        le16(central, 20);
        le16(central, 0x0800);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0x5821);
        le32(central, crc);
        le32(central, static_cast<std::uint32_t>(data.size()));
        le32(central, static_cast<std::uint32_t>(data.size()));
        le16(central, static_cast<std::uint16_t>(name.size()));
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le32(central, 0);
        le32(central, offset);
        central += name;
    }
    // Must be read before central is appended, because the end record gives the place where the
    // directory starts.
    auto cdOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    le16(out, static_cast<std::uint16_t>(entries.size()));
    le16(out, static_cast<std::uint16_t>(entries.size()));
    le32(out, static_cast<std::uint32_t>(central.size()));
    le32(out, cdOffset);
    le16(out, 0);
    return out;
}

} // namespace devserver

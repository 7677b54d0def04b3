/*
 * Draws simple shapes into an RGB buffer in memory and encodes the result as a PNG with zlib. The
 * buffer holds rows from top to bottom, three bytes per pixel and no padding, and the encoder
 * relies on that layout. The shapes are drawn through pixel(), which drops points outside the
 * picture, so they may hang over the edges. Later shapes overwrite earlier ones, as there is no
 * blending. Encoding leaves the buffer unchanged, so drawing can go on afterwards.
 */
#include "png.hpp"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace devserver {
namespace {

// PNG stores its integers with the high byte first, the reverse of the ZIP format.
void put32(std::string &s, std::uint32_t v)
{
    s.push_back(static_cast<char>(v >> 24));
    s.push_back(static_cast<char>(v >> 16));
    s.push_back(static_cast<char>(v >> 8));
    s.push_back(static_cast<char>(v));
}

// The length counts the data alone, while the checksum covers the four type letters and the data.
// An empty chunk such as IEND therefore has length 0 but still a checksum.
void chunk(std::string &out, const char *type, const std::string &data)
{
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    put32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(body.data()),
                                                static_cast<uInt>(body.size()))));
}

} // namespace

// Each cast keeps the low eight bits: 0x336699 gives 0x33, 0x66 and 0x99, and bits above the
// lowest 24 are ignored.
Rgb colorFromHex(std::uint32_t rgb)
{
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

Canvas::Canvas(int w, int h, Rgb fill) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h * 3)
{
    for (std::size_t i = 0; i < px_.size(); i += 3) {
        px_[i] = fill.r;
        px_[i + 1] = fill.g;
        px_[i + 2] = fill.b;
    }
}

void Canvas::pixel(int x, int y, Rgb c)
{
    // Without the check on x, a point just past the right edge would land on the first pixel of
    // the next row.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    auto i = (static_cast<std::size_t>(y) * w_ + x) * 3;
    px_[i] = c.r;
    px_[i + 1] = c.g;
    px_[i + 2] = c.b;
}

void Canvas::verticalGradient(Rgb a, Rgb b)
{
    for (int y = 0; y < h_; ++y) {
        // t runs from 0 in the top row to 1 in the bottom row; a picture one row high would
        // otherwise divide by zero. With a height of 3, red going from 200 to 100 is 150 in the
        // middle row.
        double t = h_ > 1 ? double(y) / (h_ - 1) : 0;
        Rgb c{static_cast<std::uint8_t>(a.r + (b.r - a.r) * t), static_cast<std::uint8_t>(a.g + (b.g - a.g) * t),
              static_cast<std::uint8_t>(a.b + (b.b - a.b) * t)};
        for (int x = 0; x < w_; ++x) pixel(x, y, c);
    }
}

void Canvas::rect(int x, int y, int w, int h, Rgb c)
{
    for (int j = std::max(0, y); j < std::min(h_, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(w_, x + w); ++i) pixel(i, j, c);
}

void Canvas::circle(int cx, int cy, int r, Rgb c)
{
    // Both ends are included, so the circle is 2r + 1 pixels wide and a radius of 0 gives one
    // pixel.
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) pixel(x, y, c);
}

void Canvas::ring(int cx, int cy, int r, int t, Rgb c)
{
    // With r = 10 and t = 3 the ring covers distances 7 to 10. A thickness of r or more gives a
    // filled disc.
    int inner = std::max(0, r - t);
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d <= r * r && d >= inner * inner) pixel(x, y, c);
        }
}

void Canvas::triangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgb c)
{
    // The cross product's sign tells on which side of the line from a to b the point lies; zero
    // means on the line.
    auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
        return (long)(bx - ax) * (py - ay) - (long)(by - ay) * (px - ax);
    };
    int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
    int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            long a = edge(x0, y0, x1, y1, x, y), b = edge(x1, y1, x2, y2, x, y), d = edge(x2, y2, x0, y0, x, y);
            // Accepting either sign lets the corners come in clockwise or anticlockwise order, and
            // zero keeps the edges in the shape.
            if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) pixel(x, y, c);
        }
}

std::string Canvas::png() const
{
    std::string raw;
    raw.reserve(static_cast<std::size_t>(h_) * (w_ * 3 + 1));
    for (int y = 0; y < h_; ++y) {
        raw.push_back('\0'); // filter: none
        raw.append(reinterpret_cast<const char *>(&px_[static_cast<std::size_t>(y) * w_ * 3]),
                   static_cast<std::size_t>(w_) * 3);
    }
    // compressBound gives the worst-case size. compress2 then sets zlen to the bytes it really
    // used, and the resize below cuts off the rest.
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::string z(zlen, '\0');
    if (compress2(reinterpret_cast<Bytef *>(z.data()), &zlen, reinterpret_cast<const Bytef *>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        throw std::runtime_error("PNG compression failed");
    z.resize(zlen);

    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put32(ihdr, static_cast<std::uint32_t>(w_));
    put32(ihdr, static_cast<std::uint32_t>(h_));
    // The explicit length is needed because the text holds zero bytes, at which a plain C string
    // would end.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, deflate, no filter, no interlace
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", "");
    return out;
}

void Canvas::save(const std::filesystem::path &p) const
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    auto data = png();
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Checked after the write, so a file that could not be opened is caught here too.
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

} // namespace devserver

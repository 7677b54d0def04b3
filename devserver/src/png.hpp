// A small RGB canvas with a PNG writer, for the seeded pictures (course covers, avatars).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace devserver {

struct Rgb {
    std::uint8_t r, g, b;
};

class Canvas {
public:
    Canvas(int w, int h, Rgb fill);
    int width() const { return w_; }
    int height() const { return h_; }

    void pixel(int x, int y, Rgb c);
    void verticalGradient(Rgb top, Rgb bottom);
    void rect(int x, int y, int w, int h, Rgb c);
    void circle(int cx, int cy, int r, Rgb c);
    void ring(int cx, int cy, int r, int thickness, Rgb c);
    void triangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgb c);

    std::string png() const;
    void save(const std::filesystem::path &p) const;

private:
    int w_, h_;
    std::vector<std::uint8_t> px_;
};

Rgb colorFromHex(std::uint32_t rgb);

} // namespace devserver

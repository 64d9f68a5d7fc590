#include "draw/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/utf8_text.h"

namespace quorvane::draw {
namespace {

// DejaVu Sans: ascent and descent together, in ems.
constexpr double kTextHeightEm = 1.17;

// The widest character of each kind in DejaVu Sans, in ems (regular, bold).
double widest_advance_em(unsigned char c, bool bold) {
    if (c >= 0x80 && c < 0xC0)
        return 0;  // a UTF-8 continuation byte: its character was counted at its lead byte
    if (c == ' ')
        return bold ? 0.35 : 0.32;
    if (c >= '0' && c <= '9')
        return bold ? 0.70 : 0.64;
    if (c == 'M' || c == 'W' || c == 'm' || c == 'w' || c >= 0xC0)
        return bold ? 1.11 : 0.99;
    if (c >= 'A' && c <= 'Z')
        return bold ? 0.85 : 0.79;
    return bold ? 0.72 : 0.64;
}

}  // namespace

std::string Colour::hex() const {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
    return text;
}

double Box::nearest_from(double x, double y) const {
    const double dx = std::max({left - x, 0.0, x - right});
    const double dy = std::max({top - y, 0.0, y - bottom});
    return std::hypot(dx, dy);
}

double Box::farthest_from(double x, double y) const {
    const double dx = std::max(std::abs(left - x), std::abs(right - x));
    const double dy = std::max(std::abs(top - y), std::abs(bottom - y));
    return std::hypot(dx, dy);
}

Box text_box(const Text& text) {
    // Fonts come in whole pixels: the size is rounded as the painter rounds it.
    const double size = std::max(1.0, std::floor(text.size + 0.5));
    double width = 0;
    for (const char c : display_utf8(text.text))
        width += widest_advance_em(static_cast<unsigned char>(c), text.bold);
    width *= size;
    double left = text.x;
    if (text.anchor == TextAnchor::kMiddle)
        left -= width / 2;
    else if (text.anchor == TextAnchor::kEnd)
        left -= width;
    const double half_height = size * kTextHeightEm / 2;
    return {left, text.y - half_height, left + width, text.y + half_height};
}

}  // namespace quorvane::draw

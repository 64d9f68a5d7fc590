// A drawing as plain primitives in drawing order: what the map and the openings chart build, and
// what the SVG writer, the window's painter and the PNG module draw as they are.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quorvane::draw {

struct Colour {
    std::uint8_t red = 0, green = 0, blue = 0;

    std::string hex() const;  // "#rrggbb"
    bool operator==(const Colour&) const = default;
};

enum class TextAnchor { kStart, kMiddle, kEnd };

// A circle outline.
struct Circle {
    double cx = 0, cy = 0, radius = 0;
    Colour colour;
    double width = 1;
    bool dashed = false;

    bool operator==(const Circle&) const = default;
};

struct Line {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Colour colour;
    double width = 1;

    bool operator==(const Line&) const = default;
};

// A filled disc with an outline.
struct Dot {
    double cx = 0, cy = 0, radius = 0;
    Colour fill;
    Colour outline;
    double outline_width = 1;

    bool operator==(const Dot&) const = default;
};

// Text whose vertical middle is at y; x is its start, middle or end.
struct Text {
    double x = 0, y = 0;
    std::string text;  // bytes, as the system keeps them
    Colour colour;
    double size = 12;  // pixels
    bool bold = false;
    TextAnchor anchor = TextAnchor::kStart;

    bool operator==(const Text&) const = default;
};

// A filled rectangle without outline; (x, y) is its top left corner. The bars of a chart.
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    Colour fill;

    bool operator==(const Rect&) const = default;
};

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// A closed outline through its points, in order, filled with `fill` at `fill_opacity` (0 leaves
// it unfilled). The coverage outline.
struct Polygon {
    std::vector<Point> points;
    Colour outline;
    double width = 1;
    Colour fill;
    double fill_opacity = 0;

    bool operator==(const Polygon&) const = default;
};

using Primitive = std::variant<Circle, Line, Dot, Text, Rect, Polygon>;

// An upright rectangle on the drawing, in pixels.
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;

    bool intersects(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    Box grown(double by) const { return {left - by, top - by, right + by, bottom + by}; }
    // The nearest and the farthest distance of its points from (x, y).
    double nearest_from(double x, double y) const;
    double farthest_from(double x, double y) const;
};

// The room a text takes at most when drawn in DejaVu Sans (the drawings' font) at its size, its
// bytes decoded as every front end decodes them, each character as wide as the widest of its kind.
Box text_box(const Text& text);

// A square drawing of `size` pixels on its background.
struct Scene {
    int size = 0;  // the square's side in pixels
    Colour background{255, 255, 255};
    std::vector<Primitive> primitives;  // in drawing order
};

}  // namespace quorvane::draw

// The steps of one kind in a drawn scene, for tests that look for what was drawn, and the room
// each step takes, for tests that look for overlaps.
#pragma once

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "draw/map_scene.h"

namespace quorvane::draw {

// Every step of kind `Shape`, in drawing order.
template <typename Shape>
std::vector<Shape> shapes(const Scene& scene) {
    std::vector<Shape> found;
    for (const Primitive& primitive : scene.primitives) {
        if (const Shape* shape = std::get_if<Shape>(&primitive))
            found.push_back(*shape);
    }
    return found;
}

// The room a step takes on the drawing.
inline Box box_of(const Primitive& primitive) {
    struct Room {
        Box operator()(const Circle& c) const {
            return Box{c.cx, c.cy, c.cx, c.cy}.grown(c.radius + c.width / 2);
        }
        Box operator()(const Line& l) const {
            return Box{std::min(l.x1, l.x2), std::min(l.y1, l.y2), std::max(l.x1, l.x2),
                       std::max(l.y1, l.y2)}
                .grown(l.width / 2);
        }
        Box operator()(const Dot& d) const {
            return Box{d.cx, d.cy, d.cx, d.cy}.grown(d.radius + d.outline_width / 2);
        }
        Box operator()(const Text& t) const { return text_box(t); }
        Box operator()(const Rect& r) const { return {r.x, r.y, r.x + r.width, r.y + r.height}; }
        Box operator()(const Polygon& p) const {
            Box box{p.points.at(0).x, p.points.at(0).y, p.points.at(0).x, p.points.at(0).y};
            for (const Point& point : p.points) {
                box = {std::min(box.left, point.x), std::min(box.top, point.y),
                       std::max(box.right, point.x), std::max(box.bottom, point.y)};
            }
            return box.grown(p.width / 2);
        }
    };
    return std::visit(Room{}, primitive);
}

// The steps of `scene` other than `step` whose room meets `step`'s.
inline std::vector<Primitive> steps_over(const Scene& scene, const Primitive& step) {
    const Box room = box_of(step);
    std::vector<Primitive> found;
    for (const Primitive& other : scene.primitives) {
        if (!(other == step) && box_of(other).intersects(room))
            found.push_back(other);
    }
    return found;
}

// "100 km", "400 km DX": digits, then the unit (and the DX mark).
inline bool is_ring_label(const Text& text) {
    const std::size_t digits = text.text.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string::npos)
        return false;
    const std::string rest = text.text.substr(digits);
    return rest == " km" || rest == " km DX";
}

// What overlaps on a map: a text over another, over a dot (a station or a legend dot) or off the
// square, and a corner text (title, legend) over the outer ring. Ring labels are left aside:
// the stations are drawn over them, and their own test keeps them off the rest. Empty when
// nothing does.
inline std::vector<std::string> layout_faults(const MapScene& scene) {
    std::vector<Text> texts;
    for (const Text& text : shapes<Text>(scene)) {
        if (!is_ring_label(text))
            texts.push_back(text);
    }
    const auto best = std::find_if(scene.marks.begin(), scene.marks.end(),
                                   [](const StationMark& mark) { return mark.best; });
    const double centre = scene.size / 2.0;
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Box box = text_box(texts[i]);
        const std::string what = "\"" + texts[i].text + "\"";
        if (box.left < 0 || box.top < 0 || box.right > scene.size || box.bottom > scene.size)
            faults.push_back(what + " leaves the square");
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (box.intersects(text_box(texts[j])))
                faults.push_back(what + " covers \"" + texts[j].text + "\"");
        }
        for (const Dot& dot : shapes<Dot>(scene)) {
            if (box.intersects(box_of(dot))) {
                faults.push_back(what + " covers the dot at " + std::to_string(dot.cx) + "," +
                                 std::to_string(dot.cy));
            }
        }
        const bool best_label =
            best != scene.marks.end() && texts[i].text.starts_with(best->station.callsign + " ");
        if (!best_label && box.nearest_from(centre, centre) <= scene.outer_radius)
            faults.push_back(what + " lies within the outer ring");
    }
    return faults;
}

}  // namespace quorvane::draw

// The steps of one kind in a drawn scene, for tests that look for what was drawn, and the room
// each step takes, for tests that look for overlaps.
#pragma once

#include <algorithm>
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

}  // namespace quorvane::draw

// The steps of one kind in a drawn scene, for tests that look for what was drawn.
#pragma once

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

}  // namespace quorvane::draw

// The steps of one kind in a drawn scene, for tests that look for what was drawn.
#pragma once

#include <variant>
#include <vector>

#include "dx/map_scene.h"

namespace quorvane::dx {

// Every step of kind `Shape`, in drawing order.
template <typename Shape>
std::vector<Shape> shapes(const MapScene& scene) {
    std::vector<Shape> found;
    for (const MapPrimitive& primitive : scene.primitives) {
        if (const Shape* shape = std::get_if<Shape>(&primitive))
            found.push_back(*shape);
    }
    return found;
}

}  // namespace quorvane::dx

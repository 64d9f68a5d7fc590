// Writes a scene (the receptions map or the openings chart) as an SVG document.
#pragma once

#include <string>
#include <string_view>

#include "draw/map_scene.h"

namespace quorvane::draw {

// The scene as a standalone SVG document (UTF-8).
std::string scene_svg(const Scene& scene);

// Text made safe for XML character data and attribute values: markup characters become
// entities; a text that is not valid UTF-8 as a whole is taken as Latin-1; control characters are
// dropped.
std::string xml_escaped(std::string_view bytes);

}  // namespace quorvane::draw

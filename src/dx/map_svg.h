// Writes the receptions map as an SVG document.
#pragma once

#include <string>
#include <string_view>

#include "dx/map_scene.h"

namespace quorvane::dx {

// The scene as a standalone SVG document (UTF-8).
std::string map_svg(const MapScene& scene);

// Text made safe for XML character data and attribute values: markup characters become
// entities; bytes that are not valid UTF-8 are taken as Latin-1; control characters are dropped.
std::string xml_escaped(std::string_view bytes);

}  // namespace quorvane::dx

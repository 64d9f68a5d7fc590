// The entry point of the PNG map module: quorvane-cli draws PNG maps through it, so that the
// program itself never links the desktop's graphics libraries.
#pragma once

#include <cstddef>

#include "dx/map_scene.h"

namespace quorvane::dx {

// Renders `scene` into a PNG file at `path` (UTF-8). Returns 0 on success; otherwise writes a
// reason into `error` (NUL-terminated, at most `error_size` bytes) and returns non-zero. Must be
// called while no QCoreApplication exists, or under a QGuiApplication.
using RenderMapPng = int (*)(const MapScene* scene, const char* path, char* error,
                             std::size_t error_size);

// The exported name; the version changes whenever MapScene does, so an old module is refused.
inline constexpr const char* kRenderMapPngSymbol = "quorvane_render_map_png_v3";
inline constexpr const char* kMapPngModuleName = "quorvane-map-png";

}  // namespace quorvane::dx

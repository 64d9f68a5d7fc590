// A scene as the PNG module's plain C picture, and back again on the module's side.
#pragma once

#include <vector>

#include "common/result.h"
#include "draw/map_scene.h"
#include "draw/png_abi.h"

namespace quorvane::draw {

// The drawing of a scene as plain data; the picture points into this object, so it lives as
// long as the picture is used.
class MapPicture {
  public:
    explicit MapPicture(const Scene& scene);
    MapPicture(const MapPicture&) = delete;
    MapPicture& operator=(const MapPicture&) = delete;

    const quorvane_map_picture& plain() const { return picture_; }

  private:
    std::vector<std::vector<double>> polygon_points_;
    std::vector<quorvane_map_primitive> primitives_;
    quorvane_map_picture picture_{};
};

// The drawing a picture describes, as a scene without station marks; the reason instead for a
// picture of another version or with a step it cannot hold.
Result<Scene> scene_from_picture(const quorvane_map_picture& picture);

}  // namespace quorvane::draw

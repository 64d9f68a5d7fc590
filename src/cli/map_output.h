// The replay's receptions map: an SVG written directly, or a PNG drawn by the map module.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dx/heard_stations.h"
#include "dx/map_scene.h"

namespace quorvane::cli {

inline constexpr int kMapSizePx = 800;
inline constexpr std::string_view kPngNeedsPackageText =
    "PNG maps need the quorvane package; use a .svg file name";
// Where a PNG comes from, for the help of the options that draw one: the module is found in an
// install and in a build tree alike.
inline constexpr char kPngModuleHelp[] =
    "drawn by the window's map module, which comes with the quorvane package and with a build "
    "of the window";

enum class MapFormat { kSvg, kPng };

// By the file name's extension, in any case; none for other names.
std::optional<MapFormat> map_format(std::string_view path);

// Where the PNG map module lies: beside the program, then in the library folder relative to
// it, then in $QUORVANE_MAP_MODULE_DIR. Empty when it is nowhere.
std::string find_map_png_module(const std::string& program_dir);

// The map a replay was asked for. A PNG is drawn only once the QCoreApplication is gone: the
// module needs an application object of its own to render text.
class ReplayMap {
  public:
    void request(std::string path, MapFormat format, int range_km);
    bool wanted() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    int range_km() const { return range_km_; }

    // At the end of the replay, while the QCoreApplication lives: writes an SVG at once; for a
    // PNG, finds the module and keeps the scene for draw_pending(). Returns an exit status.
    // `own_locator` names the centre when no station was heard.
    int finish_replay(const dx::HeardStations& stations, std::string_view own_locator);
    // The same for a scene already built (the history's coverage map), whatever its size.
    int finish_scene(dx::MapScene scene);
    // Draws the PNG left by finish_replay(), if any. Returns an exit status.
    int draw_pending();

  private:
    int write_svg(const dx::MapScene& scene) const;
    int write_png() const;

    std::string path_;
    MapFormat format_ = MapFormat::kSvg;
    int range_km_ = 0;
    std::optional<dx::MapScene> pending_png_;
    std::string module_path_;
};

}  // namespace quorvane::cli

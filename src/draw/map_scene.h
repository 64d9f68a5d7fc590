// The receptions map as a Scene: an azimuthal equidistant view centred on the
// own locator, north up, with range rings, compass bearings and one mark per station heard.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "draw/scene.h"
#include "dx/heard_stations.h"
#include "history/answers.h"

namespace quorvane::draw {

// The colours the map uses, so a test can tell a DX mark from a near one.
namespace map_colours {
inline constexpr Colour kBackground{255, 255, 255};
inline constexpr Colour kRing{176, 176, 176};
inline constexpr Colour kDxRing{214, 39, 40};
inline constexpr Colour kCompass{210, 210, 210};
inline constexpr Colour kLabel{90, 90, 90};
inline constexpr Colour kText{20, 20, 20};
inline constexpr Colour kNearStation{31, 111, 180};
inline constexpr Colour kDxStation{214, 39, 40};
inline constexpr Colour kMarkOutline{255, 255, 255};
inline constexpr Colour kBestOutline{20, 20, 20};
inline constexpr Colour kCoverage{117, 72, 168};
inline constexpr double kCoverageFillOpacity = 0.14;
}  // namespace map_colours

// Where a station heard lies on the map.
struct StationMark {
    double x = 0, y = 0, radius = 0;
    dx::HeardStation station;
    bool dx = false;
    bool best = false;
    bool beyond = false;  // farther than the map reaches: drawn on its edge, in its direction
};

// The map's drawing, and where its stations and rings lie for hovering and tests.
struct MapScene : Scene {
    std::vector<StationMark> marks;  // in the order of dx::HeardStations::stations()
    std::vector<int> rings_km;       // the range rings drawn, innermost first
    double outer_radius = 0;         // of the outer ring, in pixels
};

// From distance and bearing to pixels, centred in the square.
class MapProjection {
  public:
    MapProjection(double centre_x, double centre_y, double pixels_per_km)
        : centre_x_(centre_x), centre_y_(centre_y), pixels_per_km_(pixels_per_km) {}
    double x(double km, double bearing_degrees) const;
    double y(double km, double bearing_degrees) const;
    double pixels_per_km() const { return pixels_per_km_; }

  private:
    double centre_x_, centre_y_, pixels_per_km_;
};

inline constexpr int kDxRingKm = kDxAboveKm;

// The DX limit as the legends write it, such as "400 km".
std::string dx_limit_text();

// 100, 200, 400 and on, doubling until a ring holds `farthest_km`; never fewer than up to 400.
std::vector<int> range_rings_km(int farthest_km);

// The projection of a map of `size_px` whose outer ring is `outer_ring_km`, at its full size: a
// small map whose title and legend need the room draws its rings smaller (MapScene::outer_radius).
MapProjection map_projection(int size_px, int outer_ring_km);

// What the map draws of the reception history: the farthest reception of each 10-degree sector
// of bearing over a period, as an outline under the stations.
struct CoverageOutline {
    history::Coverage sectors;
    std::string period;  // names the period in the legend, such as "last 7 days"
    std::string title;   // replaces the map's title when not empty
};

// `range_km` > 0 makes the outer ring the first that holds min(range_km, farthest); stations
// farther out sit on that ring, hollow. 0 reaches as far as the farthest station.
// `own_locator` names the centre in the title while nothing has been heard yet (the stations'
// own locator names it afterwards); an invalid one names nothing. A `coverage` is drawn as an
// outline, and the rings reach its farthest sector too.
MapScene build_map_scene(const dx::HeardStations& stations, int size_px, int range_km = 0,
                         std::string_view own_locator = {},
                         const CoverageOutline* coverage = nullptr);

// The marks within `radius` pixels of (x, y), nearest first, as indices into scene.marks.
std::vector<std::size_t> marks_near(const MapScene& scene, double x, double y, double radius);

// What hovering a mark tells: callsign, locator, distance, bearing, last heard.
std::string mark_description(const StationMark& mark);

}  // namespace quorvane::draw

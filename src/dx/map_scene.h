// The receptions map as plain drawing primitives: an azimuthal equidistant view centred on the
// own locator, north up, with range rings, compass bearings and one mark per station heard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dx/heard_stations.h"
#include "history/answers.h"

namespace quorvane::dx {

struct Colour {
    std::uint8_t red = 0, green = 0, blue = 0;

    std::string hex() const;  // "#rrggbb"
    bool operator==(const Colour&) const = default;
};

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

enum class TextAnchor { kStart, kMiddle, kEnd };

// A circle outline.
struct MapCircle {
    double cx = 0, cy = 0, radius = 0;
    Colour colour;
    double width = 1;
    bool dashed = false;

    bool operator==(const MapCircle&) const = default;
};

struct MapLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Colour colour;
    double width = 1;

    bool operator==(const MapLine&) const = default;
};

// A filled disc with an outline.
struct MapDot {
    double cx = 0, cy = 0, radius = 0;
    Colour fill;
    Colour outline;
    double outline_width = 1;

    bool operator==(const MapDot&) const = default;
};

// Text whose vertical middle is at y; x is its start, middle or end.
struct MapText {
    double x = 0, y = 0;
    std::string text;  // bytes, as the system keeps them
    Colour colour;
    double size = 12;  // pixels
    bool bold = false;
    TextAnchor anchor = TextAnchor::kStart;

    bool operator==(const MapText&) const = default;
};

// A filled rectangle without outline; (x, y) is its top left corner. The bars of a chart.
struct MapRect {
    double x = 0, y = 0, width = 0, height = 0;
    Colour fill;

    bool operator==(const MapRect&) const = default;
};

struct MapPoint {
    double x = 0, y = 0;
    bool operator==(const MapPoint&) const = default;
};

// A closed outline through its points, in order, filled with `fill` at `fill_opacity` (0 leaves
// it unfilled). The coverage outline.
struct MapPolygon {
    std::vector<MapPoint> points;
    Colour outline;
    double width = 1;
    Colour fill;
    double fill_opacity = 0;

    bool operator==(const MapPolygon&) const = default;
};

using MapPrimitive = std::variant<MapCircle, MapLine, MapDot, MapText, MapRect, MapPolygon>;

// An upright rectangle on the map, in pixels.
struct MapBox {
    double left = 0, top = 0, right = 0, bottom = 0;

    bool intersects(const MapBox& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    MapBox grown(double by) const { return {left - by, top - by, right + by, bottom + by}; }
    // The nearest and the farthest distance of its points from (x, y).
    double nearest_from(double x, double y) const;
    double farthest_from(double x, double y) const;
};

// The room a text takes at most when drawn in DejaVu Sans (the map's font) at its size: each
// character counted as wide as the widest of its kind.
MapBox text_box(const MapText& text);

// Where a station heard lies on the map.
struct StationMark {
    double x = 0, y = 0, radius = 0;
    HeardStation station;
    bool dx = false;
    bool best = false;
    bool beyond = false;  // farther than the map reaches: drawn on its edge, in its direction
};

struct MapScene {
    int size = 0;  // the square's side in pixels
    Colour background = map_colours::kBackground;
    std::vector<MapPrimitive> primitives;  // in drawing order
    std::vector<StationMark> marks;        // in the order of HeardStations::stations()
    std::vector<int> rings_km;             // the range rings drawn, innermost first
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

// 100, 200, 400 and on, doubling until a ring holds `farthest_km`; never fewer than up to 400.
std::vector<int> range_rings_km(int farthest_km);

// The projection of a map of `size_px` whose outer ring is `outer_ring_km`.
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
MapScene build_map_scene(const HeardStations& stations, int size_px, int range_km = 0,
                         std::string_view own_locator = {},
                         const CoverageOutline* coverage = nullptr);

// The marks within `radius` pixels of (x, y), nearest first, as indices into scene.marks.
std::vector<std::size_t> marks_near(const MapScene& scene, double x, double y, double radius);

// What hovering a mark tells: callsign, locator, distance, bearing, last heard.
std::string mark_description(const StationMark& mark);

}  // namespace quorvane::dx

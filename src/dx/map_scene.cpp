/*
 * Turns the stations heard into a MapScene: pixel positions, rings, marks and texts that a writer
 * can draw without knowing any geography. build_map_scene hands the work to a one-shot
 * SceneBuilder, whose build first settles the outer ring, because distances are scaled by it, and
 * then appends primitives from the bottom layer to the top. Layout supplies the lengths that
 * follow the square's side, both to the builder and to map_projection, so the two agree on centre
 * and radius. The finished scene keeps its marks as well, which marks_near searches by pixel and
 * mark_description puts into words.
 */
#include "dx/map_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string_view>

namespace quorvane::dx {
namespace {

constexpr int kInnermostRingKm = 100;
constexpr double kSmallestRingPx = 5;

struct Compass {
    std::string_view label;
    int bearing;
};
constexpr std::array<Compass, 8> kCompass{{{"N", 0},
                                           {"NE", 45},
                                           {"E", 90},
                                           {"SE", 135},
                                           {"S", 180},
                                           {"SW", 225},
                                           {"W", 270},
                                           {"NW", 315}}};

// Sizes that follow the square, so a thumbnail and a full window both read well.
struct Layout {
    double size;
    double centre;
    double radius;  // of the outer ring
    double font;    // labels
    // Computed from font, so it must stay declared after it: members are initialised in the order
    // of declaration.
    double small_font;
    double mark;  // radius of a station's dot

    // A side of 640 gives centre 320, radius 320 - 48 = 272, font 10, small font 8.5 and mark
    // about 3.56. The lower limits take over below 320 pixels for the margin, 576 for the font and
    // 540 for the mark. A side of 48 or less leaves no radius at all.
    explicit Layout(int size_px)
        : size(size_px),
          centre(size_px / 2.0),
          radius(size_px / 2.0 - std::max(24.0, size_px * 0.075)),
          font(std::max(9.0, size_px / 64.0)),
          small_font(font * 0.85),
          mark(std::max(3.0, size_px / 180.0)) {}
};

class SceneBuilder {
  public:
    // MapProjection has no default constructor, so one for the DX ring holds the place until build
    // knows the outer ring. The stations are kept by reference and must outlive the builder.
    SceneBuilder(const HeardStations& stations, int size_px, int range_km)
        : stations_(stations),
          range_km_(range_km),
          layout_(size_px),
          projection_(map_projection(size_px, kDxRingKm)) {}

    // Call it once per builder: the scene is moved out at the end.
    MapScene build();

  private:
    void add_compass();
    void add_rings(const std::vector<int>& rings_km);
    void add_own_station();
    void place_marks();
    void add_marks(bool dx);
    void add_best_label(const StationMark& mark);
    void add_title_and_legend();
    void text(double x, double y, std::string words, Colour colour, double size, bool bold,
              TextAnchor anchor) {
        scene_.primitives.push_back(MapText{x, y, std::move(words), colour, size, bold, anchor});
    }

    const HeardStations& stations_;
    int range_km_;
    int outer_ring_km_ = kDxRingKm;
    Layout layout_;
    MapProjection projection_;
    MapScene scene_;
};

// With no stations this is 0, which still yields the rings up to the DX ring.
int farthest_km(const HeardStations& stations) {
    int farthest = 0;
    for (const HeardStation& station : stations.stations())
        farthest = std::max(farthest, station.km);
    return farthest;
}

MapScene SceneBuilder::build() {
    scene_.size = static_cast<int>(layout_.size);
    // A positive range_km can only lower the reach. With the farthest station at 3000 km and a
    // range of 500, the reach is 500 and the outer ring 800, so a station at 700 km still gets its
    // true place.
    int reach = farthest_km(stations_);
    if (range_km_ > 0)
        reach = std::min(reach, range_km_);
    const std::vector<int> rings = range_rings_km(reach);
    outer_ring_km_ = rings.back();
    // Has to come before any drawing: rings and marks are scaled by this projection.
    projection_ = map_projection(scene_.size, outer_ring_km_);
    add_compass();
    add_rings(rings);
    add_own_station();
    // Draws nothing itself, but fills scene_.marks, which the dots, the best label and the legend
    // counts below all read.
    place_marks();
    add_marks(false);
    add_marks(true);
    // After both add_marks calls, so that no dot covers the label.
    for (const StationMark& mark : scene_.marks) {
        if (mark.best)
            add_best_label(mark);
    }
    add_title_and_legend();
    // scene_ is a member, so a plain return would copy it.
    return std::move(scene_);
}

void SceneBuilder::add_compass() {
    const double c = layout_.centre;
    const double label_radius = layout_.radius + layout_.font;
    for (const Compass& point : kCompass) {
        const double angle = point.bearing * std::numbers::pi / 180;
        // Bearings run clockwise from north while pixel y grows downwards, hence the sine for x
        // and the negated cosine for y: 0 degrees gives (0, -1), up, and 90 gives (1, 0), right.
        const double dx = std::sin(angle), dy = -std::cos(angle);
        scene_.primitives.push_back(MapLine{c, c, c + dx * layout_.radius, c + dy * layout_.radius,
                                            map_colours::kCompass, 1});
        text(c + dx * label_radius, c + dy * label_radius, std::string(point.label),
             map_colours::kText, layout_.font, true, TextAnchor::kMiddle);
    }
}

// Rings too small to see are left out. The DX ring is always labelled; the others from the
// outside in, unless the label would crowd one already placed.
void SceneBuilder::add_rings(const std::vector<int>& rings_km) {
    const double c = layout_.centre;
    const double ppk = projection_.pixels_per_km();
    std::vector<double> labelled{kDxRingKm * ppk};
    // At 640 pixels with an outer ring of 6400 km, a kilometre is 0.0425 pixels and labels need
    // 8.5 * 1.4 = 11.9 pixels between them. The 800 km ring at 34 clears the DX ring at 17; the
    // 200 km ring at 8.5 does not, so it is drawn without a label.
    for (auto km = rings_km.rbegin(); km != rings_km.rend(); ++km) {
        const double radius = *km * ppk;
        const bool crowded = std::any_of(labelled.begin(), labelled.end(), [&](double other) {
            return std::abs(other - radius) < layout_.small_font * 1.4;
        });
        if (*km != kDxRingKm && !crowded)
            labelled.push_back(radius);
    }
    for (const int km : rings_km) {
        const double radius = km * ppk;
        if (radius < kSmallestRingPx)
            continue;
        // Recorded after the size check, so the list holds just the rings really drawn.
        scene_.rings_km.push_back(km);
        // Works because kDxRingKm is itself one of the doubled distances; a value off that series
        // would leave the map without a DX ring.
        const bool dx_ring = km == kDxRingKm;
        scene_.primitives.push_back(MapCircle{c, c, radius,
                                              dx_ring ? map_colours::kDxRing : map_colours::kRing,
                                              dx_ring ? 2.0 : 1.0, !dx_ring});
        // Comparing doubles exactly is sound here: both sides are the same product of km and ppk.
        if (std::find(labelled.begin(), labelled.end(), radius) == labelled.end())
            continue;
        std::string label = std::to_string(km) + " km";
        if (dx_ring)
            label += " DX";
        // Starts just right of the north line and sits just inside the top of the ring.
        text(c + 3, c - radius + layout_.small_font * 0.75, std::move(label),
             dx_ring ? map_colours::kDxRing : map_colours::kLabel, layout_.small_font, dx_ring,
             TextAnchor::kStart);
    }
}

void SceneBuilder::add_own_station() {
    const double c = layout_.centre;
    const double arm = layout_.mark * 1.6;
    scene_.primitives.push_back(MapLine{c - arm, c, c + arm, c, map_colours::kText, 2});
    scene_.primitives.push_back(MapLine{c, c - arm, c, c + arm, map_colours::kText, 2});
}

void SceneBuilder::place_marks() {
    const HeardStation* best = stations_.best();
    for (const HeardStation& station : stations_.stations()) {
        StationMark mark;
        // A station exactly on the outer ring is not beyond it. The outer ring is never inside the
        // DX ring, so a mark beyond is also a DX mark; the legend's hollow dot relies on that for
        // its colour.
        mark.beyond = station.km > outer_ring_km_;
        const int shown_km = mark.beyond ? outer_ring_km_ : station.km;
        mark.x = projection_.x(shown_km, station.bearing);
        mark.y = projection_.y(shown_km, station.bearing);
        mark.dx = station.km > kDxRingKm;
        // Compares addresses, so the loop variable must stay a reference. A null best() marks no
        // station.
        mark.best = &station == best;
        mark.radius = mark.best ? layout_.mark * 1.5 : layout_.mark;
        // Keeps the real distance even when the mark was pulled in to the edge, so labels and
        // descriptions tell the truth.
        mark.station = station;
        scene_.marks.push_back(std::move(mark));
    }
}

// Near stations first, then DX on top of them, the best DX last of all.
void SceneBuilder::add_marks(bool dx) {
    // The first pass draws the ordinary marks of the group, the second only the best one, which
    // thus ends up on top.
    for (int pass = 0; pass < 2; ++pass) {
        for (const StationMark& mark : scene_.marks) {
            if (mark.dx != dx || mark.best != (pass == 1))
                continue;
            const Colour colour = mark.dx ? map_colours::kDxStation : map_colours::kNearStation;
            if (mark.beyond) {
                // Hollow: its place on the edge shows the direction, not the distance.
                scene_.primitives.push_back(MapDot{mark.x, mark.y, mark.radius,
                                                   map_colours::kBackground, colour,
                                                   mark.best ? 3.0 : 2.0});
            } else {
                scene_.primitives.push_back(
                    MapDot{mark.x, mark.y, mark.radius, colour,
                           mark.best ? map_colours::kBestOutline : map_colours::kMarkOutline,
                           mark.best ? 2.0 : 1.0});
            }
        }
    }
}

// Beside the mark, on the side towards the centre when the mark lies near the right edge.
void SceneBuilder::add_best_label(const StationMark& mark) {
    const double gap = mark.radius + 4;
    // At 640 pixels the label changes sides once x exceeds 320 + 272 * 0.4 = 428.8.
    const bool left = mark.x > layout_.centre + layout_.radius * 0.4;
    // Keeps the text from being cut at the top or bottom. std::clamp needs its lower limit not
    // above the upper, so the side must be at least two font heights.
    const double y = std::clamp(mark.y, layout_.font, layout_.size - layout_.font);
    text(left ? mark.x - gap : mark.x + gap, y,
         mark.station.callsign + " " + std::to_string(mark.station.km) + " km", map_colours::kText,
         layout_.font, true, left ? TextAnchor::kEnd : TextAnchor::kStart);
}

void SceneBuilder::add_title_and_legend() {
    const double pad = 8;
    const double font = layout_.font;
    std::string title = "Stations heard directly";
    if (!stations_.own_locator().empty())
        title += " from " + stations_.own_locator();
    text(pad, pad + font / 2, std::move(title), map_colours::kText, font, true, TextAnchor::kStart);

    std::size_t dx_count = 0;
    for (const StationMark& mark : scene_.marks)
        dx_count += mark.dx ? 1 : 0;
    // Each station has exactly one mark, so whatever is not DX is near.
    const std::size_t near_count = scene_.marks.size() - dx_count;
    const double dot_x = pad + layout_.mark;
    const double text_x = dot_x + layout_.mark + 5;
    // The legend is stacked upwards from the bottom edge: at 640 pixels its rows lie at 627, 613
    // and, when needed, 599.
    const double dx_y = layout_.size - pad - font / 2;
    const double near_y = dx_y - font * 1.4;
    scene_.primitives.push_back(MapDot{dot_x, near_y, layout_.mark, map_colours::kNearStation,
                                       map_colours::kMarkOutline, 1});
    // The 400 in these texts is literal and has to change together with kDxRingKm.
    text(text_x, near_y, "up to 400 km: " + std::to_string(near_count), map_colours::kText,
         layout_.small_font, false, TextAnchor::kStart);
    scene_.primitives.push_back(
        MapDot{dot_x, dx_y, layout_.mark, map_colours::kDxStation, map_colours::kMarkOutline, 1});
    text(text_x, dx_y, "beyond 400 km: " + std::to_string(dx_count), map_colours::kText,
         layout_.small_font, false, TextAnchor::kStart);

    // These stations are counted among the DX ones too: of five heard, two DX and one of those
    // beyond, the rows read 3, 2 and 1.
    std::size_t beyond_count = 0;
    for (const StationMark& mark : scene_.marks)
        beyond_count += mark.beyond ? 1 : 0;
    if (beyond_count > 0) {
        const double beyond_y = near_y - font * 1.4;
        scene_.primitives.push_back(MapDot{dot_x, beyond_y, layout_.mark, map_colours::kBackground,
                                           map_colours::kDxStation, 2});
        text(text_x, beyond_y,
             "on the edge, farther than " + std::to_string(outer_ring_km_) +
                 " km: " + std::to_string(beyond_count),
             map_colours::kText, layout_.small_font, false, TextAnchor::kStart);
    }

    if (const HeardStation* best = stations_.best()) {
        text(layout_.size - pad, dx_y,
             "Best DX: " + best->callsign + " in " + best->locator + ", " +
                 std::to_string(best->km) + " km",
             map_colours::kText, layout_.small_font, true, TextAnchor::kEnd);
    }
}

}  // namespace

std::string Colour::hex() const {
    // Exactly "#", six digits and the NUL; the 8-bit fields never need more than two digits each.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
    return text;
}

double MapProjection::x(double km, double bearing_degrees) const {
    return centre_x_ + km * pixels_per_km_ * std::sin(bearing_degrees * std::numbers::pi / 180);
}

// Subtracts because north is up: at 0.17 pixels per km and centre 320, 400 km due north gives y =
// 320 - 68 = 252.
double MapProjection::y(double km, double bearing_degrees) const {
    return centre_y_ - km * pixels_per_km_ * std::cos(bearing_degrees * std::numbers::pi / 180);
}

// A ring holds its own distance: 800 ends at 800, 801 at 1600. The result is never empty, which
// build needs for rings.back().
std::vector<int> range_rings_km(int farthest_km) {
    std::vector<int> rings{kInnermostRingKm};
    // 32 bits hold every ring up to beyond the antipode (20,000 km).
    while (rings.back() < kDxRingKm || rings.back() < farthest_km)
        rings.push_back(rings.back() * 2);
    return rings;
}

MapProjection map_projection(int size_px, int outer_ring_km) {
    // Puts the outer ring exactly at the layout's radius: 272 pixels for 1600 km make 0.17 per km.
    // The ring must be greater than 0.
    const Layout layout(size_px);
    return MapProjection(layout.centre, layout.centre, layout.radius / outer_ring_km);
}

MapScene build_map_scene(const HeardStations& stations, int size_px, int range_km) {
    return SceneBuilder(stations, size_px, range_km).build();
}

std::vector<std::size_t> marks_near(const MapScene& scene, double x, double y, double radius) {
    std::vector<std::pair<double, std::size_t>> near;
    for (std::size_t index = 0; index < scene.marks.size(); ++index) {
        const StationMark& mark = scene.marks[index];
        const double distance = std::hypot(mark.x - x, mark.y - y);
        // Measured to the dot's edge, not its centre, so the larger best mark is easier to hit.
        if (distance <= radius + mark.radius)
            near.emplace_back(distance, index);
    }
    // Stable, so marks at equal distance keep their order in the scene.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> indices;
    for (const auto& [distance, index] : near)
        indices.push_back(index);
    return indices;
}

std::string mark_description(const StationMark& mark) {
    const HeardStation& station = mark.station;
    std::string text = station.callsign;
    if (mark.best)
        text += " (best DX)";
    text += "\nLocator ";
    text += station.locator;
    text += "\n";
    text += std::to_string(station.km);
    text += " km, bearing ";
    text += std::to_string(station.bearing);
    text += " degrees\nLast heard ";
    text += pane_time_text(station.last_heard);
    if (station.count == 1) {
        text += ", once";
    } else {
        text += ", ";
        text += std::to_string(station.count);
        text += " times";
    }
    return text;
}

}  // namespace quorvane::dx

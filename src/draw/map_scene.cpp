#include "draw/map_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string_view>

#include "draw/coverage_outline.h"
#include "dx/locator.h"

namespace quorvane::draw {
namespace {

constexpr int kInnermostRingKm = 100;
constexpr double kSmallestRingPx = 5;
constexpr double kDxRingWidth = 2;
constexpr double kLabelGap = 2;   // between a label and what it keeps clear of
constexpr double kCornerPad = 8;  // between the square's edge and the title and legend
constexpr double kRowStepEm = 1.4;
constexpr double kSmallestTextPx = 6;  // a corner text too wide for the square shrinks to this
constexpr double kSmallestRadius = 20;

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

// Where ring labels may go: between the compass lines first, then the bearings in between.
constexpr std::array<int, 24> kLabelBearings{22,  338, 68,  292, 112, 248, 158, 202,
                                             10,  350, 35,  325, 55,  305, 80,  280,
                                             100, 260, 125, 235, 145, 215, 170, 190};

// Sizes that follow the square, so a thumbnail and a full window both read well.
struct Layout {
    double size;
    double centre;
    double radius;  // of the outer ring
    double font;    // labels
    double small_font;
    double mark;  // radius of a station's dot

    explicit Layout(int size_px)
        : size(size_px),
          centre(size_px / 2.0),
          radius(size_px / 2.0 - std::max(24.0, size_px * 0.075)),
          font(std::max(9.0, size_px / 64.0)),
          small_font(font * 0.85),
          mark(std::max(3.0, size_px / 180.0)) {}

    // How far past its ring a mark reaches: the best DX's, hollow on the edge, is the largest.
    double mark_reach() const { return mark * 1.5 + 1.5; }
};

// The distance along (dx, dy) from the centre at which a box of this half size first keeps
// `clearance` from the centre.
double distance_clearing(double half_width, double half_height, double dx, double dy,
                         double clearance) {
    double low = 0, high = clearance + half_width + half_height;
    for (int step = 0; step < 40; ++step) {
        const double middle = (low + high) / 2;
        const Box box{dx * middle - half_width, dy * middle - half_height, dx * middle + half_width,
                      dy * middle + half_height};
        (box.nearest_from(0, 0) < clearance ? low : high) = middle;
    }
    return high;
}

// Moves `text` (anchored in its middle) along `bearing` from (cx, cy) until its box keeps
// `clearance` from there.
void push_out(Text& text, double cx, double cy, int bearing, double clearance) {
    const Box size = text_box(text);
    const double angle = bearing * std::numbers::pi / 180;
    const double dx = std::sin(angle), dy = -std::cos(angle);
    const double distance = distance_clearing((size.right - size.left) / 2,
                                              (size.bottom - size.top) / 2, dx, dy, clearance);
    text.x = cx + dx * distance;
    text.y = cy + dy * distance;
}

// The box lies `edge` inside a square of `size` and keeps a label's gap from each of `others`.
bool within_and_clear(const Box& box, double size, double edge, const std::vector<Box>& others) {
    if (box.left < edge || box.top < edge || box.right > size - edge || box.bottom > size - edge)
        return false;
    const Box padded = box.grown(kLabelGap);
    return std::none_of(others.begin(), others.end(),
                        [&](const Box& other) { return padded.intersects(other); });
}

// A corner text no wider than `width`: a long one on a small map is set smaller.
void fit_width(Text& text, double width) {
    const Box box = text_box(text);
    const double needed = box.right - box.left;
    if (needed > width)
        text.size = std::max(kSmallestTextPx, std::floor(text.size * width / needed));
}

class SceneBuilder {
  public:
    SceneBuilder(const dx::HeardStations& stations, int size_px, int range_km,
                 std::string_view own_locator, const CoverageOutline* coverage)
        : stations_(stations),
          range_km_(range_km),
          own_locator_(own_locator),
          coverage_(coverage),
          layout_(size_px),
          projection_(map_projection(size_px, kDxRingKm)) {}

    MapScene build();

  private:
    void add_compass_lines();
    void add_coverage();
    void add_compass_labels();
    void add_rings(const std::vector<int>& rings_km);
    void add_own_station();
    void place_marks();
    void project_marks();
    void add_marks(bool dx);
    void add_best_label(const StationMark& mark);
    bool best_label_fits(const Text& label) const;
    bool clear_of_taken(const Box& box) const;
    // The title at the top left, the legend at the bottom left and the best DX line at the
    // bottom right, each on its own row when the best DX line does not fit beside the legend.
    void place_corner_texts();
    std::vector<std::pair<Dot, std::string>> legend_rows() const;
    std::string coverage_words() const;
    Text legend_words(double y, std::string words) const;
    void add_coverage_swatch(double y);
    void corner_text(Text text);
    std::vector<Text> compass_texts(double radius) const;
    // The largest outer ring whose map and compass letters keep off the corner texts.
    double fitted_radius() const;
    bool corners_clear_of(double radius) const;
    void add_ring_labels();
    bool place_ring_label(Text& label, double radius, bool clear_of_marks) const;
    bool is_free(const Box& box, bool clear_of_marks) const;
    bool crosses_compass_line(const Box& box) const;
    std::string title() const;

    // Texts and legend dots that have a place of their own: drawn over everything, and kept
    // clear by the ring labels.
    void overlay_text(double x, double y, std::string words, Colour colour, double size, bool bold,
                      TextAnchor anchor) {
        Text text{x, y, std::move(words), colour, size, bold, anchor};
        taken_.push_back(text_box(text));
        overlay_.push_back(std::move(text));
    }
    void overlay_dot(const Dot& dot) {
        taken_.push_back(dot_box(dot));
        overlay_.push_back(dot);
    }
    static Box dot_box(const Dot& dot) {
        const double reach = dot.radius + dot.outline_width / 2;
        return {dot.cx - reach, dot.cy - reach, dot.cx + reach, dot.cy + reach};
    }

    const dx::HeardStations& stations_;
    int range_km_;
    std::string_view own_locator_;
    const CoverageOutline* coverage_;
    int outer_ring_km_ = kDxRingKm;
    Layout layout_;
    MapProjection projection_;
    MapScene scene_;
    std::vector<Primitive> overlay_;
    std::vector<Box> taken_;          // what a ring label must not cover
    std::vector<Box> corner_boxes_;   // of the title, the legend and the best DX line
    std::vector<double> ring_radii_;  // of the rings drawn
};

int farthest_km(const dx::HeardStations& stations) {
    int farthest = 0;
    for (const dx::HeardStation& station : stations.stations())
        farthest = std::max(farthest, station.km);
    return farthest;
}

// From the bottom up: compass lines, rings, the own station's cross, ring labels, the stations
// (the best DX last), then the texts with places of their own. A station at the centre is drawn
// over the cross, and a ring label that must touch a station stays under it.
MapScene SceneBuilder::build() {
    scene_.size = static_cast<int>(layout_.size);
    int reach = farthest_km(stations_);
    if (coverage_ != nullptr)
        reach = std::max(reach, coverage_farthest_km(coverage_->sectors));
    if (range_km_ > 0)
        reach = std::min(reach, range_km_);
    const std::vector<int> rings = range_rings_km(reach);
    outer_ring_km_ = rings.back();
    // The title and the legend take their corners first; the map shrinks to keep off them.
    place_marks();
    place_corner_texts();
    layout_.radius = fitted_radius();
    scene_.outer_radius = layout_.radius;
    projection_ = MapProjection(layout_.centre, layout_.centre, layout_.radius / outer_ring_km_);
    project_marks();
    add_compass_lines();
    add_coverage();
    add_rings(rings);
    add_own_station();
    add_compass_labels();
    for (const StationMark& mark : scene_.marks) {
        if (mark.best)
            add_best_label(mark);
    }
    add_ring_labels();
    add_marks(false);
    add_marks(true);
    for (Primitive& primitive : overlay_)
        scene_.primitives.push_back(std::move(primitive));
    return std::move(scene_);
}

void SceneBuilder::add_compass_lines() {
    const double c = layout_.centre;
    for (const Compass& point : kCompass) {
        const double angle = point.bearing * std::numbers::pi / 180;
        const double dx = std::sin(angle), dy = -std::cos(angle);
        scene_.primitives.push_back(
            Line{c, c, c + dx * layout_.radius, c + dy * layout_.radius, map_colours::kCompass, 1});
    }
}

// Under the rings and the stations: they stay readable through it.
void SceneBuilder::add_coverage() {
    if (coverage_ == nullptr)
        return;
    std::vector<Point> points =
        coverage_outline_points(coverage_->sectors, projection_, outer_ring_km_);
    if (points.empty())
        return;
    scene_.primitives.push_back(Polygon{std::move(points), map_colours::kCoverage, 2,
                                        map_colours::kCoverage, map_colours::kCoverageFillOpacity});
}

// Just outside the outer ring, clear of the marks on it.
std::vector<Text> SceneBuilder::compass_texts(double radius) const {
    std::vector<Text> texts;
    const double clearance = radius + layout_.mark_reach() + kLabelGap;
    for (const Compass& point : kCompass) {
        Text text{0,
                  0,
                  std::string(point.label),
                  map_colours::kText,
                  layout_.font,
                  true,
                  TextAnchor::kMiddle};
        push_out(text, layout_.centre, layout_.centre, point.bearing, clearance);
        texts.push_back(std::move(text));
    }
    return texts;
}

void SceneBuilder::add_compass_labels() {
    for (Text& text : compass_texts(layout_.radius)) {
        taken_.push_back(text_box(text));
        overlay_.push_back(std::move(text));
    }
}

// The compass letters stay on the square, and they and the map (with the marks on its edge)
// keep off the corner texts.
bool SceneBuilder::corners_clear_of(double radius) const {
    const double c = layout_.centre;
    const double map_reach = radius + layout_.mark_reach() + kLabelGap;
    for (const Box& corner : corner_boxes_) {
        if (corner.nearest_from(c, c) < map_reach)
            return false;
    }
    const std::vector<Text> compass = compass_texts(radius);
    return std::all_of(compass.begin(), compass.end(), [this](const Text& text) {
        return within_and_clear(text_box(text), layout_.size, 0, corner_boxes_);
    });
}

// The map keeps its full size unless the corner texts need the room: a small window.
double SceneBuilder::fitted_radius() const {
    for (double radius = layout_.radius; radius > kSmallestRadius; radius -= 1) {
        if (corners_clear_of(radius))
            return radius;
    }
    return kSmallestRadius;
}

// Rings too small to see are left out.
void SceneBuilder::add_rings(const std::vector<int>& rings_km) {
    const double c = layout_.centre;
    const double ppk = projection_.pixels_per_km();
    for (const int km : rings_km) {
        const double radius = km * ppk;
        if (radius < kSmallestRingPx)
            continue;
        scene_.rings_km.push_back(km);
        ring_radii_.push_back(radius);
        const bool dx_ring = km == kDxRingKm;
        scene_.primitives.push_back(Circle{c, c, radius,
                                           dx_ring ? map_colours::kDxRing : map_colours::kRing,
                                           dx_ring ? kDxRingWidth : 1.0, !dx_ring});
    }
}

void SceneBuilder::add_own_station() {
    const double c = layout_.centre;
    const double arm = layout_.mark * 1.6;
    scene_.primitives.push_back(Line{c - arm, c, c + arm, c, map_colours::kText, 2});
    scene_.primitives.push_back(Line{c, c - arm, c, c + arm, map_colours::kText, 2});
    const double reach = arm + 1;
    taken_.push_back({c - reach, c - reach, c + reach, c + reach});
}

// What each mark is; where it lies follows once the map's size is known (project_marks).
void SceneBuilder::place_marks() {
    const dx::HeardStation* best = stations_.best();
    for (const dx::HeardStation& station : stations_.stations()) {
        StationMark mark;
        mark.beyond = station.km > outer_ring_km_;
        mark.dx = station.km > kDxRingKm;
        mark.best = &station == best;
        mark.radius = mark.best ? layout_.mark * 1.5 : layout_.mark;
        mark.station = station;
        scene_.marks.push_back(std::move(mark));
    }
}

void SceneBuilder::project_marks() {
    for (StationMark& mark : scene_.marks) {
        const int shown_km = mark.beyond ? outer_ring_km_ : mark.station.km;
        mark.x = projection_.x(shown_km, mark.station.bearing);
        mark.y = projection_.y(shown_km, mark.station.bearing);
    }
}

// Near stations first, then DX on top of them, the best DX last of all.
void SceneBuilder::add_marks(bool dx) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const StationMark& mark : scene_.marks) {
            if (mark.dx != dx || mark.best != (pass == 1))
                continue;
            const Colour colour = mark.dx ? map_colours::kDxStation : map_colours::kNearStation;
            if (mark.beyond) {
                // Hollow: its place on the edge shows the direction, not the distance.
                scene_.primitives.push_back(Dot{mark.x, mark.y, mark.radius,
                                                map_colours::kBackground, colour,
                                                mark.best ? 3.0 : 2.0});
            } else {
                scene_.primitives.push_back(
                    Dot{mark.x, mark.y, mark.radius, colour,
                        mark.best ? map_colours::kBestOutline : map_colours::kMarkOutline,
                        mark.best ? 2.0 : 1.0});
            }
        }
    }
}

// Beside the mark where it covers no text and no other mark: first on the side towards the
// centre, then the other side, then on the rows above or below. Left out where there is no such
// place (a crowd on a small map): the legend's best DX line still names the station.
void SceneBuilder::add_best_label(const StationMark& mark) {
    const Text sample{0,
                      0,
                      mark.station.callsign + " " + std::to_string(mark.station.km) + " km",
                      map_colours::kText,
                      layout_.font,
                      true,
                      TextAnchor::kMiddle};
    const Box size = text_box(sample);
    const double half_width = (size.right - size.left) / 2;
    const double half_height = (size.bottom - size.top) / 2;
    const double side = mark.x > layout_.centre + layout_.radius * 0.4 ? -1 : 1;
    std::vector<std::pair<double, double>> offsets;  // of the label's middle from the mark
    const double beside = mark.radius + 4 + half_width;
    offsets.push_back({side * beside, 0});
    offsets.push_back({-side * beside, 0});
    // Then on the rows above and below it, from the nearest out, from centred to beside it.
    for (const int rows : {1, 2, 3}) {
        const double over = mark.radius + 2 + half_height + (rows - 1) * (2 * half_height + 2);
        for (const double dy : {-over, over}) {
            offsets.push_back({0, dy});
            for (int step = 1; step <= 6; ++step) {
                offsets.push_back({side * step * half_width / 4, dy});
                offsets.push_back({-side * step * half_width / 4, dy});
            }
        }
    }
    std::optional<Text> chosen;
    for (const auto& [dx, dy] : offsets) {
        Text label = sample;
        label.x = mark.x + dx;
        label.y = mark.y + dy;
        if (best_label_fits(label)) {
            chosen = std::move(label);
            break;
        }
    }
    if (chosen) {
        // Anchored at the end nearest the mark, as a label beside it reads.
        const Box box = text_box(*chosen);
        if (box.left > mark.x) {
            chosen->anchor = TextAnchor::kStart;
            chosen->x = box.left;
        } else if (box.right < mark.x) {
            chosen->anchor = TextAnchor::kEnd;
            chosen->x = box.right;
        }
        taken_.push_back(text_box(*chosen));
        overlay_.push_back(std::move(*chosen));
    }
}

// Within the square, a little off its edge, and off everything placed for good so far.
bool SceneBuilder::clear_of_taken(const Box& box) const {
    return within_and_clear(box, layout_.size, 1, taken_);
}

// The label stays on the square, off every mark and off what has a place of its own (texts,
// legend dots, the own station's cross).
bool SceneBuilder::best_label_fits(const Text& label) const {
    const Box box = text_box(label);
    if (!clear_of_taken(box))
        return false;
    const Box padded = box.grown(kLabelGap);
    return std::none_of(scene_.marks.begin(), scene_.marks.end(), [&](const StationMark& mark) {
        const double reach = mark.radius + 1.5;
        return padded.intersects({mark.x - reach, mark.y - reach, mark.x + reach, mark.y + reach});
    });
}

std::string SceneBuilder::title() const {
    if (coverage_ != nullptr && !coverage_->title.empty())
        return coverage_->title;
    std::string words = "Stations heard directly";
    if (!stations_.own_locator().empty()) {
        words += " from " + stations_.own_locator();
    } else if (dx::is_valid_locator(own_locator_)) {
        words += " from ";
        words += own_locator_;
    }
    return words;
}

void SceneBuilder::place_corner_texts() {
    const double font = layout_.font;
    const double row_step = font * kRowStepEm;
    Text title_text{kCornerPad, kCornerPad + font / 2, title(), map_colours::kText, font,
                    true,       TextAnchor::kStart};
    fit_width(title_text, layout_.size - 2 * kCornerPad);
    corner_text(std::move(title_text));

    std::vector<std::pair<Dot, std::string>> rows = legend_rows();
    const double bottom_y = layout_.size - kCornerPad - font / 2;
    double legend_y = bottom_y;
    if (const dx::HeardStation* best = stations_.best()) {
        Text line{layout_.size - kCornerPad,
                  bottom_y,
                  "Best DX: " + best->callsign + " in " + best->locator + ", " +
                      std::to_string(best->km) + " km",
                  map_colours::kText,
                  layout_.small_font,
                  true,
                  TextAnchor::kEnd};
        fit_width(line, layout_.size - 2 * kCornerPad);
        // Beside the legend's bottom row when both fit, else on a row of its own below it.
        const Box beside = text_box(legend_words(bottom_y, rows.front().second));
        if (text_box(line).left < beside.right + 4 * kLabelGap)
            legend_y -= row_step;
        corner_text(std::move(line));
    }
    for (auto& [dot, words] : rows) {
        dot.cy = legend_y;
        corner_boxes_.push_back(dot_box(dot));
        overlay_dot(dot);
        corner_text(legend_words(legend_y, std::move(words)));
        legend_y -= row_step;
    }
    if (coverage_ != nullptr) {
        add_coverage_swatch(legend_y);
        corner_text(legend_words(legend_y, coverage_words()));
    }
}

// From the bottom up: a dot of each kind of mark and how many there are.
std::vector<std::pair<Dot, std::string>> SceneBuilder::legend_rows() const {
    std::size_t dx_count = 0, beyond_count = 0;
    for (const StationMark& mark : scene_.marks) {
        dx_count += mark.dx ? 1 : 0;
        beyond_count += mark.beyond ? 1 : 0;
    }
    const std::size_t near_count = scene_.marks.size() - dx_count;
    const double x = kCornerPad + layout_.mark;
    const double r = layout_.mark;
    std::vector<std::pair<Dot, std::string>> rows;
    rows.push_back({Dot{x, 0, r, map_colours::kDxStation, map_colours::kMarkOutline, 1},
                    "beyond " + dx_limit_text() + ": " + std::to_string(dx_count)});
    rows.push_back({Dot{x, 0, r, map_colours::kNearStation, map_colours::kMarkOutline, 1},
                    "up to " + dx_limit_text() + ": " + std::to_string(near_count)});
    if (beyond_count > 0) {
        rows.push_back({Dot{x, 0, r, map_colours::kBackground, map_colours::kDxStation, 2},
                        "on the edge, farther than " + std::to_string(outer_ring_km_) +
                            " km: " + std::to_string(beyond_count)});
    }
    return rows;
}

std::string SceneBuilder::coverage_words() const {
    std::string words = "farthest in each 10\xc2\xb0 sector";
    if (!coverage_->period.empty())
        words += ", " + coverage_->period;
    if (std::none_of(coverage_->sectors.begin(), coverage_->sectors.end(),
                     [](const auto& sector) { return sector.has_value(); }))
        words += ": nothing heard";
    return words;
}

// A legend row's words centred on `y`, beside its dot or swatch.
Text SceneBuilder::legend_words(double y, std::string words) const {
    const double x = kCornerPad + layout_.mark * 2 + 5;
    Text text{
        x, y, std::move(words), map_colours::kText, layout_.small_font, false, TextAnchor::kStart};
    fit_width(text, layout_.size - kCornerPad - x);
    return text;
}

// The coverage's swatch, centred on `y`.
void SceneBuilder::add_coverage_swatch(double y) {
    const double side = layout_.mark * 2;
    const double left = kCornerPad;
    const double top = y - side / 2;
    Polygon swatch{{{left, top}, {left + side, top}, {left + side, top + side}, {left, top + side}},
                   map_colours::kCoverage,
                   1.5,
                   map_colours::kCoverage,
                   map_colours::kCoverageFillOpacity};
    const Box box{left - 1, top - 1, left + side + 1, top + side + 1};
    taken_.push_back(box);
    corner_boxes_.push_back(box);
    overlay_.push_back(std::move(swatch));
}

void SceneBuilder::corner_text(Text text) {
    corner_boxes_.push_back(text_box(text));
    overlay_text(text.x, text.y, std::move(text.text), text.colour, text.size, text.bold,
                 text.anchor);
}

// Each ring's label sits just outside it, where it covers no other text, no ring, not the own
// station's cross and, where there is room, no station and no compass line: first on the
// bearings between the compass lines, then on others. The DX ring is labelled first, then the
// others from the outside in; a label that finds no such place is left out (rings crowded near the
// centre).
void SceneBuilder::add_ring_labels() {
    std::vector<std::size_t> order(scene_.rings_km.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = order.size() - 1 - i;
    std::stable_partition(order.begin(), order.end(),
                          [this](std::size_t i) { return scene_.rings_km[i] == kDxRingKm; });
    for (const std::size_t i : order) {
        const bool dx_ring = scene_.rings_km[i] == kDxRingKm;
        Text label{0,
                   0,
                   std::to_string(scene_.rings_km[i]) + (dx_ring ? " km DX" : " km"),
                   dx_ring ? map_colours::kDxRing : map_colours::kLabel,
                   layout_.small_font,
                   dx_ring,
                   TextAnchor::kMiddle};
        for (const bool clear_of_marks : {true, false}) {
            if (place_ring_label(label, ring_radii_[i], clear_of_marks)) {
                taken_.push_back(text_box(label));
                scene_.primitives.push_back(std::move(label));
                break;
            }
        }
    }
}

// Tries the bearings in turn; on success `label` stands where its box first clears the ring.
bool SceneBuilder::place_ring_label(Text& label, double radius, bool clear_of_marks) const {
    const Box size = text_box(label);
    const double half_width = (size.right - size.left) / 2;
    const double half_height = (size.bottom - size.top) / 2;
    const double clearance = radius + kLabelGap + kDxRingWidth / 2;
    for (const int bearing : kLabelBearings) {
        const double angle = bearing * std::numbers::pi / 180;
        const double dx = std::sin(angle), dy = -std::cos(angle);
        const double distance = distance_clearing(half_width, half_height, dx, dy, clearance);
        label.x = layout_.centre + dx * distance;
        label.y = layout_.centre + dy * distance;
        if (is_free(text_box(label), clear_of_marks))
            return true;
    }
    return false;
}

bool SceneBuilder::is_free(const Box& box, bool clear_of_marks) const {
    if (!clear_of_taken(box))
        return false;
    const Box padded = box.grown(kLabelGap);
    const double c = layout_.centre;
    const double near = box.nearest_from(c, c), far = box.farthest_from(c, c);
    for (const double radius : ring_radii_) {
        const double reach = kLabelGap + kDxRingWidth / 2;
        if (near < radius + reach && far > radius - reach)
            return false;
    }
    if (clear_of_marks) {
        if (crosses_compass_line(padded))
            return false;
        for (const StationMark& mark : scene_.marks) {
            const Box dot{mark.x - mark.radius - 1, mark.y - mark.radius - 1,
                          mark.x + mark.radius + 1, mark.y + mark.radius + 1};
            if (box.intersects(dot))
                return false;
        }
    }
    return true;
}

// A compass line runs from the centre outwards: it crosses the box when the box has corners on
// both sides of it, on its side of the centre.
bool SceneBuilder::crosses_compass_line(const Box& box) const {
    const double c = layout_.centre;
    const std::array<std::pair<double, double>, 4> corners{{{box.left - c, box.top - c},
                                                            {box.right - c, box.top - c},
                                                            {box.left - c, box.bottom - c},
                                                            {box.right - c, box.bottom - c}}};
    for (const Compass& point : kCompass) {
        const double angle = point.bearing * std::numbers::pi / 180;
        const double dx = std::sin(angle), dy = -std::cos(angle);
        bool left = false, right = false, ahead = false;
        for (const auto& [x, y] : corners) {
            const double side = dx * y - dy * x;
            left = left || side < 0;
            right = right || side > 0;
            ahead = ahead || dx * x + dy * y > 0;
        }
        if (left && right && ahead)
            return true;
    }
    return false;
}

}  // namespace

double MapProjection::x(double km, double bearing_degrees) const {
    return centre_x_ + km * pixels_per_km_ * std::sin(bearing_degrees * std::numbers::pi / 180);
}

double MapProjection::y(double km, double bearing_degrees) const {
    return centre_y_ - km * pixels_per_km_ * std::cos(bearing_degrees * std::numbers::pi / 180);
}

std::string dx_limit_text() {
    return std::to_string(kDxAboveKm) + " km";
}

std::vector<int> range_rings_km(int farthest_km) {
    std::vector<int> rings{kInnermostRingKm};
    // 32 bits hold every ring up to beyond the antipode (20,000 km).
    while (rings.back() < kDxRingKm || rings.back() < farthest_km)
        rings.push_back(rings.back() * 2);
    return rings;
}

MapProjection map_projection(int size_px, int outer_ring_km) {
    const Layout layout(size_px);
    return MapProjection(layout.centre, layout.centre, layout.radius / outer_ring_km);
}

MapScene build_map_scene(const dx::HeardStations& stations, int size_px, int range_km,
                         std::string_view own_locator, const CoverageOutline* coverage) {
    return SceneBuilder(stations, size_px, range_km, own_locator, coverage).build();
}

std::vector<std::size_t> marks_near(const MapScene& scene, double x, double y, double radius) {
    std::vector<std::pair<double, std::size_t>> near;
    for (std::size_t index = 0; index < scene.marks.size(); ++index) {
        const StationMark& mark = scene.marks[index];
        const double distance = std::hypot(mark.x - x, mark.y - y);
        if (distance <= radius + mark.radius)
            near.emplace_back(distance, index);
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> indices;
    for (const auto& [distance, index] : near)
        indices.push_back(index);
    return indices;
}

std::string mark_description(const StationMark& mark) {
    const dx::HeardStation& station = mark.station;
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

}  // namespace quorvane::draw

/*
 * Draws the reception history as a bar chart over time and answers which bar lies under a point. A
 * builder settles the span of hours and how many hours share a bar, merges the hourly records into
 * columns, takes both vertical scales from those columns, and then adds the drawing's parts to one
 * scene. The scales and the column count feed the coordinate functions, so merging comes before
 * any drawing. Alongside the shapes, the scene receives a record of each drawn bar with its
 * horizontal place. Hover lookup and the hover text work from those records alone and need no
 * builder.
 */
#include "draw/openings_chart.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "history/local_time.h"

namespace quorvane::draw {
namespace {

using history::kSecondsPerHour;

constexpr int kHoursPerDay = 24;
// Both vertical scales are divided by this number. The km tops below and the tops from
// count_scale_top are multiples of 5, so the integer divisions in add_grid give exact labels; a
// top that isn't would get labels that don't match their lines.
constexpr int kKmGridLines = 5;
// Tops of the km scale: the first that holds the farthest bar (never below the DX line).
constexpr std::array<int, 14> kKmScaleTops = {500,  1000, 1500, 2000,  2500,  3000,  4000,
                                              5000, 6000, 8000, 10000, 15000, 20000, 25000};

// Sizes that follow the square, as the map's do.
struct ChartLayout {
    // Members are initialised in the order declared here, and small_font is computed from font, so
    // font has to stay ahead of it. At 640 pixels the font is 10, small_font 8.5, left 51.2, right
    // 601.6, top 64 and bottom 588.8, which leaves a plot of 550.4 by 524.8.
    double size, font, small_font;
    double left, right, top, bottom;  // the plot area

    // The fixed minimums keep text legible and the margins wide enough for labels on small
    // squares, at the expense of the plot: at 80 pixels left and right are both 44 and no width
    // remains.
    explicit ChartLayout(int size_px)
        : size(size_px),
          font(std::max(9.0, size_px / 64.0)),
          small_font(font * 0.85),
          left(std::max(44.0, size_px * 0.08)),
          right(size_px - std::max(36.0, size_px * 0.06)),
          top(std::max(64.0, size_px * 0.1)),
          bottom(size_px - std::max(40.0, size_px * 0.08)) {}
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

// One bar: the hours it stands for, merged.
struct Column {
    // Points into the list of hours given to the builder, so that list must stay alive and
    // unchanged while the columns are in use.
    const history::Reception* farthest = nullptr;  // none: no reception
    std::vector<std::int64_t> dx_callsigns;        // of each hour, until counted
    int dx_stations = 0;                           // the distinct ones of them

    // The -1 for an empty column lets a reception at 0 km still win the comparison in
    // fill_columns.
    int km() const { return farthest != nullptr ? farthest->km : -1; }
};

// Hours since 1970 of the hour that holds `time`, or of the first that ends at or after it.
std::int64_t hour_number(const LocalDateTime& time) {
    // floor rather than a plain cast, so that times before 1970 also go to the hour that contains
    // them instead of towards zero.
    return std::chrono::floor<std::chrono::hours>(to_local_seconds(time))
        .time_since_epoch()
        .count();
}
std::int64_t hour_number_rounded_up(const LocalDateTime& time) {
    // Meant for the exclusive end of a span: 20:30 gives the number of hour 21, which keeps hour
    // 20 inside, while 20:00 exactly gives hour 20 and adds nothing.
    return std::chrono::ceil<std::chrono::hours>(to_local_seconds(time)).time_since_epoch().count();
}

// The hour of the day, 0..23, of an hour number.
std::int64_t hour_of_day(std::int64_t hour) {
    const std::chrono::hours since_1970{hour};
    // Subtracting the floored day keeps the result in range for negative numbers too: hour -1
    // belongs to day -1, which starts at hour -24, and so gives 23.
    return (since_1970 - std::chrono::floor<std::chrono::days>(since_1970)).count();
}

// The first midnight at or after an hour number, in days since 1970.
std::int64_t first_day_from(std::int64_t hour) {
    // Hour 24 is itself a midnight and gives day 1; hour 25 gives day 2.
    return std::chrono::ceil<std::chrono::days>(std::chrono::hours{hour}).count();
}

// Picks by linear search, which relies on the tops being in ascending order: 2600 km gets a scale
// to 3000. A distance beyond the last top gets the last top.
int km_scale_top(int farthest_km) {
    for (const int top : kKmScaleTops) {
        if (farthest_km <= top)
            return top;
    }
    return kKmScaleTops.back();
}

int count_scale_top(int most) {
    // Rounds up to a multiple of 5 by integer division: 12 becomes 16 / 5 * 5 = 15. With no DX
    // stations the rounding gives 0, and the minimum of 5 keeps y_of_count from dividing by zero.
    return std::max(5, (most + 4) / 5 * 5);
}

// "15/Dec" from the pane's "15/Dec/2026 00:00:00", in the user's language.
std::string day_label(const LocalDateTime& day) {
    const std::string text = pane_time_text(day);
    return text.substr(0, text.find('/', text.find('/') + 1));
}

std::string minute_text(const LocalDateTime& time) {
    // Sixteen characters reach to the minute in a form such as "2026-12-14 20:00".
    return history::iso_time_text(time).substr(0, 16);
}

// "14/Dec/2026 20:00", the pane's form to the minute.
std::string pane_minute_text(const LocalDateTime& time) {
    std::string text = pane_time_text(time);
    text.resize(text.size() - 3);  // ":ss"
    return text;
}

// "14/Dec/2026 20:00 to 21:00", or with several hours "... to 15/Dec/2026 02:00, 6 hours".
std::string hours_text(const OpeningsBar& bar) {
    // The end is the start of the hour after the bar's last one, so 20:00 with 6 hours ends at
    // 02:00 the next day.
    const std::int64_t start = history::seconds_count(bar.first_hour);
    const std::string end =
        pane_minute_text(history::from_seconds_count(start + bar.hours * kSecondsPerHour));
    // A single hour repeats only the clock time, the last five characters of the end. The hour
    // from 23:00 therefore reads "23:00 to 00:00" without naming the new day.
    if (bar.hours == 1)
        return pane_minute_text(bar.first_hour) + " to " + end.substr(end.size() - 5);
    return pane_minute_text(bar.first_hour) + " to " + end + ", " + std::to_string(bar.hours) +
           " hours";
}

// Counts the column's DX callsigns, each once, and lets them go.
void count_distinct(Column& column) {
    std::vector<std::int64_t>& callsigns = column.dx_callsigns;
    // std::unique drops only neighbouring duplicates, so the sort has to come first. The distance
    // to the iterator it returns is the distinct count: 7, 3, 7 sorts to 3, 7, 7 and counts 2.
    std::sort(callsigns.begin(), callsigns.end());
    column.dx_stations =
        static_cast<int>(std::unique(callsigns.begin(), callsigns.end()) - callsigns.begin());
    callsigns = {};
}

// What the legend shows beside its words.
enum class Swatch { kBars, kDxStationsLine, kDxLimit };

struct LegendEntry {
    Swatch swatch;
    std::string words;
};

// Serves for one build: the constructor fixes the span, and build() moves the finished scene out
// of the builder.
class ChartBuilder {
  public:
    ChartBuilder(const std::vector<history::HourOpening>& hours, int size_px,
                 const history::TimeRange& range)
        : hours_(hours), layout_(size_px) {
        // Reads the plot width from layout_, so it runs in the body, after the members have been
        // initialised.
        span(range);
    }

    OpeningsChart build();

  private:
    void span(const history::TimeRange& range);
    void fill_columns();
    double x_of_hour(double hour) const;
    double y_of_km(double km) const;
    double y_of_count(double count) const;
    void add_grid();
    void add_bars();
    Text dx_limit_label() const;
    void add_dx_reference();
    void add_dx_stations_line();
    void add_time_axis();
    void add_day_ticks(double pixels_per_day);
    void add_hour_ticks(double pixels_per_day);
    void add_titles();
    void add_legend();
    double swatch_width(Swatch swatch) const;
    void add_swatch(Swatch swatch, double x, double y);
    void line(double x1, double y1, double x2, double y2, Colour colour, double width) {
        scene_.primitives.push_back(Line{x1, y1, x2, y2, colour, width});
    }
    // Places a text; returns the room it takes.
    Box text(double x, double y, std::string words, double size, bool bold, TextAnchor anchor) {
        Text placed{x, y, std::move(words), map_colours::kText, size, bold, anchor};
        const Box room = text_box(placed);
        scene_.primitives.push_back(std::move(placed));
        return room;
    }

    // A reference to the caller's list, which must outlive the builder. The entries are expected
    // in ascending time order, because span() takes the first and last as the limits and
    // fill_columns lets the earlier of equal distances win by position.
    const std::vector<history::HourOpening>& hours_;
    ChartLayout layout_;
    // The span is half open: first_hour_ is shown, end_hour_ is the hour after the last. Both are
    // hour numbers as hour_number counts them.
    std::int64_t first_hour_ = 0;
    std::int64_t end_hour_ = 1;
    std::int64_t hours_per_column_ = 1;
    std::vector<Column> columns_;
    int km_top_ = kKmScaleTops.front();
    int count_top_ = 5;
    OpeningsChart scene_;
};

// Starts from the hours present and lets either limit of the range replace its own side, so a
// range with only a start still ends at the last hour heard. With neither hours nor limits, the
// members' initial values give a span of one hour.
void ChartBuilder::span(const history::TimeRange& range) {
    if (!hours_.empty()) {
        first_hour_ = hour_number(hours_.front().hour);
        end_hour_ = hour_number(hours_.back().hour) + 1;
    }
    if (range.since)
        first_hour_ = hour_number(*range.since);
    if (range.until)
        end_hour_ = hour_number_rounded_up(*range.until);
    // Keeps at least one hour even when the limits coincide or are reversed, so that there is at
    // least one column and x_of_hour never divides by zero.
    end_hour_ = std::max(end_hour_, first_hour_ + 1);
    // At least a pixel a bar.
    const auto pixels = static_cast<std::int64_t>(std::max(1.0, layout_.width()));
    // Division rounded up: 720 hours on 550 whole pixels give (720 + 549) / 550 = 2 hours a bar,
    // thus 360 bars. Rounding down would give 1 and more bars than pixels.
    hours_per_column_ = std::max<std::int64_t>(1, (end_hour_ - first_hour_ + pixels - 1) / pixels);
}

// Merges the hours into columns, then sets the scale tops. Everything that calls y_of_km or
// y_of_count, dx_limit_label included, depends on this having run.
void ChartBuilder::fill_columns() {
    const std::int64_t span = end_hour_ - first_hour_;
    // Rounded up so that leftover hours get a column of their own: 25 hours at 2 a column make 13
    // columns, the last standing for one hour.
    columns_.assign(static_cast<std::size_t>((span + hours_per_column_ - 1) / hours_per_column_),
                    Column{});
    for (const history::HourOpening& hour : hours_) {
        const std::int64_t offset = hour_number(hour.hour) - first_hour_;
        // The list may hold hours outside the requested range; without this test the index below
        // would leave columns_.
        if (offset < 0 || offset >= span)
            continue;
        Column& column = columns_[static_cast<std::size_t>(offset / hours_per_column_)];
        // Of equal distances, the earlier hour's.
        if (hour.farthest.km > column.km())
            column.farthest = &hour.farthest;
        // Gathers the callsigns instead of adding up hourly counts, since a station heard in
        // several hours of one bar must count once.
        column.dx_callsigns.insert(column.dx_callsigns.end(), hour.dx_callsigns.begin(),
                                   hour.dx_callsigns.end());
    }
    // Starting from 0 means that the -1 of empty columns has no effect on the scale.
    int farthest = 0, most = 0;
    for (Column& column : columns_) {
        count_distinct(column);
        farthest = std::max(farthest, column.km());
        most = std::max(most, column.dx_stations);
    }
    km_top_ = km_scale_top(farthest);
    count_top_ = count_scale_top(most);
}

// Maps an hour number linearly to pixels; fractions and hours past the span's end are fine, and
// add_time_axis uses the latter.
double ChartBuilder::x_of_hour(double hour) const {
    // Counts whole columns, not end_hour_ - first_hour_, because a partly filled last column is
    // drawn at full width. With 25 hours at 2 a column the plot covers 26 hours; dividing by 25
    // would shift the ticks away from the bars.
    const double hours_shown = static_cast<double>(columns_.size() * hours_per_column_);
    return layout_.left + (hour - static_cast<double>(first_hour_)) / hours_shown * layout_.width();
}

double ChartBuilder::y_of_km(double km) const {
    // Pixel rows grow downwards, so a height is subtracted from the bottom: 400 km on a scale to
    // 500 lies 80 % of the way up.
    return layout_.bottom - km / km_top_ * layout_.height();
}

double ChartBuilder::y_of_count(double count) const {
    return layout_.bottom - count / count_top_ * layout_.height();
}

OpeningsChart ChartBuilder::build() {
    scene_.size = static_cast<int>(layout_.size);
    scene_.plot_top = layout_.top;
    scene_.plot_bottom = layout_.bottom;
    // Comes ahead of the drawing steps because they use the columns and scales. The steps after it
    // append to one list of primitives, so their order is also the drawing order.
    fill_columns();
    add_grid();
    add_bars();
    add_dx_stations_line();
    add_dx_reference();
    add_time_axis();
    add_titles();
    add_legend();
    // A member isn't moved implicitly on return; without std::move the whole scene would be
    // copied.
    return std::move(scene_);
}

// Horizontal lines with km on the left and DX stations on the right. The DX limit's label has
// its place on the km scale: a number it would cover is left out.
void ChartBuilder::add_grid() {
    const Box dx_limit = text_box(dx_limit_label());
    for (int i = 0; i <= kKmGridLines; ++i) {
        const double y = layout_.bottom - layout_.height() * i / kKmGridLines;
        // The bottom line is left to add_time_axis, which draws the axis there.
        if (i > 0)
            line(layout_.left, y, layout_.right, y, chart_colours::kGrid, 1);
        // Built by hand rather than through text(), which would place the number before its box
        // could be compared with the DX label's.
        Text km{layout_.left - 4,
                y,
                std::to_string(km_top_ * i / kKmGridLines),
                map_colours::kText,
                layout_.small_font,
                false,
                TextAnchor::kEnd};
        if (!text_box(km).intersects(dx_limit))
            scene_.primitives.push_back(std::move(km));
        text(layout_.right + 4, y, std::to_string(count_top_ * i / kKmGridLines),
             layout_.small_font, false, TextAnchor::kStart);
    }
    text(layout_.left - 4, layout_.top - layout_.font * 1.2, "km", layout_.small_font, true,
         TextAnchor::kEnd);
    text(layout_.right + 4, layout_.top - layout_.font * 1.2, "DX", layout_.small_font, true,
         TextAnchor::kStart);
}

// Bars leave a gap between them when there is room; an hour with receptions at 0 km still
// shows a sliver.
void ChartBuilder::add_bars() {
    const double column_width = layout_.width() / static_cast<double>(columns_.size());
    // Ten pixels of column give a bar of 8 with a pixel free on each side. Below 4 pixels the bars
    // touch, as a gap would take too much of them.
    const double bar_width = column_width >= 4 ? column_width * 0.8 : column_width;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& column = columns_[i];
        if (column.farthest == nullptr)
            continue;
        // The smaller y is the higher one, so this makes a bar at least one pixel tall.
        const double top = std::min(y_of_km(column.km()), layout_.bottom - 1);
        const double place = layout_.left + i * column_width;
        const double x = place + (column_width - bar_width) / 2;
        scene_.primitives.push_back(
            Rect{x, top, bar_width, layout_.bottom - top,
                 column.km() > kDxAboveKm ? chart_colours::kDxBar : chart_colours::kNearBar});
        // The column index gives the first hour directly, which holds only because the columns are
        // equally long and start at first_hour_.
        const std::int64_t first = first_hour_ + static_cast<std::int64_t>(i) * hours_per_column_;
        // Records the column's full place, not the narrower bar, so the gap beside a bar also
        // answers to hovering. Going from left to right keeps the records sorted by left, as
        // bar_at requires. Empty columns add no record, so an index into bars isn't a column
        // index. The hours are cut at end_hour_ for a last column that is only partly filled.
        scene_.bars.push_back({place, place + column_width,
                               history::from_seconds_count(first * kSecondsPerHour),
                               static_cast<int>(std::min(hours_per_column_, end_hour_ - first)),
                               *column.farthest, column.dx_stations});
    }
}

// Left of the plot, on the km scale at the DX line's height: never over a bar.
Text ChartBuilder::dx_limit_label() const {
    // Shared by add_grid, which measures it, and add_dx_reference, which draws it, so the space
    // kept free matches the label placed.
    return {layout_.left - 4,   y_of_km(kDxAboveKm), dx_limit_text(),
            map_colours::kText, layout_.small_font,  true,
            TextAnchor::kEnd};
}

// Over the bars and the DX stations line.
void ChartBuilder::add_dx_reference() {
    const double y = y_of_km(kDxAboveKm);
    line(layout_.left, y, layout_.right, y, chart_colours::kDxReference, 1.5);
    scene_.primitives.push_back(dx_limit_label());
}

// A point at the middle of each bar's place, hours without receptions at 0; thin where the
// bars are, so it does not hide them.
void ChartBuilder::add_dx_stations_line() {
    const double column_width = layout_.width() / static_cast<double>(columns_.size());
    const double width = column_width >= 4 ? 2 : 1;
    auto point_x = [&](std::size_t i) { return layout_.left + (i + 0.5) * column_width; };
    for (std::size_t i = 1; i < columns_.size(); ++i) {
        line(point_x(i - 1), y_of_count(columns_[i - 1].dx_stations), point_x(i),
             y_of_count(columns_[i].dx_stations), chart_colours::kDxStationsLine, width);
    }
    // A single column has no neighbour to draw a line to, so without its dot the count would not
    // appear. Otherwise dots wait until the columns are wide enough to keep them apart.
    if (columns_.size() == 1 || column_width >= 10) {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            scene_.primitives.push_back(Dot{point_x(i), y_of_count(columns_[i].dx_stations), 2.5,
                                            chart_colours::kDxStationsLine,
                                            chart_colours::kDxStationsLine, 1});
        }
    }
}

void ChartBuilder::add_time_axis() {
    line(layout_.left, layout_.bottom, layout_.right, layout_.bottom, chart_colours::kAxis, 1);
    line(layout_.left, layout_.top, layout_.left, layout_.bottom, chart_colours::kAxis, 1);
    line(layout_.right, layout_.top, layout_.right, layout_.bottom, chart_colours::kAxis, 1);
    // The width of 24 hours, even if the span is shorter and that point lies beyond the plot. For
    // 720 hours on 550.4 pixels it is about 18.3.
    const double pixels_per_day =
        x_of_hour(static_cast<double>(first_hour_ + kHoursPerDay)) - layout_.left;
    add_hour_ticks(pixels_per_day);
    add_day_ticks(pixels_per_day);
}

// A tick at each midnight; labels as far apart as they need to be read.
void ChartBuilder::add_day_ticks(double pixels_per_day) {
    static constexpr std::array<int, 6> kLabelEvery = {1, 2, 7, 14, 28, 91};
    // Room for a label and a space beside it.
    const std::string spaced_label =
        day_label(history::from_seconds_count(first_hour_ * kSecondsPerHour)) + " ";
    const double label_width =
        text_box(Text{0, 0, spaced_label, map_colours::kText, layout_.small_font}).right;
    // Takes the smallest step whose days are as wide as the label, or the largest step if none is.
    // At 18.3 pixels a day and a label of 40, one day gives 18.3 and two give 36.6, so the labels
    // come every 7 days.
    int every = kLabelEvery.back();
    for (const int days : kLabelEvery) {
        if (days * pixels_per_day >= label_width) {
            every = days;
            break;
        }
    }
    const bool tick_each_day = pixels_per_day >= 3;
    const std::int64_t first_day = first_day_from(first_hour_);
    const std::int64_t shown_end =
        first_hour_ + static_cast<std::int64_t>(columns_.size()) * hours_per_column_;
    // The end is included so that a midnight exactly on the plot's right side gets its tick too.
    // Counting from first_day means the first midnight shown is a labelled one.
    for (std::int64_t day = first_day; day * kHoursPerDay <= shown_end; ++day) {
        const bool labelled = (day - first_day) % every == 0;
        if (!labelled && !tick_each_day)
            continue;
        const double x = x_of_hour(static_cast<double>(day * kHoursPerDay));
        line(x, layout_.bottom, x, layout_.bottom + (labelled ? 6 : 3), chart_colours::kAxis, 1);
        if (labelled) {
            text(x, layout_.bottom + 6 + layout_.small_font,
                 day_label(history::from_seconds_count(day * history::kSecondsPerDay)),
                 layout_.small_font, false, TextAnchor::kMiddle);
        }
    }
}

// Light lines at 6, 12 and 18 o'clock when days are wide enough to tell them apart.
void ChartBuilder::add_hour_ticks(double pixels_per_day) {
    // At 48 pixels a day the six-hour lines are 12 pixels apart; at the 160 needed for labels they
    // are 40 apart.
    if (pixels_per_day < 48)
        return;
    const bool labelled = pixels_per_day >= 160;
    const std::int64_t shown_end =
        first_hour_ + static_cast<std::int64_t>(columns_.size()) * hours_per_column_;
    // Goes hour by hour because the span can start at any hour of the day. Midnights are skipped,
    // as add_day_ticks marks them.
    for (std::int64_t hour = first_hour_; hour < shown_end; ++hour) {
        const std::int64_t of_day = hour_of_day(hour);
        if (of_day == 0 || of_day % 6 != 0)
            continue;
        const double x = x_of_hour(static_cast<double>(hour));
        line(x, layout_.top, x, layout_.bottom, chart_colours::kGrid, 1);
        if (labelled) {
            std::string label = of_day < 10 ? "0" : "";
            label += std::to_string(of_day);
            label += ":00";
            text(x, layout_.bottom + 6 + layout_.small_font, std::move(label),
                 layout_.small_font * 0.9, false, TextAnchor::kMiddle);
        }
    }
}

void ChartBuilder::add_titles() {
    const double pad = 8;
    text(pad, pad + layout_.font / 2, "Openings: the farthest reception of each hour", layout_.font,
         true, TextAnchor::kStart);
    // Shows the span after rounding to whole hours, so a limit of 20:30 at the end appears as
    // 21:00.
    const auto from = history::from_seconds_count(first_hour_ * kSecondsPerHour);
    const auto to = history::from_seconds_count(end_hour_ * kSecondsPerHour);
    std::string what = minute_text(from) + " to " + minute_text(to);
    if (hours_per_column_ > 1)
        what += ", " + std::to_string(hours_per_column_) + " hours a bar";
    text(pad, pad + layout_.font * 1.9, std::move(what), layout_.small_font, false,
         TextAnchor::kStart);
    if (hours_.empty()) {
        text(layout_.size / 2, layout_.top + layout_.height() / 2, "No receptions in this time",
             layout_.font, false, TextAnchor::kMiddle);
    }
}

double ChartBuilder::swatch_width(Swatch swatch) const {
    // The legend's layout and its drawing both take widths from here; for the bars, the two halves
    // in add_swatch must add up to this width.
    return layout_.small_font * (swatch == Swatch::kBars ? 1 : 1.5);
}

void ChartBuilder::add_swatch(Swatch swatch, double x, double y) {
    const double size = layout_.small_font;
    switch (swatch) {
        case Swatch::kBars:
            scene_.primitives.push_back(
                Rect{x, y - size / 2, size / 2, size, chart_colours::kNearBar});
            scene_.primitives.push_back(
                Rect{x + size / 2, y - size / 2, size / 2, size, chart_colours::kDxBar});
            break;
        case Swatch::kDxStationsLine:
            line(x, y, x + swatch_width(swatch), y, chart_colours::kDxStationsLine, 2);
            break;
        case Swatch::kDxLimit:
            line(x, y, x + swatch_width(swatch), y, chart_colours::kDxReference, 1.5);
            break;
    }
}

// Above the plot; in rows going up when one row would pass the plot's right side.
void ChartBuilder::add_legend() {
    // Works in two passes: the first assigns rows, the second draws. The split is needed because
    // the height of the first row depends on how many rows follow.
    const std::vector<LegendEntry> entries = {
        {Swatch::kBars, "farthest km (red: DX)"},
        {Swatch::kDxStationsLine,
         hours_per_column_ > 1 ? "distinct DX stations a bar" : "DX stations"},
        {Swatch::kDxLimit, dx_limit_text()},
    };
    constexpr double kGap = 16, kSwatchGap = 4;
    const double start = layout_.left + 24;
    auto width_of = [&](const LegendEntry& entry) {
        const Box words = text_box(Text{0, 0, entry.words, map_colours::kText, layout_.small_font});
        return swatch_width(entry.swatch) + kSwatchGap + words.right;
    };
    // The row of each entry.
    std::vector<int> rows;
    double x = start;
    for (const LegendEntry& entry : entries) {
        const double width = width_of(entry);
        // Testing x > start keeps an entry that is too wide even for an empty row from wrapping
        // again, and guarantees that rows has an element when back() is read.
        if (x > start && x + width > layout_.right) {
            rows.push_back(rows.back() + 1);
            x = start;
        } else {
            rows.push_back(rows.empty() ? 0 : rows.back());
        }
        x += width + kGap;
    }
    const double lowest = layout_.top - layout_.font * 1.2;
    x = start;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0 && rows[i] != rows[i - 1])
            x = start;
        // The last row sits at the height of the "km" and "DX" captions and earlier rows are
        // stacked above it. With rows 0, 0, 1 the first two entries are raised by 1.5 times the
        // small font.
        const double y = lowest - (rows.back() - rows[i]) * layout_.small_font * 1.5;
        add_swatch(entries[i].swatch, x, y);
        x += swatch_width(entries[i].swatch) + kSwatchGap;
        x = text(x, y, entries[i].words, layout_.small_font, false, TextAnchor::kStart).right +
            kGap;
    }
}

}  // namespace

// The builder is a temporary that refers to the hours only during this call. They must be in
// ascending time order.
OpeningsChart build_openings_chart(const std::vector<history::HourOpening>& hours, int size_px,
                                   const history::TimeRange& range) {
    return ChartBuilder(hours, size_px, range).build();
}

// Returns a pointer into chart.bars, valid only as long as the chart lives and its bars are
// unchanged; null means no bar at that point.
const OpeningsBar* bar_at(const OpeningsChart& chart, double x, double y) {
    if (y < chart.plot_top || y > chart.plot_bottom)
        return nullptr;
    // Finds the first bar that starts to the right of x, so the one before it is the only
    // candidate. With bars at 10 to 20 and 30 to 40, x = 30 yields the second, while x = 25 yields
    // the first, whose right side at 20 rules it out. A right side doesn't belong to its bar, so
    // neighbours never both match.
    const auto after =
        std::upper_bound(chart.bars.begin(), chart.bars.end(), x,
                         [](double at, const OpeningsBar& bar) { return at < bar.left; });
    if (after == chart.bars.begin() || x >= std::prev(after)->right)
        return nullptr;
    return &*std::prev(after);
}

// Gives three lines: the hours, the farthest reception, and the DX station count. The word
// "distinct" appears only for merged hours, where a station may have been heard in more than one
// of them.
std::string bar_description(const OpeningsBar& bar) {
    std::string text = hours_text(bar);
    text += "\nFarthest: ";
    text += bar.farthest.callsign;
    text += ", ";
    text += std::to_string(bar.farthest.km);
    text += " km, heard ";
    text += pane_time_text(bar.farthest.time);
    text += "\n";
    text += std::to_string(bar.dx_stations);
    if (bar.hours > 1)
        text += " distinct";
    text += bar.dx_stations == 1 ? " DX station" : " DX stations";
    text += " beyond ";
    text += dx_limit_text();
    return text;
}

}  // namespace quorvane::draw

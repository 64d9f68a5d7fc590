// The receptions map of a period of the history: its coverage outline and one mark per callsign
// at its farthest reception of the period, with the stations heard this run joining them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "draw/map_scene.h"
#include "dx/heard_stations.h"
#include "history/answers.h"

namespace quorvane::history {
class History;
}

namespace quorvane::draw {

// One station per callsign: those of `stored` (the history's farthest reception of each
// callsign over the period, with its count) and those of `live` last heard from `since` on (the
// history holds them a moment later). A live station farther than its stored reception takes
// its place. The stored come first, in their order, then the live ones new to them; the
// farthest of all (of equal ones, the earliest) holds the best DX.
dx::HeardStations period_stations(const std::vector<history::StationBest>& stored,
                                  const dx::HeardStations& live,
                                  const std::optional<LocalDateTime>& since);

// What the history answered for a period's map, kept while the history and the period stay as
// they are: the live stations join it at each drawing, at no cost of reading.
class HistoryMap {
  public:
    // Reads the coverage and each callsign's farthest reception of `range`. `period` names the
    // period in the legend; `title`, when not empty, replaces the map's title.
    static HistoryMap read(const history::History& store, const history::TimeRange& range,
                           std::string period, std::string title = {});
    // From answers already read.
    HistoryMap(history::TimeRange range, history::Coverage coverage,
               std::vector<history::StationBest> stations, std::string period,
               std::string title = {});

    // Why the history could not be read (the map then draws `live` alone), or nothing.
    const std::optional<std::string>& failure() const { return failure_; }
    // The map with `live` joined; the arguments as for build_map_scene().
    MapScene scene(const dx::HeardStations& live, int size_px, int range_km = 0,
                   std::string_view own_locator = {}) const;

  private:
    explicit HistoryMap(std::string failure) : failure_(std::move(failure)) {}

    history::TimeRange range_;
    std::optional<CoverageOutline> coverage_;
    std::vector<history::StationBest> stations_;
    std::optional<std::string> failure_;
};

}  // namespace quorvane::draw

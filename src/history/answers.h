// What the history's queries answer: plain data for the front ends' charts and tables.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/datetime.h"
#include "history/reception.h"

namespace quorvane::history {

// Local times from `since` (included) to `until` (excluded); an absent side is open. Both are
// taken to the whole second, as the receptions are.
struct TimeRange {
    std::optional<LocalDateTime> since;
    std::optional<LocalDateTime> until;
};

// A query's rows, or the plain-English reason there are none.
template <typename Rows>
struct Answer {
    Rows rows{};
    std::optional<std::string> failure;

    bool ok() const { return !failure.has_value(); }
};

// Sectors of 10 degrees of bearing: sector i holds bearings [10i, 10i + 10).
inline constexpr int kSectorDegrees = 10;
inline constexpr int kSectors = 360 / kSectorDegrees;

inline int sector_of(int bearing) {
    return bearing / kSectorDegrees;
}

// The farthest reception of each sector, or nothing when none was heard there. "Farthest"
// everywhere: the most kilometres; of equal ones, the earliest.
using Coverage = std::array<std::optional<Reception>, kSectors>;

// One hour that has receptions.
struct HourOpening {
    LocalDateTime hour;  // its start, hh:00:00
    Reception farthest;
    int dx_stations = 0;  // distinct callsigns heard beyond kDxAboveKm in the hour
    // Those callsigns by the history's numbers for them, ascending: the same number in two
    // hours of one answer is the same station, so that several hours can be counted together.
    std::vector<std::int64_t> dx_callsigns;
};

// One day that has receptions.
struct DayBest {
    LocalDateTime day;  // its start, 00:00:00
    Reception farthest;
};

// One callsign heard in the range.
struct StationBest {
    Reception farthest;
    std::int64_t receptions = 0;
};

// Receives exported CSV text piece by piece, in order.
using CsvSink = std::function<void(std::string_view piece)>;

// When a station was last spotted.
struct StationSpot {
    std::string callsign;
    LocalDateTime last_spot;
};

}  // namespace quorvane::history

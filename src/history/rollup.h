// The per-hour and per-day summaries of a set of receptions: what the roll-up tables keep, so
// that a range query reads one row per hour (or per day and station) instead of every reception.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>

namespace quorvane::history {

// The stations' summaries of whole days are summarised again in blocks of days, numbered from
// 1970-01-01, so that a range of months reads one row per block and station, not per day.
inline constexpr std::int64_t kDaysPerBlock = 16;

// A stored reception as the summaries see it.
struct RowFacts {
    std::int64_t id = 0;    // the reception's row
    std::int64_t time = 0;  // local seconds
    std::int64_t callsign_id = 0;
    int km = 0;
    int bearing = 0;
};

// What decides which reception is the farthest: more kilometres, then the earlier, then the
// one stored first.
struct Farthest {
    int km = 0;
    std::int64_t time = 0;
    std::int64_t id = 0;

    bool beats(const Farthest& other) const;
    static Farthest of(const RowFacts& row) { return {row.km, row.time, row.id}; }
};

// Keeps the better of the two in `best`.
void keep_farthest(Farthest& best, const Farthest& candidate);

class Rollup {
  public:
    using HourSector = std::pair<std::int64_t, int>;           // hour, sector
    using DayStation = std::pair<std::int64_t, std::int64_t>;  // day, callsign id

    struct HourFacts {
        Farthest farthest;
        std::set<std::int64_t> dx_callsigns;
    };
    struct StationFacts {
        Farthest farthest;
        std::int64_t receptions = 0;
    };

    void add(const RowFacts& row);
    bool empty() const { return hours_.empty(); }
    void clear();

    const std::map<HourSector, Farthest>& hour_sectors() const { return hour_sectors_; }
    const std::map<std::int64_t, HourFacts>& hours() const { return hours_; }
    const std::map<DayStation, StationFacts>& day_stations() const { return day_stations_; }

  private:
    std::map<HourSector, Farthest> hour_sectors_;
    std::map<std::int64_t, HourFacts> hours_;
    std::map<DayStation, StationFacts> day_stations_;
};

}  // namespace quorvane::history

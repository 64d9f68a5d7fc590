// Every reception the DX tracker takes in, kept in the reception history; and the spots the
// history remembers, taken back into the tracker at the start of a run.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/clock.h"
#include "common/observable.h"
#include "common/options.h"
#include "dx/dx_tracker.h"
#include "history/history.h"
#include "log/trace.h"

namespace quorvane::dx {

// Adds each reception the tracker receives to `store` (queued there until its next commit),
// measured from the own locator of `options` at that moment, for as long as it lives. A
// reception the store refuses for a reason of its own is traced with the reason; once the store
// stopped after a problem, or holds all it may while its file is locked, receptions go by
// silently (the recorder tells that once).
class HistoryFeed {
  public:
    HistoryFeed(history::History& store, DxTracker& tracker, const Options& options,
                log::Trace& trace);

    std::uint64_t added() const { return added_; }
    // From now on each reception is kept even when the history holds one of the same second,
    // callsign and locator (an unstamped replay: its times are when it read the lines), or not.
    void set_keep_repeats(bool keep) { keep_repeats_ = keep; }
    // Receptions refused, by reason.
    const std::map<history::Refusal, std::uint64_t>& refused() const { return refused_; }

    // Bearings kept at most, by locator (a station heard again is not measured again).
    static constexpr std::size_t kMostBearingsKept = 4096;

  private:
    void take(const Reception& reception);
    int bearing_to(const std::string& locator);

    history::History& store_;
    const Options& options_;
    log::Trace& trace_;
    std::string bearings_from_;  // the own locator the kept bearings are measured from
    std::unordered_map<std::string, int> bearings_;
    std::uint64_t added_ = 0;
    bool keep_repeats_ = false;
    std::map<history::Refusal, std::uint64_t> refused_;
    Subscription receptions_;
};

// How long a spot keeps a station from being spotted again: 15 minute boundaries.
inline constexpr int kSpotMemoryMinutes = 15;

// Takes into `tracker` the last spot of each station that the history holds from the last 15
// minute boundaries before `now` (none later than `now`), so that a restart does not spot them
// again. How many it took; none when the history cannot be read.
std::size_t restore_recent_spots(DxTracker& tracker, const history::History& store,
                                 const LocalDateTime& now);

}  // namespace quorvane::dx

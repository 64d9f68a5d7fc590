#include "dx/history_feed.h"

#include <chrono>
#include <string>

#include "dx/locator.h"

namespace quorvane::dx {

history::Reception history_reception(const Reception& reception, std::string_view own_locator) {
    history::Reception kept;
    kept.time = reception.time;
    kept.callsign = reception.callsign;
    kept.locator = reception.locator;
    kept.km = reception.km;
    kept.bearing = locator_bearing_degrees(own_locator, reception.locator);
    kept.spotted = reception.spotted;
    return kept;
}

HistoryFeed::HistoryFeed(history::History& store, DxTracker& tracker, const Options& options,
                         log::Trace& trace)
    : store_(store),
      options_(options),
      trace_(trace),
      receptions_(
          tracker.observe_receptions([this](const Reception& reception) { take(reception); })) {}

void HistoryFeed::take(const Reception& reception) {
    const std::optional<history::Refusal> refusal =
        store_.add(history_reception(reception, options_.locator));
    if (!refusal) {
        ++added_;
        return;
    }
    ++refused_[*refusal];
    if (*refusal != history::Refusal::kNotRecording && trace_.wanted()) {
        trace_.write_trace("  >>> Not kept in the history (" +
                           std::string(history::refusal_name(*refusal)) +
                           "): Callsign=" + reception.callsign + " >>>");
    }
}

std::size_t restore_recent_spots(DxTracker& tracker, const history::History& store,
                                 const LocalDateTime& now) {
    // T <= 15 for every spot from the minute 15 boundaries back on.
    const auto minute = std::chrono::floor<std::chrono::minutes>(to_local_seconds(now));
    const LocalDateTime since = from_local_seconds(
        std::chrono::local_seconds(minute - std::chrono::minutes(kSpotMemoryMinutes)));
    const history::Answer<std::vector<history::StationSpot>> spots = store.recent_spots(since);
    std::size_t taken = 0;
    for (const history::StationSpot& spot : spots.rows) {
        // A spot stamped later than now (a clock set back) would hold the station off for
        // longer than 15 minutes: it is passed over.
        if (spot.last_spot > now)
            continue;
        tracker.remember_spot(spot.callsign, spot.last_spot);
        ++taken;
    }
    return taken;
}

}  // namespace quorvane::dx

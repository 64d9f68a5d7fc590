#include "dx/history_feed.h"

#include <chrono>
#include <string>

#include "dx/locator.h"

namespace quorvane::dx {

HistoryFeed::HistoryFeed(history::History& store, DxTracker& tracker, const Options& options,
                         log::Trace& trace)
    : store_(store),
      options_(options),
      trace_(trace),
      receptions_(
          tracker.observe_receptions([this](const Reception& reception) { take(reception); })) {}

void HistoryFeed::take(const Reception& reception) {
    const std::optional<history::Refusal> refusal = store_.add(
        history::Reception{reception.time, reception.callsign, reception.locator, reception.km,
                           bearing_to(reception.locator), reception.spotted, !keep_repeats_});
    if (!refusal) {
        ++added_;
        return;
    }
    ++refused_[*refusal];
    // What the recorder tells as a whole is not traced one by one.
    const bool told_as_a_whole =
        *refusal == history::Refusal::kNotRecording || *refusal == history::Refusal::kLockedAndFull;
    if (!told_as_a_whole && trace_.wanted()) {
        trace_.write_trace("  >>> Not kept in the history (" +
                           std::string(history::refusal_name(*refusal)) +
                           "): Callsign=" + reception.callsign + " >>>");
    }
}

// Measured from the own locator as it is now.
int HistoryFeed::bearing_to(const std::string& locator) {
    if (bearings_from_ != options_.locator) {
        bearings_.clear();
        bearings_from_ = options_.locator;
    }
    if (const auto known = bearings_.find(locator); known != bearings_.end())
        return known->second;
    if (bearings_.size() >= kMostBearingsKept)
        bearings_.clear();
    const int bearing = locator_bearing_degrees(bearings_from_, locator);
    bearings_.emplace(locator, bearing);
    return bearing;
}

std::size_t restore_recent_spots(DxTracker& tracker, const history::History& store,
                                 const LocalDateTime& now) {
    // T <= 15 for every spot from the minute 15 boundaries back on.
    const auto minute = std::chrono::floor<std::chrono::minutes>(to_local_seconds(now));
    const LocalDateTime since = from_local_seconds(
        std::chrono::local_seconds(minute - std::chrono::minutes(kSpotMemoryMinutes)));
    // A spot stamped later than now (a clock set back) would hold the station off for longer
    // than 15 minutes: it is passed over. Past the tracker's size, only the latest would stay.
    const LocalDateTime after_now =
        from_local_seconds(to_local_seconds(now) + std::chrono::seconds(1));
    const std::vector<history::StationSpot> spots =
        store.recent_spots({since, after_now}, DxTracker::kMaxEntries).value_or({});
    for (const history::StationSpot& spot : spots)
        tracker.remember_spot(spot.callsign, spot.last_spot);
    return spots.size();
}

}  // namespace quorvane::dx

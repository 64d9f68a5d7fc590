#include "dx/heard_stations.h"

#include "common/rounding.h"
#include "dx/locator.h"

namespace quorvane::dx {

void HeardStations::record(const Reception& reception, std::string_view own_locator,
                           bool sets_best) {
    if (own_locator != own_locator_)
        move_own_locator(own_locator);
    auto [found, added] = index_of_.try_emplace(reception.callsign, stations_.size());
    if (added)
        stations_.push_back(HeardStation{reception.callsign, {}, 0, 0, {}, 0});
    HeardStation& station = stations_[found->second];
    // A station may have moved since it was last heard: the latest locator counts. The bearing
    // is measured again only then (most receptions come from where the station was).
    if (added || station.locator != reception.locator) {
        station.locator = reception.locator;
        station.bearing = locator_bearing_degrees(own_locator_, reception.locator);
    }
    station.km = reception.km;
    station.last_heard = reception.time;
    ++station.count;
    if (sets_best)
        best_ = found->second;
    notify();
}

void HeardStations::record_measured(const HeardStation& station, bool sets_best) {
    auto [found, added] = index_of_.try_emplace(station.callsign, stations_.size());
    if (added)
        stations_.push_back(station);
    else
        stations_[found->second] = station;
    if (sets_best)
        best_ = found->second;
    notify();
}

const HeardStation* HeardStations::find(std::string_view callsign) const {
    const auto found = index_of_.find(callsign);
    return found == index_of_.end() ? nullptr : &stations_[found->second];
}

const HeardStation* HeardStations::best() const {
    return best_ ? &stations_[*best_] : nullptr;
}

void HeardStations::clear_best() {
    best_.reset();
    notify();
}

void HeardStations::clear() {
    stations_.clear();
    index_of_.clear();
    best_.reset();
    notify();
}

// The user changed the own locator during the run: measure everything again from the new one,
// so the map stays centred on where the station is now.
void HeardStations::move_own_locator(std::string_view own_locator) {
    own_locator_.assign(own_locator);
    for (HeardStation& station : stations_) {
        const auto km = round_to_int16(locator_distance_km(own_locator_, station.locator));
        station.km = km.value_or(0);
        station.bearing = locator_bearing_degrees(own_locator_, station.locator);
    }
}

void HeardStations::notify() const {
    changes_.notify();
}

TrackerFeed::TrackerFeed(HeardStations& stations, DxTracker& tracker, const Options& options)
    : receptions_(
          tracker.observe_receptions([&stations, &tracker, &options](const Reception& reception) {
              // The tracker has already taken this reception in: it holds the best DX exactly when
              // the best distance now equals its own (a tie takes the best over).
              const bool sets_best = tracker.best_dx_km() == static_cast<double>(reception.km);
              stations.record(reception, options.locator, sets_best);
          })) {}

}  // namespace quorvane::dx

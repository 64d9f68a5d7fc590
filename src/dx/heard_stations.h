// The stations heard directly this run, one entry per callsign, for the receptions map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/datetime.h"
#include "common/observable.h"
#include "common/options.h"
#include "common/text.h"
#include "dx/dx_tracker.h"

namespace quorvane::dx {

// One station heard directly, as of its latest reception.
struct HeardStation {
    std::string callsign;
    std::string locator;
    int km = 0;       // from the own locator, whole kilometres
    int bearing = 0;  // initial great-circle bearing from the own locator, whole degrees
    LocalDateTime last_heard;
    std::uint64_t count = 0;  // receptions this run
};

class HeardStations {
  public:
    using Changes = Observable<>;

    // A reception of `reception.callsign` from `own_locator`; `sets_best` when it is the
    // reception that holds the tracker's best DX now.
    void record(const Reception& reception, std::string_view own_locator, bool sets_best);
    // A station measured elsewhere (the history keeps distance and bearing): taken as it is,
    // in place of what the callsign had. The own locator stays as it was.
    void record_measured(const HeardStation& station, bool sets_best);

    // In the order they were first heard.
    const std::vector<HeardStation>& stations() const { return stations_; }
    const HeardStation* find(std::string_view callsign) const;
    // The station of the best DX, or none (nothing heard yet, or the best DX was reset).
    const HeardStation* best() const;
    // The locator the distances and bearings are measured from (of the latest reception).
    const std::string& own_locator() const { return own_locator_; }

    // The tracker's best DX was reset: no station holds it until the next reception.
    void clear_best();
    void clear();

    // Told after every change.
    Subscription observe_changes(Changes::Observer observer) {
        return changes_.subscribe(std::move(observer));
    }

  private:
    void move_own_locator(std::string_view own_locator);
    void notify() const;

    std::vector<HeardStation> stations_;
    std::unordered_map<std::string, std::size_t, TransparentStringHash, std::equal_to<>> index_of_;
    std::optional<std::size_t> best_;
    std::string own_locator_;
    Changes changes_;
};

// Feeds `stations` with every reception the tracker receives, measured from the own locator of
// `options` at that moment, for as long as it lives.
class TrackerFeed {
  public:
    TrackerFeed(HeardStations& stations, DxTracker& tracker, const Options& options);

  private:
    Subscription receptions_;
};

}  // namespace quorvane::dx

// The DX station tracker: best DX, the DX pane, the table of DX stations and when to spot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "common/dx_distance.h"
#include "common/observable.h"
#include "common/options.h"
#include "common/text.h"
#include "dx/spot_sender.h"
#include "log/pane.h"
#include "log/trace.h"

namespace quorvane::dx {

// One reception handed to the tracker: the station heard directly, its locator and distance.
struct Reception {
    std::string callsign;
    std::string locator;
    std::int16_t km = 0;
    LocalDateTime time;
    bool spotted = false;  // spotted: counted and shown as a spot, whether or not it was sent
};

// Hashes callsigns so the table's index can be searched with a string_view.
class DxTracker {
  public:
    static constexpr int kMaxEntries = 32768;
    static constexpr std::string_view kInitialCaption = "....";
    static constexpr std::string_view kResetCaption = "...";

    using Captions = Observable<const std::string& /*caption*/>;
    using Receptions = Observable<const Reception&>;

    DxTracker(const Options& options, const Clock& clock, log::Trace& trace, log::Pane& dx_pane,
              SpotSender& spots);

    void track_dx(std::int16_t km, std::string_view callsign, std::string_view locator);
    // First index whose callsign equals `callsign` exactly, or -1.
    int find_station(std::string_view callsign) const;

    double best_dx_km() const { return best_dx_km_; }
    const std::string& best_dx_caption() const { return caption_; }
    // CBResetDx: best_dx_km := 0 and the caption "..."; the table and pane stay.
    void reset_best();
    // A spot of `callsign` sent at `time` before this run (the history remembers it): the table
    // holds the station from then on, as if this run had sent it, so that it is not spotted
    // again within 15 minutes. A later spot time already in the table is kept.
    void remember_spot(std::string_view callsign, const LocalDateTime& time);

    int entry_count() const { return static_cast<int>(callsigns_.size()); }
    const std::string& entry_callsign(int index) const { return callsigns_[index]; }
    const LocalDateTime& entry_time(int index) const { return times_[index]; }

    Subscription observe_caption(Captions::Observer observer) {
        return captions_.subscribe(std::move(observer));
    }
    // Told of every reception track_dx receives, after it was taken in (the receptions map and
    // the replay's counts listen here).
    Subscription observe_receptions(Receptions::Observer observer) {
        return receptions_.subscribe(std::move(observer));
    }

    // The callsign text a retired entry shows (in traces); retirement itself is kept apart, so
    // that no received callsign finds a retired entry.
    static constexpr std::string_view kRetiredCallsign = "0";

  private:
    void update_best_dx(std::int16_t km, std::string_view callsign, std::string_view locator,
                        const LocalDateTime& now);
    void retire(std::string_view callsign, const LocalDateTime& now);
    void write_dx_pane_line(std::int16_t km, std::string_view callsign, std::string_view locator,
                            const LocalDateTime& now);
    bool add_station(std::int16_t km, std::string_view callsign, std::string_view locator,
                     const LocalDateTime& now);
    bool revisit_station(int index, std::int16_t km, std::string_view callsign,
                         std::string_view locator, const LocalDateTime& now);
    int slot_for_new_station();
    int oldest_entry(bool retired_only) const;
    void store_entry(int index, std::string_view callsign, const LocalDateTime& time, bool retired);
    void set_caption(std::string caption);

    const Options& options_;
    const Clock& clock_;
    log::Trace& trace_;
    log::Pane& dx_pane_;
    SpotSender& spots_;
    double best_dx_km_ = 0;
    std::string caption_{kInitialCaption};
    std::vector<std::string> callsigns_;
    std::vector<LocalDateTime> times_;
    // Live callsign -> its only index (a station is added only when it is not in the table).
    std::unordered_map<std::string, int, TransparentStringHash, std::equal_to<>> index_of_;
    std::set<int> retired_;  // indices of retired entries, lowest first
    Captions captions_;
    Receptions receptions_;
};

}  // namespace quorvane::dx

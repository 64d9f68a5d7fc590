#include "dx/dx_tracker.h"

#include <string>

namespace quorvane::dx {
namespace {

constexpr std::int64_t kSpotAgainAfterMinutes = 15;
constexpr std::string_view kTooSoonMarker = " (T<15)";

}  // namespace

DxTracker::DxTracker(const Options& options, const Clock& clock, log::Trace& trace,
                     log::Pane& dx_pane, SpotSender& spots)
    : options_(options), clock_(clock), trace_(trace), dx_pane_(dx_pane), spots_(spots) {}

void DxTracker::track_dx(std::int16_t km, std::string_view callsign, std::string_view locator) {
    const LocalDateTime now = clock_.now();
    update_best_dx(km, callsign, locator, now);
    bool spotted = false;
    if (km <= kDxAboveKm) {
        retire(callsign, now);
    } else {
        write_dx_pane_line(km, callsign, locator, now);
        const int index = find_station(callsign);
        if (index < 0) {
            spotted = add_station(km, callsign, locator, now);
        } else {
            spotted = revisit_station(index, km, callsign, locator, now);
        }
    }
    if (receptions_.has_subscribers()) {
        receptions_.notify(
            Reception{std::string(callsign), std::string(locator), km, now, spotted});
    }
}

int DxTracker::find_station(std::string_view callsign) const {
    // Live callsigns are unique in the table, so the index answers the first match. A retired
    // entry is no station: no received callsign finds it, not even one that reads "0".
    const auto found = index_of_.find(callsign);
    return found == index_of_.end() ? -1 : found->second;
}

void DxTracker::reset_best() {
    best_dx_km_ = 0;
    set_caption(std::string(kResetCaption));
}

void DxTracker::remember_spot(std::string_view callsign, const LocalDateTime& time) {
    if (callsign.empty())
        return;
    int index = find_station(callsign);
    if (index >= 0 && times_[index] >= time)
        return;
    if (index < 0) {
        index = slot_for_new_station();
        store_entry(index, callsign, time, false);
    } else {
        times_[index] = time;
    }
    if (trace_.wanted()) {
        std::string line = "  >>> Callsign ";
        line += callsign;
        line += " spotted " + general_time_text(time) +
                " before this run. Ind=" + std::to_string(index) + " >>>";
        trace_.write_trace(line);
    }
}

// Every reception counts, DX or not; a tie takes the line over.
void DxTracker::update_best_dx(std::int16_t km, std::string_view callsign, std::string_view locator,
                               const LocalDateTime& now) {
    const double distance = km;
    if (distance < best_dx_km_) {
        return;
    }
    std::string caption = "Best DX: " + std::to_string(km) + " km. (" +
                          std::to_string(miles_of(km)) + " miles) on " + pane_time_text(now) + " (";
    caption += callsign;
    caption += " in ";
    caption += locator;
    caption += ')';
    set_caption(std::move(caption));
    best_dx_km_ = distance;
}

// A station back within 400 km leaves the table, so its next DX reception is spotted at once.
void DxTracker::retire(std::string_view callsign, const LocalDateTime& now) {
    const int index = find_station(callsign);
    if (index < 0) {
        return;
    }
    store_entry(index, callsign, now, true);
    if (trace_.wanted()) {
        std::string line = "  >>> Callsign ";
        line += callsign;
        line += " removed from array as it is no longer a DX >>>";
        trace_.write_trace(line);
    }
}

void DxTracker::write_dx_pane_line(std::int16_t km, std::string_view callsign,
                                   std::string_view locator, const LocalDateTime& now) {
    dx_pane_.append_line(reception_pane_line(now, callsign, locator, km, options_.locator));
}

bool DxTracker::add_station(std::int16_t km, std::string_view callsign, std::string_view locator,
                            const LocalDateTime& now) {
    const int index = slot_for_new_station();
    store_entry(index, callsign, now, false);
    spots_.send_spot(callsign, locator, km);
    if (trace_.wanted()) {
        std::string line = "  >>> New Callsign ";
        line += callsign;
        line += " to array. Ind=" + std::to_string(index) + ", Loc=";
        line += locator;
        line += " >>>";
        trace_.write_trace(line);
    }
    return true;
}

bool DxTracker::revisit_station(int index, std::int16_t km, std::string_view callsign,
                                std::string_view locator, const LocalDateTime& now) {
    const std::int64_t lapse = minutes_crossed(times_[index], now);
    if (trace_.wanted()) {
        trace_.write_trace("  >>> Time lapse=" + std::to_string(lapse) + " for Callsign=" +
                           callsigns_[index] + " since " + general_time_text(times_[index]) +
                           ". Ind=" + std::to_string(index) + " >>>");
    }
    if (lapse > kSpotAgainAfterMinutes) {
        spots_.send_spot(callsign, locator, km);
        times_[index] = now;
        return true;
    }
    // Lands at the end of the pane line just written for this reception.
    dx_pane_.append_text(kTooSoonMarker);
    return false;
}

// The next free index; once all indices are in use, the oldest retired entry, else the entry
// with the oldest time, so that a new DX station is never refused.
int DxTracker::slot_for_new_station() {
    if (entry_count() < kMaxEntries) {
        callsigns_.emplace_back(kRetiredCallsign);
        times_.emplace_back();
        retired_.insert(entry_count() - 1);
        return entry_count() - 1;
    }
    if (!retired_.empty()) {
        return oldest_entry(true);
    }
    const int index = oldest_entry(false);
    if (trace_.wanted()) {
        trace_.write_trace("  >>> Array full: Ind=" + std::to_string(index) +
                           " reused, Callsign=" + callsigns_[index] + " dropped >>>");
    }
    return index;
}

// Lowest time, the lower index first among equal times. Runs only when the table is full.
int DxTracker::oldest_entry(bool retired_only) const {
    int oldest = -1;
    auto consider = [&](int index) {
        if (oldest < 0 || times_[index] < times_[oldest]) {
            oldest = index;
        }
    };
    if (retired_only) {
        for (const int index : retired_)
            consider(index);
    } else {
        for (int index = 0; index < entry_count(); ++index)
            consider(index);
    }
    return oldest;
}

// Sets an entry, live or retired, and keeps the callsign index and the set of retired entries
// in step with it. A retired entry shows the callsign text "0".
void DxTracker::store_entry(int index, std::string_view callsign, const LocalDateTime& time,
                            bool retired) {
    std::string& stored = callsigns_[index];
    if (retired_.erase(index) == 0)
        index_of_.erase(stored);
    stored.assign(retired ? kRetiredCallsign : callsign);
    times_[index] = time;
    if (retired) {
        retired_.insert(index);
    } else {
        index_of_.emplace(stored, index);
    }
}

void DxTracker::set_caption(std::string caption) {
    caption_ = std::move(caption);
    captions_.notify(caption_);
}

}  // namespace quorvane::dx

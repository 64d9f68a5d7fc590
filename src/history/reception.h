// One reception of a station heard directly, as the history keeps it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/datetime.h"
#include "common/dx_distance.h"

namespace quorvane::history {

struct Reception {
    LocalDateTime time;    // local; kept to the whole second
    std::string callsign;  // bytes, as received
    std::string locator;   // as handed to the DX tracker, normally six characters
    int km = 0;            // from the own locator at the time
    int bearing = 0;       // from the own locator, whole degrees 0..359
    bool spotted = false;  // the tracker decided to spot it (counted and shown, sent or not)
    // Not kept when the history holds one of the same second, callsign and locator already. An
    // unstamped replay's times are only when its lines were read: its receptions are all kept.
    bool unique = true;

    bool dx() const { return km > kDxAboveKm; }
    bool operator==(const Reception&) const = default;
};

// Why add() did not queue a reception.
enum class Refusal {
    kNotRecording,   // the history stopped after a problem
    kLockedAndFull,  // another program holds the file, and memory holds all it may meanwhile
    kEmptyCallsign,
    kNegativeDistance,
    kBearingOutOfRange,  // not 0..359
};

std::string_view refusal_name(Refusal refusal);

// Why `reception` cannot be kept, or nothing when it can.
std::optional<Refusal> refusal_of(const Reception& reception);

}  // namespace quorvane::history

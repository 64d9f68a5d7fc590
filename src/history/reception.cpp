/*
 * Decides whether a reception may be kept, and words each reason for refusing one.
 */
#include "history/reception.h"

namespace quorvane::history {

std::string_view refusal_name(Refusal refusal) {
    switch (refusal) {
        case Refusal::kNotRecording:
            return "history not recording";
        case Refusal::kLockedAndFull:
            return "history locked, memory full";
        case Refusal::kEmptyCallsign:
            return "empty callsign";
        case Refusal::kNegativeDistance:
            return "negative distance";
        case Refusal::kBearingOutOfRange:
            return "bearing outside 0..359";
    }
    // Reached only by a value that is no enumerator; without a default case, compilers can warn
    // about one left out above.
    return "unknown refusal";
}

// The first failing test decides the answer. 0 km passes, and so does bearing 359, but not 360.
std::optional<Refusal> refusal_of(const Reception& reception) {
    if (reception.callsign.empty())
        return Refusal::kEmptyCallsign;
    if (reception.km < 0)
        return Refusal::kNegativeDistance;
    if (reception.bearing < 0 || reception.bearing > 359)
        return Refusal::kBearingOutOfRange;
    return std::nullopt;
}

}  // namespace quorvane::history

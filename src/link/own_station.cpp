/*
 * Checks the station's own callsign, locator and frequency options. The refusal functions return
 * the first failing check's constant text, or an empty view to go on, and own_station_refusal
 * chains them. A doubt is milder: the frequency reads as a number but lies in no band, so the user
 * decides through the prompt.
 */
#include "link/own_station.h"

#include <cmath>

#include "common/amateur_bands.h"
#include "common/text.h"
#include "dx/locator.h"
#include "dx/spot_sender.h"

namespace quorvane::link {
namespace {

constexpr std::size_t kShortestCallsign = 3;
// Longer than any callsign with a portable suffix; the datagram carries it as it is.
constexpr std::size_t kLongestCallsign = 20;

// "|" separates the datagram's fields; blanks, control characters and bytes above 127 belong
// in no callsign. Portable forms such as DL1ABC/P stay allowed.
bool fits_the_datagram(std::string_view callsign) {
    // The size counts bytes, so a callsign of exactly 20 still passes.
    if (callsign.size() > kLongestCallsign)
        return false;
    for (const char c : callsign) {
        // Unsigned, so that byte 0xE4 compares as 228 whatever sign the platform gives char.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '|' || byte <= ' ' || byte >= 0x7f)
            return false;
    }
    return true;
}

}  // namespace

std::string_view own_callsign_and_locator_refusal(const Options& options) {
    if (options.callsign.size() < kShortestCallsign)
        return kInvalidCallsignText;
    if (!fits_the_datagram(options.callsign))
        return kCallsignCharactersText;
    if (!dx::is_valid_locator(options.locator))
        return kInvalidLocatorText;
    return {};
}

std::string_view own_frequency_refusal(const Options& options) {
    if (!is_number_text(options.qrg))
        return kInvalidFrequencyText;
    const double mhz = read_leading_number_with_exponent(options.qrg);
    // Both tests are needed: infinity is above 0, and NaN fails every comparison, so `mhz <= 0`
    // alone would let either through.
    if (!std::isfinite(mhz) || mhz <= 0)
        return kInvalidFrequencyText;
    return {};
}

// Does not check that the text is a number; own_frequency_refusal does that.
std::string own_frequency_doubt(const Options& options) {
    if (amateur_band_of(read_leading_number_with_exponent(options.qrg)) != nullptr)
        return {};
    return "The frequency " + std::string(trim_blanks(options.qrg)) +
           " MHz is in no amateur band (from 1.8 MHz to 250 GHz): the spots would carry it as " +
           dx::qrg_text(options.qrg) + " kHz.";
}

bool own_frequency_accepted(const Options& options, log::Trace& trace, Prompt& prompt) {
    const std::string doubt = own_frequency_doubt(options);
    if (doubt.empty())
        return true;
    // Traced before the question, so the doubt is on record even when the user declines.
    trace.write_trace("** " + doubt + " **");
    return prompt.go_on_despite(doubt, kOutsideBandsQuestion);
}

std::string_view own_station_refusal(const Options& options) {
    if (const std::string_view refusal = own_callsign_and_locator_refusal(options);
        !refusal.empty())
        return refusal;
    return own_frequency_refusal(options);
}

}  // namespace quorvane::link

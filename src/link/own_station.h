// The start button's checks of the own station, which every spot carries; a replay makes them
// too.
#pragma once

#include <string>
#include <string_view>

#include "common/options.h"
#include "common/prompt.h"
#include "log/trace.h"

namespace quorvane::link {

inline constexpr std::string_view kInvalidCallsignText = "You must enter a valid callsign";
inline constexpr std::string_view kCallsignCharactersText =
    "You must enter a valid callsign, at most 20 characters, without blanks or | (DL1ABC, "
    "N0CALL-10, DL1ABC/P...)";
inline constexpr std::string_view kInvalidLocatorText =
    "You must enter a valid locator/grid square, 6 characters long (JM19HN, EM23LA...)";
inline constexpr std::string_view kInvalidFrequencyText =
    "You must enter a valid frequency in MHz, a number above 0 (144.800, 144.390...)";

// The refusal for the own callsign and locator, or empty when they do.
std::string_view own_callsign_and_locator_refusal(const Options& options);

// The refusal for the receive frequency, or empty when it reads as a number above 0.
std::string_view own_frequency_refusal(const Options& options);

inline constexpr std::string_view kOutsideBandsQuestion = "Start monitoring on this frequency?";

// Why a receive frequency that reads looks like a typing slip (kHz typed for MHz, say): it lies
// in no amateur band. Empty when it lies in one. The value is never changed.
std::string own_frequency_doubt(const Options& options);

// True when the frequency lies in an amateur band, or the user, asked through `prompt`, goes on
// with it all the same; a doubt is traced whatever the answer.
bool own_frequency_accepted(const Options& options, log::Trace& trace, Prompt& prompt);

// The start button's refusal (callsign, locator, then frequency), or empty when it goes on.
std::string_view own_station_refusal(const Options& options);

}  // namespace quorvane::link

/*
 * Picks login lines apart by fixed positions and by words. login_callsign does not look for "USER
 * " itself, so is_login_line has to be asked first; the callsign it yields then tells
 * login_passcode_matches where to start searching. Checking and masking both find the passcode
 * through passcode_word_start, so a change to its rule affects what is accepted as well as what is
 * hidden.
 */
#include "link/login_line.h"

#include "common/callsign.h"
#include "common/text.h"
#include "common/whole_number.h"

namespace quorvane::link {
namespace {

constexpr std::size_t kCallsignStart = 5;       // position 6, counted from 1
constexpr std::size_t kBlankSearchLength = 25;  // positions 6 to 30

bool ends_word(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// Start of the word that follows the word "pass" at or after `from`, or npos.
std::size_t passcode_word_start(std::string_view text, std::size_t from) {
    std::size_t i = from;
    while (i < text.size()) {
        while (i < text.size() && ends_word(text[i]))
            ++i;
        std::size_t end = i;
        while (end < text.size() && !ends_word(text[end]))
            ++end;
        // The whole word is compared, so "password" or "bypass" does not count.
        const bool is_pass = equals_ignore_case(text.substr(i, end - i), "pass");
        i = end;
        if (!is_pass)
            continue;
        // Only blanks are skipped, not line ends: a "pass" at the end of a line does not take the
        // first word of the next line as its passcode.
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i < text.size() && !ends_word(text[i]))
            return i;
    }
    return std::string_view::npos;
}

std::size_t word_end(std::string_view text, std::size_t start) {
    while (start < text.size() && !ends_word(text[start]))
        ++start;
    return start;
}

}  // namespace

bool is_login_line(std::string_view line) {
    // A line shorter than five characters gives a shorter piece, which cannot match.
    return equals_ignore_case(line.substr(0, kCallsignStart), "USER ");
}

std::optional<std::string> login_callsign(std::string_view line) {
    // substr throws when its start lies beyond the end, so short lines must leave here.
    if (line.size() <= kCallsignStart)
        return std::nullopt;
    const std::string_view rest = line.substr(kCallsignStart);
    // In "user N0CALL pass 13023" the rest starts at "N0CALL" and the blank is at 6, which gives
    // "N0CALL". A second blank right after "user " gives an empty callsign.
    const std::size_t blank = rest.substr(0, kBlankSearchLength).find(' ');
    if (blank == std::string_view::npos)
        return std::nullopt;
    return std::string(rest.substr(0, blank));
}

bool login_passcode_matches(std::string_view line, std::string_view callsign) {
    if (!is_valid_callsign(to_upper_ascii(callsign)))
        return false;
    // Only the callsign's length sets the starting point, so it must be the one taken from this
    // line. For "user N0CALL pass 13023" the search starts at 5 + 6 = 11 and finds the passcode at
    // 17.
    const std::size_t start = passcode_word_start(line, kCallsignStart + callsign.size());
    if (start == std::string_view::npos)
        return false;
    const std::string_view word = line.substr(start, word_end(line, start) - start);
    const std::optional<int> passcode = parse_whole_number<int>(word);
    return passcode && *passcode == aprs_passcode(callsign);
}

std::string mask_passcode(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    // Everything before copied is already in out. Each round adds the text up to the passcode and
    // the mask, then moves copied past the hidden word, so "pass 13023 vers" becomes "pass *****
    // vers".
    for (std::size_t start = passcode_word_start(text, 0); start != std::string_view::npos;
         start = passcode_word_start(text, copied)) {
        out.append(text.substr(copied, start - copied));
        out.append(kPasscodeMask);
        copied = word_end(text, start);
    }
    out.append(text.substr(copied));
    return out;
}

std::string mask_login_passcodes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t lf = text.find('\n', start);
        // The line keeps its line feed, so the pieces join up again without any being added or
        // lost.
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        const std::string_view line = text.substr(start, end - start);
        out += is_login_line(line) ? mask_passcode(line) : std::string(line);
        // Text that ends in a line feed gets one last round with an empty line, which adds nothing
        // and stops here.
        if (lf == std::string_view::npos)
            break;
        start = end;
    }
    return out;
}

}  // namespace quorvane::link

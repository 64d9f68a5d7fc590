/*
 * Generates the mix of lines and keeps the list of callsigns whose spots the soak expects.
 * dx_line() adds to that list while it builds a packet, so a callsign is predicted before its
 * bytes are sent. next_line() and marker_line() advance the same count_, which spaces the DX
 * packets and is written into each of them. Line kinds, contents, batch sizes and cut styles draw
 * from one generator, so a run repeats only with the same seed, the same capture and the same
 * order of calls.
 */
#include "soak_traffic.h"

#include <fstream>
#include <iterator>

namespace quorvane::soak {
namespace {

constexpr std::size_t kLongestLine = 16 * 1024;

// Used when the shared captures are absent.
const char* const kBuiltInReal[] = {
    "SR9POD>APMI06,WIDE2-2,qAR,SR9NH:=5000.28ND02014.59E#PHG1440/WX3in1Plus2.0",
    "SP9EO>APY05D,qAR,SR9NSK::SP9GWP   :test{01",
    "OK1XYZ>APRS,WIDE1-1,qAO,N0CALL-10:=5000.28N/01414.59E-",
    "DB0ABC-10>APDW16,TCPIP*,qAC,T2DENMARK:!4812.34N/01123.45E#",
};

// Counts in base 26 over the last three letters and carries into the digit: 0 gives ZZ0AAA, 27
// gives ZZ0ABB, 17576 gives ZZ1AAA. Callsigns repeat from 175760 on.
std::string dx_callsign(std::uint64_t n) {
    std::string callsign = "ZZ";
    callsign += static_cast<char>('0' + n / (26 * 26 * 26) % 10);
    callsign += static_cast<char>('A' + n / (26 * 26) % 26);
    callsign += static_cast<char>('A' + n / 26 % 26);
    callsign += static_cast<char>('A' + n % 26);
    return callsign;
}

}  // namespace

bool is_dx_callsign(std::string_view callsign) {
    return callsign.size() == 6 && callsign.starts_with("ZZ");
}

Traffic::Traffic(unsigned seed, const std::optional<std::string>& real_file, std::uint64_t dx_every)
    : random_(seed), dx_every_(dx_every) {
    if (real_file) {
        std::ifstream in(*real_file, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            real_.push_back(line);
    }
    // Also covers a capture that is empty or cannot be opened; real_line() takes a modulo by the
    // size, so real_ must hold at least one line.
    if (real_.empty())
        real_.assign(std::begin(kBuiltInReal), std::end(kBuiltInReal));
}

std::string Traffic::next_line() {
    ++count_;
    // Returns before any random draw, so DX packets always end in CR LF. dx_every_ must not be 0.
    if (count_ % dx_every_ == 0)
        return dx_line() + "\r\n";
    std::string line;
    // Out of 1000 draws, about 40 are garbage, 40 real with NUL bytes, 1 over-long, 9 empty and
    // 910 plain real lines.
    const unsigned kind = random_() % 1000;
    if (kind < 40) {
        line = garbage_line();
    } else if (kind < 80) {
        line = with_nul_bytes(real_line());
    } else if (kind < 81) {
        line = overlong_line();
    } else if (kind < 90) {
        line = "";
    } else {
        line = real_line();
    }
    if (random_() % 5 == 0) {
        ++lf_only_;
        return line + "\n";
    }
    return line + "\r\n";
}

std::string Traffic::marker_line() {
    ++count_;
    return dx_line() + "\r\n";
}

std::uint64_t Traffic::batch_size() {
    return 1 + random_() % 300;
}

CutStyle Traffic::cut_style() {
    return random_() % 2 ? CutStyle::kBurst : CutStyle::kCutPieces;
}

// A new station heard directly, far away: spotted at once, once.
std::string Traffic::dx_line() {
    // The size before the push is the new number, so callsigns follow on without gaps, whether
    // next_line() or marker_line() asked.
    predicted_.push_back(dx_callsign(predicted_.size()));
    return predicted_.back() + ">APRS,WIDE1-1:!4903.50N/07201.75W-soak " + std::to_string(count_);
}

std::string Traffic::real_line() {
    ++real_sent_;
    const std::string& line = real_[next_real_];
    next_real_ = (next_real_ + 1) % real_.size();
    return line;
}

// Any bytes but LF; never the start of a login line or of a DX packet's callsign.
std::string Traffic::garbage_line() {
    ++garbage_;
    std::string line(1 + random_() % 300, '\0');
    for (char& c : line) {
        do {
            c = static_cast<char>(random_() % 256);
        } while (c == '\n');
    }
    line.front() = '~';
    return line;
}

// More than the receiver keeps of one line: dropped, or handed on whole when it came in one
// chunk; either way the next line must be read as usual.
std::string Traffic::overlong_line() {
    ++overlong_;
    // The length runs from 16385 to 65536 bytes, always past the limit.
    std::string line(kLongestLine + 1 + random_() % (3 * kLongestLine), 'x');
    for (char& c : line)
        c = static_cast<char>(' ' + random_() % 95);
    line.front() = '~';
    return line;
}

std::string Traffic::with_nul_bytes(std::string line) {
    ++nul_;
    for (int i = 0, n = 1 + static_cast<int>(random_() % 3); i < n; ++i)
        line.insert(line.begin() + static_cast<std::ptrdiff_t>(random_() % (line.size() + 1)),
                    '\0');
    return line;
}

std::string Traffic::summary() const {
    // Lines with NUL bytes are counted among the real ones too, and LF-only lines overlap with the
    // other kinds, so the figures do not add up to the total.
    return std::to_string(real_sent_) + " real (" + std::to_string(nul_) + " with NUL bytes), " +
           std::to_string(predicted_.size()) + " DX, " + std::to_string(garbage_) + " garbage, " +
           std::to_string(overlong_) + " over-long, " + std::to_string(lf_only_) + " LF-only";
}

}  // namespace quorvane::soak

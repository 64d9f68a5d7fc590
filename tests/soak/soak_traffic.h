// What the soak's device sends: a seeded mix of real traffic, DX packets whose spots are
// predicted, garbage, NUL bytes and over-long lines, with mixed line ends.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::soak {

// Where every DX packet puts its sender: 4903.50N 07201.75W, thousands of km from the soak's
// own locator.
inline constexpr std::string_view kDxLocator = "FN39XB";

// How a batch of lines goes out on the connection.
enum class CutStyle {
    kBurst,      // all at once, no pause
    kCutPieces,  // in pieces cut at random places, each its own segment
};

class Traffic {
  public:
    // Real lines come from `real_file` (one packet per line); without it, from a few built in.
    // One line in `dx_every` is a DX packet.
    Traffic(unsigned seed, const std::optional<std::string>& real_file, std::uint64_t dx_every);

    // The next line, with its line end (CR LF or LF).
    std::string next_line();
    // A DX packet line by itself: its spot tells that the program has read up to here.
    std::string marker_line();
    std::uint64_t batch_size();
    CutStyle cut_style();

    // The callsigns of the DX packets sent so far, each a new station: one spot each.
    const std::vector<std::string>& predicted() const { return predicted_; }
    std::string summary() const;

  private:
    std::string dx_line();
    std::string real_line();
    std::string garbage_line();
    std::string overlong_line();
    std::string with_nul_bytes(std::string line);

    std::mt19937_64 random_;
    std::vector<std::string> real_;
    std::size_t next_real_ = 0;
    std::uint64_t dx_every_;
    std::uint64_t count_ = 0;
    std::vector<std::string> predicted_;
    std::uint64_t garbage_ = 0, nul_ = 0, overlong_ = 0, lf_only_ = 0, real_sent_ = 0;
};

// The callsigns of the DX packets: "ZZ" + digit + three letters, a prefix no real traffic uses.
bool is_dx_callsign(std::string_view callsign);

}  // namespace quorvane::soak

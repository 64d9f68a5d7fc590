// What the fuzz targets share: a private temporary folder that lives as long as the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::fuzz {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when the process ends.
const std::string& scratch_folder();

// Replaces a file's contents with `bytes`; aborts when the disk refuses, since every later
// check would then test nothing.
void write_whole_file(const std::string& path, std::string_view bytes);

// The whole file; empty when it cannot be read.
std::string read_whole_file(const std::string& path);

// Aborts with a message on standard error when `holds` is false: the fuzzer keeps the input.
void require(bool holds, const char* what);

// A small generator of the lengths a stream is cut into, steered by the fuzzer through a seed;
// SIZE_MAX as the largest means no cutting.
class Cuts {
  public:
    Cuts(std::uint16_t seed, std::size_t largest) : state_(seed | 1u), largest_(largest) {}
    std::size_t next() {
        state_ ^= state_ << 7;
        state_ ^= state_ >> 9;
        state_ ^= state_ << 8;
        return largest_ == SIZE_MAX ? SIZE_MAX : 1 + state_ % largest_;
    }

  private:
    std::uint32_t state_;
    std::size_t largest_;
};

}  // namespace quorvane::fuzz

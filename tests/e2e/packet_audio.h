// Packet lines as the 1200 baud AFSK audio a receiver would hand to Dire Wolf.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace quorvane::test {

constexpr int kAudioRate = 44100;  // samples per second, 16-bit signed mono

// Turns each line into one frame with gen_packets (one call per line: given a file, it keeps
// each newline inside the packet) and joins the frames with silence between them. The result
// is raw little-endian samples, as Dire Wolf reads them from standard input. Fails when
// gen_packets does.
Result<std::string> afsk_audio(const QString& gen_packets, const std::vector<std::string>& lines);

// The samples of a WAV file's "data" chunk, or nothing when the file has none.
std::optional<std::string> wav_samples(const std::string& wav);

}  // namespace quorvane::test

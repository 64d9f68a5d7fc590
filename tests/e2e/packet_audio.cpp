/*
 * Makes test audio by running gen_packets once per line, taking the samples out of the WAV file it
 * writes and joining them with silence. The runs of one afsk_audio call share the name frame.wav,
 * so one_frame copies the samples out before the next run starts. The first failure ends the work,
 * and no partial audio is returned.
 */
#include "e2e/packet_audio.h"

#include <QProcess>

#include <cstdint>
#include <utility>

#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

constexpr std::size_t kRiffHeaderSize = 12;  // "RIFF", size, "WAVE"
constexpr std::size_t kChunkHeaderSize = 8;  // id, size
constexpr int kBytesPerSample = 2;
constexpr int kGenPacketsTimeoutMs = 3000;

std::uint32_t little_endian_u32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Starts at the highest byte, so 10 02 00 00 (hex) gives 0x0210, or 528. The caller makes sure
    // that four bytes stand from `at` on.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The integer division gives 44 samples a millisecond: 300 ms are 44 * 300 * 2 = 26400 bytes,
// slightly less than 300 ms at 44100 Hz. The count is even, so later samples stay aligned.
std::string silence(int milliseconds) {
    return std::string(static_cast<std::size_t>(kAudioRate / 1000 * milliseconds * kBytesPerSample),
                       '\0');
}

Result<std::string> one_frame(const QString& gen_packets, const std::string& line,
                              const std::string& wav_path) {
    QProcess process;
    process.start(gen_packets,
                  {"-r", QString::number(kAudioRate), "-o", QString::fromStdString(wav_path), "-"});
    if (!process.waitForStarted(kGenPacketsTimeoutMs))
        return Failure{"gen_packets did not start"};
    process.write(line.data(), static_cast<qint64>(line.size()));  // no newline
    process.closeWriteChannel();
    if (!process.waitForFinished(kGenPacketsTimeoutMs)) {
        process.kill();
        process.waitForFinished(kGenPacketsTimeoutMs);
        return Failure{"gen_packets did not finish for " + line};
    }
    std::optional<std::string> samples = wav_samples(read_file(wav_path));
    if (process.exitCode() != 0 || !samples || samples->empty()) {
        return Failure{"gen_packets made no audio for " + line + ": " +
                       process.readAllStandardError().toStdString()};
    }
    return std::move(*samples);
}

}  // namespace

std::optional<std::string> wav_samples(const std::string& wav) {
    if (wav.size() < kRiffHeaderSize || wav.compare(0, 4, "RIFF") != 0 ||
        wav.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    std::size_t at = kRiffHeaderSize;
    // A "fmt " chunk of 16 bytes at 12 has its body at 20 and leads to the next chunk at 36. The
    // condition keeps `body` within the file, so the subtraction below cannot underflow, and a
    // "data" size beyond the end is cut.
    while (at + kChunkHeaderSize <= wav.size()) {
        const std::size_t size = little_endian_u32(wav, at + 4);
        const std::size_t body = at + kChunkHeaderSize;
        if (wav.compare(at, 4, "data") == 0)
            return wav.substr(body, std::min(size, wav.size() - body));
        at = body + size + (size % 2);  // chunks are padded to an even size
    }
    return std::nullopt;
}

Result<std::string> afsk_audio(const QString& gen_packets, const std::vector<std::string>& lines) {
    constexpr int kLeadInMs = 500;
    constexpr int kGapMs = 300;
    constexpr int kTailMs = 1000;  // lets the demodulator finish the last frame
    TempDir dir;
    std::string audio = silence(kLeadInMs);
    for (const std::string& line : lines) {
        Result<std::string> frame = one_frame(gen_packets, line, dir.file("frame.wav"));
        if (!frame.ok())
            return frame;
        audio += *frame;
        audio += silence(kGapMs);
    }
    audio += silence(kTailMs);
    return audio;
}

}  // namespace quorvane::test

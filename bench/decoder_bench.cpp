// Speed of the position decoders per call, and of the DTI dispatch over the real captured lines.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "aprs/mic_e_decoder.h"
#include "aprs/packet_parser.h"
#include "aprs/packet_position.h"
#include "aprs/position_decoder.h"
#include "dx/locator_conversion.h"

namespace {

using namespace quorvane::aprs;

// DoNotOptimize keeps the compiler from dropping a call whose result is unused; the other
// benchmarks here rely on it too.
void BM_DecodePositionUncompressed(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_position("4903.50N/07201.75W"));
}
BENCHMARK(BM_DecodePositionUncompressed);

// 13 characters, against the 18 of the uncompressed text.
void BM_DecodePositionCompressed(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_position("/5L!!<*e7>7P["));
}
BENCHMARK(BM_DecodePositionCompressed);

// The uncompressed layout with the hundredths of a minute left blank, to time that path beside the
// one with full digits.
void BM_DecodePositionRefused(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_position("4903.  N/07201.  W"));
}
BENCHMARK(BM_DecodePositionRefused);

// Mic-E splits a position between the destination address and the payload, hence two arguments.
void BM_DecodeMicE(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_mic_e("332UVT", "(#f"));
}
BENCHMARK(BM_DecodeMicE);

void BM_PositionToLocator(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(quorvane::dx::position_to_locator(49.058333, -72.029167));
}
BENCHMARK(BM_PositionToLocator);

// Destination and payload of every captured line, parsed once before timing: the header parse
// itself is measured with process_message.
std::vector<std::pair<std::string, std::string>> real_packets() {
    // If the file cannot be opened, the loop reads nothing and the empty result is handled by the
    // benchmark.
    std::ifstream in(QUORVANE_SHARED_DATA_DIR "/aprs-real.txt", std::ios::binary);
    std::vector<std::pair<std::string, std::string>> packets;
    for (std::string line; std::getline(in, line);) {
        if (const auto packet = parse_packet(line, ParseContext{})) {
            // The payload gets a string of its own, as `line` is overwritten by the next read.
            packets.emplace_back(packet->destination, std::string(packet->payload));
        }
    }
    return packets;
}

void BM_DecodePacketPositionRealLines(benchmark::State& state) {
    // The library may call this function several times to settle the iteration count; the static
    // keeps the file from being read again.
    static const auto packets = real_packets();
    if (packets.empty()) {
        state.SkipWithError("../shared/data/aprs-real.txt not found");
        return;
    }
    for (auto _ : state) {
        for (const auto& [destination, payload] : packets) {
            benchmark::DoNotOptimize(decode_packet_position(destination, payload));
        }
    }
    // One iteration goes over all packets, so the rate comes out in packets per second and not in
    // passes.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(packets.size()));
    state.counters["lines"] = static_cast<double>(packets.size());
}
BENCHMARK(BM_DecodePacketPositionRealLines)->Unit(benchmark::kMillisecond);

}  // namespace

// Frames per second from a KISS TNC's byte stream to monitor lines: deframing, AX.25 decoding and
// the line, over the captured traffic turned into KISS frames (generated traffic without it).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "kiss/ax25_builder.h"
#include "kiss/ax25_frame.h"
#include "kiss/ax25_monitor_line.h"
#include "kiss/kiss_deframer.h"

namespace {

using namespace quorvane;

// Limits the lines read, not the frames made: a line that yields no packet counts too, so there
// can be fewer frames.
constexpr std::size_t kCapturedLines = 5000;

// Empty if the file cannot be opened or no line converts; traffic() then turns to the generated
// frames.
std::vector<std::string> captured_frames() {
    std::vector<std::string> frames;
    std::ifstream in(QUORVANE_SHARED_DATA_DIR "/aprs-real.txt", std::ios::binary);
    std::string line;
    for (std::size_t n = 0; n < kCapturedLines && std::getline(in, line); ++n) {
        if (const auto packet = test::rf_packet_of(line))
            frames.push_back(test::ax25_ui_frame(packet->header, packet->info));
    }
    return frames;
}

// Without the capture: positions, weather and status reports of a few hundred stations.
std::vector<std::string> generated_frames() {
    const char* const paths[] = {"", ",WIDE1-1,WIDE2-1", ",SR9KFZ*,WIDE2-1", ",DB0ABC-10*,WIDE2*"};
    const char* const infos[] = {"!4903.50N/07201.75W-PHG2360 Test station",
                                 "=4932.18NR01919.18E& DigiW1 + WX", "@241207z5040.82N/01629.14E_",
                                 ">Listening on 144.800\r"};
    std::vector<std::string> frames;
    // Everything follows from n, so each run gets the same traffic. For n = 27 the source is
    // SP7ABB-11, the path is paths[3] and the text is infos[6 % 4], which is infos[2]. Path and
    // text go through all 16 pairs every 16 frames.
    for (int n = 0; n < 4000; ++n) {
        const std::string source = "SP" + std::to_string(n % 10) + "AB" +
                                   static_cast<char>('A' + n % 26) + "-" + std::to_string(n % 16);
        frames.push_back(test::ax25_ui_frame(source + ">APRS" + paths[n % 4], infos[n / 4 % 4]));
    }
    return frames;
}

// The same bytes in two shapes: `reads` for one push per frame, `stream` for cutting at places
// that ignore the frame borders.
struct Traffic {
    std::vector<std::string> reads;  // one KISS frame each, as Dire Wolf sends them
    std::string stream;              // all of them back to back
    std::size_t frames = 0;
    bool captured = false;
};

// Built on the first call and shared by the benchmarks after that, so their figures rest on the
// same frames.
const Traffic& traffic() {
    static const Traffic t = [] {
        Traffic result;
        std::vector<std::string> frames = captured_frames();
        // Has to be noted before the fallback fills `frames`; the label printed by describe()
        // depends on it.
        result.captured = !frames.empty();
        if (!result.captured)
            frames = generated_frames();
        for (const std::string& frame : frames) {
            result.reads.push_back(test::kiss_frame(frame));
            result.stream += result.reads.back();
        }
        result.frames = frames.size();
        return result;
    }();
    return t;
}

// Every benchmark passes over the traffic once per iteration. Bytes are counted as KISS stream
// bytes even where only the AX.25 stage is timed, so the byte rates can be compared.
void describe(benchmark::State& state, std::size_t frames_per_pass) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(frames_per_pass));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(traffic().stream.size()));
    state.counters["frames"] = static_cast<double>(frames_per_pass);
    state.SetLabel(traffic().captured ? "aprs-real.txt" : "generated (aprs-real.txt not found)");
}

// The whole road: bytes in reads of `range(0)` bytes (0: one read per frame), each frame's line.
void BM_KissStreamToLines(benchmark::State& state) {
    const Traffic& t = traffic();
    const auto chunk = static_cast<std::size_t>(state.range(0));
    // Used again for each frame, so its storage can be kept from one line to the next.
    std::string line;
    std::size_t lines = 0;
    // One deframer serves all iterations. The stream holds whole frames only, so each pass ends at
    // a frame's end and leaves no half frame for the next.
    kiss::KissDeframer deframer(
        [&](const kiss::KissFrame& frame) {
            if (kiss::decode_monitor_line(frame.ax25, line).status == kiss::Ax25Status::kDecoded)
                ++lines;
            benchmark::DoNotOptimize(line.data());
        },
        [](kiss::KissDrop) {});
    for (auto _ : state) {
        if (chunk == 0) {
            for (const std::string& read : t.reads)
                deframer.push(read);
        } else {
            // Pieces of a view are cut without copying. The last may be shorter: 150 bytes in
            // chunks of 64 go in as 64, 64 and 22.
            const std::string_view stream = t.stream;
            for (std::size_t at = 0; at < stream.size(); at += chunk)
                deframer.push(stream.substr(at, chunk));
        }
    }
    // Checked after the timed loop: each frame must have given a decoded line in each pass,
    // however the reads cut it. Otherwise the speed would be that of work left undone.
    if (lines != t.frames * state.iterations())
        state.SkipWithError("a frame was lost");
    describe(state, t.frames);
}
BENCHMARK(BM_KissStreamToLines)->ArgName("read")->Arg(0)->Arg(64)->Arg(1460)->Arg(65536);

// Deframing alone.
void BM_KissDeframe(benchmark::State& state) {
    const Traffic& t = traffic();
    std::size_t bytes = 0;
    // The callback only adds up sizes, so next to nothing but the deframing is timed; the sum is
    // used below so that it is not optimized away.
    kiss::KissDeframer deframer([&](const kiss::KissFrame& frame) { bytes += frame.ax25.size(); },
                                [](kiss::KissDrop) {});
    for (auto _ : state)
        deframer.push(t.stream);
    benchmark::DoNotOptimize(bytes);
    describe(state, t.frames);
}
BENCHMARK(BM_KissDeframe);

// AX.25 decoding and the line alone, over frames already deframed.
void BM_Ax25ToLine(benchmark::State& state) {
    const Traffic& t = traffic();
    std::vector<std::string> frames;
    // Copied into strings, since the frames are needed after the callback has returned.
    kiss::KissDeframer deframer([&](const kiss::KissFrame& f) { frames.emplace_back(f.ax25); },
                                [](kiss::KissDrop) {});
    deframer.push(t.stream);
    std::string line;
    for (auto _ : state) {
        for (const std::string& frame : frames) {
            kiss::decode_monitor_line(frame, line);
            benchmark::DoNotOptimize(line.data());
        }
    }
    // Counts the frames that came out of the deframer, as those are what the loop decodes.
    describe(state, frames.size());
}
BENCHMARK(BM_Ax25ToLine);

}  // namespace

// A KISS TNC on a serial device: a pseudo-terminal pair stands in for the TNC, the test writing
// its bytes to the master while the link reads the slave through the real serial endpoint.
#include <gtest/gtest.h>

#include "kiss/kiss_deframer.h"
#include "link/kiss_station.h"
#include "link/pty_tnc.h"

namespace quorvane::link {
namespace {

using namespace test;
using quorvane::test::PtyTnc;

// A device that goes away is noticed by the system in its own time: a loaded machine may take
// seconds.
constexpr int kSlowMs = 20000;

struct SerialTnc : ::testing::Test, KissStation {
    PtyTnc tnc{dir.file("tnc")};
    std::unique_ptr<Monitor> monitor;
    int gave_up = 0;

    void SetUp() override {
        ASSERT_TRUE(ready());
        options.kiss_serial = true;
        options.kiss_device = tnc.path();
        options.kiss_baud = "9600";
        monitor = make_monitor(nullptr, nullptr);  // the real serial endpoint
        QObject::connect(monitor.get(), &Monitor::gave_up, [this] { ++gave_up; });
    }

    int reads() const {
        return static_cast<int>(traced.starting_with("** Winsock DataArrival").size());
    }

    // Writes the bytes one at a time, each read by the link before the next is written.
    void write_byte_by_byte(std::string_view bytes) {
        for (char byte : bytes) {
            const int before = reads();
            ASSERT_TRUE(tnc.write(std::string_view(&byte, 1)));
            ASSERT_TRUE(wait_for([&] { return reads() > before; }));
        }
    }
    bool connected(int times) {
        return wait_for([&] { return raw_count("Connected to the KISS TNC.") == times; }, kSlowMs);
    }
};

TEST_F(SerialTnc, FramesComeThroughWhateverTheCutAndTheNoiseAroundThem) {
    ASSERT_TRUE(tnc.plug_in());
    monitor->toggle_monitoring();
    ASSERT_TRUE(connected(1)) << raw.text();
    EXPECT_EQ(raw_lines().front(), "Opening the KISS TNC " + tnc.path() + " at 9600 baud");

    // One frame a byte at a time, with FEND and FESC escaped in its information field.
    const std::string escaped_info = kParisInfo + kiss::kFend + "x" + kiss::kFesc;
    write_byte_by_byte(frame(kParisHeader, escaped_info));
    ASSERT_TRUE(wait_for([&] { return received().size() == 1; }));
    EXPECT_EQ(received()[0], kParisHeader + ":" + escaped_info);
    EXPECT_EQ(sink.datagrams, Lines{kParisSpot});

    // Garbage, then two frames back to back in one write, then garbage between two more.
    const std::string burst = "\x01\x02 noise" + frame(kNearHeader, kNearInfo) +
                              frame("DL2WID>APRS,WIDE1*,WIDE2-1", "!5231.00N/01324.00E-Berlin") +
                              std::string(300, '\xAA') +
                              frame("DL1FAR>APRS,DB0NER*,WIDE2-1", "!5333.00N/00959.00E-Hamburg");
    ASSERT_TRUE(tnc.write(burst));
    ASSERT_TRUE(wait_for([&] { return received().size() == 4; })) << raw.text();
    EXPECT_EQ(received(), (Lines{kParisHeader + ":" + escaped_info, kNearLine,
                                 "DL2WID>APRS,WIDE1*,WIDE2-1:!5231.00N/01324.00E-Berlin",
                                 "DL1FAR>APRS,DB0NER*,WIDE2-1:!5333.00N/00959.00E-Hamburg"}));
    // The noise after a frame's FEND is read as a frame, and refused: both runs of it.
    EXPECT_EQ(traced.count("    > KISS frame skipped: not a data frame"), 2);
    EXPECT_EQ(sink.datagrams, Lines{kParisSpot});
    EXPECT_TRUE(prompt.shown.empty());

    monitor->toggle_monitoring();
    EXPECT_EQ(raw_lines().back(), "Disconnected from the KISS TNC.");
}

TEST_F(SerialTnc, TncUnpluggedAndPluggedBackIsReopenedByTheRetry) {
    ASSERT_TRUE(tnc.plug_in());
    monitor->toggle_monitoring();
    ASSERT_TRUE(connected(1)) << raw.text();
    // Half a frame, then the TNC goes: the half is not glued to what comes after.
    const std::string paris = frame(kParisHeader, kParisInfo);
    ASSERT_TRUE(tnc.write(paris.substr(0, 20)));
    ASSERT_TRUE(wait_for([&] { return reads() > 0; }));

    tnc.unplug();
    ASSERT_TRUE(wait_for(
        [&] {
            return raw_has("** Communications error 8015: Serial device input/output error") ||
                   raw_has("** Communications error 8012: Serial device removed");
        },
        kSlowMs))
        << raw.text();
    // While it is away, each retry a minute later finds no device and waits again.
    for (int retry = 1; retry <= 2; ++retry) {
        EXPECT_EQ(monitor->state(), LinkState::kWaitingToRetry);
        timers.advance(timing.retry_ms);
        ASSERT_TRUE(wait_for(
            [&] {
                return raw_count("** Communications error 8002: Serial device not found") == retry;
            },
            kSlowMs))
            << raw.text();
    }
    EXPECT_TRUE(traced.contains("** Winsock error 8002 - Serial device not found **"));
    EXPECT_EQ(monitor->state(), LinkState::kWaitingToRetry);

    ASSERT_TRUE(tnc.plug_in());
    timers.advance(timing.retry_ms);
    ASSERT_TRUE(connected(2)) << raw.text();
    ASSERT_TRUE(tnc.write(paris.substr(20) + paris));
    ASSERT_TRUE(wait_for([&] { return !sink.datagrams.empty(); }, kSlowMs)) << raw.text();
    EXPECT_EQ(received(), Lines{kParisLine});
    EXPECT_EQ(sink.datagrams, Lines{kParisSpot});
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(gave_up, 0);
}

TEST_F(SerialTnc, DeviceMissingAtStartIsWaitedForWithoutAMessage) {
    monitor->toggle_monitoring();
    EXPECT_TRUE(monitor->monitoring());
    ASSERT_TRUE(wait_for(
        [&] { return raw_count("** Communications error 8002: Serial device not found") == 1; }));
    ASSERT_TRUE(tnc.plug_in());
    timers.advance(timing.retry_ms - 1);
    EXPECT_EQ(monitor->state(), LinkState::kWaitingToRetry);
    timers.advance(1);
    ASSERT_TRUE(connected(1)) << raw.text();
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(SerialTnc, APathThatIsNoSerialDeviceIsToldAndEndsMonitoring) {
    const std::string not_a_device = dir.file("notes.txt");
    ASSERT_TRUE(quorvane::test::write_file(not_a_device, "no tty\n"));
    options.kiss_device = not_a_device;
    monitor->toggle_monitoring();
    ASSERT_TRUE(wait_for([&] { return !prompt.shown.empty(); })) << raw.text();
    EXPECT_EQ(prompt.shown[0].text,
              "Winsock Error 8018 - Serial device refuses the speed or line settings");
    EXPECT_FALSE(monitor->monitoring());
    EXPECT_EQ(gave_up, 1);
}

}  // namespace
}  // namespace quorvane::link

#include "aprs/message_processor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/datetime.h"
#include "common/options.h"
#include "dx/datagram_sink.h"
#include "dx/dx_tracker.h"
#include "dx/spot_sender.h"
#include "log/pane.h"
#include "log/trace.h"
#include "settings/settings.h"
#include "support/app_version.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace quorvane::aprs {
namespace {

using Lines = std::vector<std::string>;

using test::RecordingSink;

// config.ini as the program leaves it after some nights: options, and stations learned before.
const std::string kConfig =
    "[OPTIONS]\r\nServer=0\r\nIpAddress=127.0.0.1\r\nIpPort=1448\r\nConnString=\r\n"
    "MonitorOnStarup=0\r\nTrace=0\r\nMyStationId=MYCALL\r\nMyLocator=IN80DK\r\nMyQRG=144.800\r\n"
    "[STATIONS]\r\n"
    "DIGI1-3=IN52PE\r\n"
    "QMARK=?ABCDE\r\n"
    // Hand-edited, or left by older versions from junk positions: no locators.
    "PIPE=AB|DEF\r\n"
    "EMPTY=\r\n"
    "SHORT=JO62\r\n"
    "OFFGRID=JT00AM\r\n"
    "BELOWA=J@05AA\r\n"
    "HIGHBYTE=J\xe9"
    "05AA\r\n"
    "DIGI_1=IN52PE\r\n"  // a hand-edited key that is no callsign
    "HALFDOWN=IN48MS\r\n"
    "HALFUP=HM95VA\r\n"
    "BELOW=IN51TD\r\n"
    "ABOVE=IN63MC\r\n";

const LocalDateTime kStart{2026, 12, 15, 10, 0, 59, 0};

// The whole station below the link: real config.ini in a temporary folder, real tracker and
// spot sender, a clock set by hand, and every trace line captured.
class ProcessMessage : public testing::Test {
  protected:
    ProcessMessage() {
        options.callsign = "MYCALL";
        options.locator = "IN80DK";
        options.qrg = "144.800";
        test::write_file(dir.file("config.ini"), kConfig);
        trace_lines = trace.observe_lines([this](std::string_view stamped) {
            const std::string stamp = trace_stamp(clock.now());
            EXPECT_EQ(stamped.substr(0, stamp.size()), stamp);
            traced.emplace_back(stamped.substr(stamp.size()));
        });
    }

    // The verdicts that one line gives: the trace lines of the parse, the position and the
    // heard station. The tracker's and the spot sender's own lines stay in `traced`.
    Lines process(std::string_view line) {
        traced.clear();
        processor.process_message(line);
        Lines verdicts;
        for (const std::string& text : traced) {
            if (text.starts_with("    > ") || text.starts_with("      > "))
                verdicts.push_back(text);
        }
        return verdicts;
    }

    std::string config() const { return test::read_file(dir.file("config.ini")); }

    test::TempDir dir;
    Options options;
    ManualClock clock{kStart};
    log::Trace trace{clock, options, dir.path()};
    Subscription trace_lines;
    settings::Settings settings{dir.path()};
    log::Pane dx_pane;
    log::Pane spots_pane;
    RecordingSink sink;
    dx::SpotSender spots{options, clock, trace, spots_pane, &sink};
    dx::DxTracker tracker{options, clock, trace, dx_pane, spots};
    MessageProcessor processor{options, trace, settings, tracker, spots};
    Lines traced;
};

TEST_F(ProcessMessage, WorkedExampleDigipeatedPacketGoesToTheDigipeater) {
    const Lines lines = process("N0CALL>APRS,DIGI1-3*,WIDE2-1:!4903.50N/07201.75W-Test");

    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "    > From:N0CALL Rpt=DIGI1-3 DTI=!");
    EXPECT_EQ(lines[1], "      > Loc=FN39XB");
    EXPECT_EQ(lines[2], "      > RcvdStation=DIGI1-3 LocRcvdStation=IN52PE Km=460");
    // The sender's position is learned, the digipeater is the DX and is spotted at once.
    EXPECT_NE(config().find("N0CALL=FN39XB\r\n"), std::string::npos);
    EXPECT_EQ(tracker.find_station("DIGI1-3"), 0);
    EXPECT_EQ(tracker.best_dx_km(), 460);
    EXPECT_EQ(sink.datagrams,
              Lines{"APRS|MYCALL|IN80DK|144800|DIGI1-3|IN52PE|" + quorvane::test::app_version()});
}

TEST_F(ProcessMessage, TraceFileGetsTheSameLinesWhenTracingIsOn) {
    options.trace = true;
    process("N0CALL>APRS,WIDE1*:>status");
    const std::string stamp = trace_stamp(clock.now());
    EXPECT_EQ(test::read_file(trace.path()),
              stamp + "    > From:N0CALL Rpt=WIDE1 DTI=>\r\n" + stamp + "      > Loc=?\r\n");
}

TEST_F(ProcessMessage, LinesThatAreNoPacketsSayOnlyThat) {
    for (const char* line : {"", "N0CALL>APRS", "# logresp MYCALL verified, server T2TEST",
                             "#N0CALL>APRS:>x", "N0CALL APRS:no arrow"}) {
        EXPECT_EQ(process(line), Lines{"    > Not an APRS message"}) << line;
    }
    EXPECT_EQ(processor.packet_count(), 0u);
}

TEST_F(ProcessMessage, ParserVerdictsAreTracedInOrder) {
    struct Case {
        const char* line;
        Lines expected;
    };
    const std::vector<Case> cases{
        {"ABC:DEF>GHI",
         {"    > Format unkown. Could not get message origin",
          "    > Format unkown. Could not get message destination", "    > From:? Rpt= DTI=D",
          "      > DTI not supported yet", "      > Loc=?",
          "      > RcvdStation=? LocRcvdStation=?"}},
        {"N0CALL>APRS*:>status",
         {"    > Format unkown. Could not get message origin", "    > From:N0CALL Rpt=? DTI=>",
          "      > Loc=?"}},
        {"N0CALL>APRS:t#005,199,000,255,073,123,01101001",
         {"    > From:N0CALL Rpt= DTI=t", "      > DTI not supported yet", "      > Loc=?",
          "      > RcvdStation=N0CALL LocRcvdStation=?"}},
        {"N0CALL>APRS,WIDE2-2:",
         {"    > From:N0CALL Rpt= DTI=", "      > DTI not supported yet", "      > Loc=?",
          "      > RcvdStation=N0CALL LocRcvdStation=?"}},
        // Objects, messages and the like carry no position of the sender and no trace of their own.
        {"N0CALL>APRS::MYCALL   :hello{1",
         {"    > From:N0CALL Rpt= DTI=:", "      > Loc=?",
          "      > RcvdStation=N0CALL LocRcvdStation=?"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(process(c.line), c.expected) << c.line;
}

TEST_F(ProcessMessage, LearnedPositionPlacesLaterPacketsOfTheSenderAndItsDigipeats) {
    EXPECT_EQ(process("N0CALL-9>APRS:!4903.50N/07201.75W-"),
              (Lines{"    > From:N0CALL-9 Rpt= DTI=!", "      > Loc=FN39XB",
                     "      > RcvdStation=N0CALL-9 LocRcvdStation=FN39XB Km=5293"}));
    EXPECT_NE(config().find("N0CALL-9=FN39XB\r\n"), std::string::npos);

    // A status report carries no position: the stored one is used.
    Lines lines = process("N0CALL-9>APRS,WIDE2-2:>on the air");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "      > Loc=?");
    EXPECT_EQ(lines[2], "      > RcvdStation=N0CALL-9 LocRcvdStation=FN39XB Km=5293");

    // Another station digipeated by the learned one.
    lines = process("K1ABC>APRS,N0CALL-9*,WIDE2-1:>via a learned digi");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "    > From:K1ABC Rpt=N0CALL-9 DTI=>");
    EXPECT_EQ(lines[2], "      > RcvdStation=N0CALL-9 LocRcvdStation=FN39XB Km=5293");

    // A station never learned, and a stored value beginning with "?".
    EXPECT_EQ(process("K1ABC>APRS:>unknown").back(), "      > RcvdStation=K1ABC LocRcvdStation=?");
    EXPECT_EQ(process("QMARK>APRS:>unknown").back(), "      > RcvdStation=QMARK LocRcvdStation=?");
}

TEST_F(ProcessMessage, PositionWithTimestampAndMicEWithoutPathAreLearned) {
    EXPECT_EQ(process("N0CALL>APRS:@092345z4903.50N/07201.75W-")[1], "      > Loc=FN39XB");
    // Mic-E carries its latitude in the destination: a path-less packet must keep it.
    EXPECT_EQ(process("SQ9RHZ-9>UP1Y62:`/>+l \x1c>/` SR9DX  Michal_(")[1], "      > Loc=JO90SH");
    EXPECT_NE(config().find("SQ9RHZ-9=JO90SH\r\n"), std::string::npos);
    // A Mic-E report from the north pole gives no locator to learn, as other formats do.
    EXPECT_EQ(process("K9POLE>900P00:`(#f\x1c\x1c>/]")[1], "      > Loc=?");
    EXPECT_EQ(config().find("K9POLE="), std::string::npos);
}

TEST_F(ProcessMessage, NoStationHeardForAliasesAndInternet) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {"N0CALL>APRS,DIGI1,WIDE1*,WIDE2-1:!4903.50N/07201.75W-",
         "    > From:N0CALL Rpt=WIDE1 DTI=!"},
        {"N0CALL>APRS,DIGI1-3*,qAR,IGATE:!4903.50N/07201.75W-", "    > From:N0CALL Rpt=INET DTI=!"},
        {"N0CALL>APRS,TCPIP*,qAC,T2TEST:!4903.50N/07201.75W-", "    > From:N0CALL Rpt=INET DTI=!"},
    };
    for (const auto& [line, verdict] : cases) {
        // The position is still learned, but the trace ends after it.
        EXPECT_EQ(process(line), (Lines{verdict, "      > Loc=FN39XB"})) << line;
    }
    EXPECT_NE(config().find("N0CALL=FN39XB\r\n"), std::string::npos);
    EXPECT_EQ(tracker.entry_count(), 0);
    EXPECT_EQ(tracker.best_dx_km(), 0);
}

TEST_F(ProcessMessage, ServerModeFollowsTheOwnDeviceAndTrustsOtherGateways) {
    options.server = true;
    options.callsign = "mycall";  // as typed
    processor.set_device_callsign("IGATE-1");
    struct Case {
        const char* line;
        const char* rcvd;
    };
    const std::vector<Case> cases{
        {"N0CALL>APRS,DIGI1-3*,WIDE2-1,qAR,MYCALL:>x",
         "      > RcvdStation=DIGI1-3 LocRcvdStation=IN52PE Km=460"},
        {"N0CALL>APRS,DIGI1-3*,WIDE2-1,qAO,MYCALL-10:>x",
         "      > RcvdStation=DIGI1-3 LocRcvdStation=IN52PE Km=460"},
        {"N0CALL>APRS,DIGI1-3*,WIDE2-1,qAO,IGATE-5:>x",
         "      > RcvdStation=DIGI1-3 LocRcvdStation=IN52PE Km=460"},
        // Another gateway's q-construct: the sender counts as heard, whatever the path says.
        {"DIGI1-3>APRS,N0CALL*,qAR,OTHER:>x",
         "      > RcvdStation=DIGI1-3 LocRcvdStation=IN52PE Km=460"},
        {"N0CALL>APRS,DIGI1-3*,WIDE2*,qAO,MYCALL-10:>x", nullptr},
        {"N0CALL>APRS,TCPIP*,qAC,T2TEST:>x", nullptr},
    };
    for (const Case& c : cases) {
        const Lines lines = process(c.line);
        ASSERT_GE(lines.size(), 2u) << c.line;
        if (c.rcvd == nullptr) {
            EXPECT_EQ(lines.size(), 2u) << c.line;
        } else {
            ASSERT_GE(lines.size(), 3u) << c.line;
            EXPECT_EQ(lines[2], c.rcvd) << c.line;
        }
    }
}

// A stored value that is no locator counts as none: the station is unknown, as if never learned,
// and the line in config.ini stays as it is.
TEST_F(ProcessMessage, StoredValuesThatAreNoLocatorsAreNotUsed) {
    for (const char* station : {"PIPE", "EMPTY", "SHORT", "OFFGRID", "BELOWA", "HIGHBYTE"}) {
        EXPECT_EQ(process(std::string(station) + ">APRS:>heard").back(),
                  "      > RcvdStation=" + std::string(station) + " LocRcvdStation=?");
        EXPECT_EQ(process("K1ABC>APRS," + std::string(station) + "*:>via").back(),
                  "      > RcvdStation=" + std::string(station) + " LocRcvdStation=?");
    }
    EXPECT_TRUE(sink.datagrams.empty());
    EXPECT_EQ(tracker.best_dx_km(), 0.0);
    EXPECT_NE(config().find("PIPE=AB|DEF\r\n"), std::string::npos);
}

TEST_F(ProcessMessage, ControlBytesOfThePacketReachTheTraceEscaped) {
    EXPECT_EQ(
        process(std::string("N0\x1b[2JCALL>APRS,D\rI*:\x1cx", 23)),
        (Lines{"    > From:N0\\x1B[2JCALL Rpt=D\\x0DI DTI=\\x1C", "      > DTI not supported yet",
               "      > Loc=?", "      > RcvdStation=D\\x0DI LocRcvdStation=?"}));
}

TEST_F(ProcessMessage, ReceivedStationMustBeACallsign) {
    // Not learned: no key is made of it.
    EXPECT_EQ(process("TOOLONGCALL>APRS:!4903.50N/07201.75W-"),
              (Lines{"    > From:TOOLONGCALL Rpt= DTI=!", "      > Loc=FN39XB",
                     "      > RcvdStation=TOOLONGCALL LocRcvdStation=?"}));
    EXPECT_EQ(config().find("TOOLONGCALL"), std::string::npos);
    // Known in [STATIONS], but its text would go into the datagram: not looked up.
    EXPECT_EQ(process("N0CALL>APRS,DIGI_1*:>x").back(),
              "      > RcvdStation=DIGI_1 LocRcvdStation=?");
    EXPECT_EQ(process("N0CALL>APRS,A|B*:>x").back(), "      > RcvdStation=A|B LocRcvdStation=?");
    EXPECT_TRUE(sink.datagrams.empty());
    EXPECT_EQ(tracker.entry_count(), 0);
}

TEST_F(ProcessMessage, DistanceIsRoundedHalvesToEven) {
    struct Case {
        const char* station;
        const char* rcvd;
        bool spotted;
    };
    const std::vector<Case> cases{
        {"HALFDOWN", "      > RcvdStation=HALFDOWN LocRcvdStation=IN48MS Km=1088", true},  // 1088.5
        {"HALFUP", "      > RcvdStation=HALFUP LocRcvdStation=HM95VA Km=1568", true},      // 1567.5
        {"BELOW", "      > RcvdStation=BELOW LocRcvdStation=IN51TD Km=400", false},  // 400.4998
        {"ABOVE", "      > RcvdStation=ABOVE LocRcvdStation=IN63MC Km=401", true},   // 400.517
    };
    for (const Case& c : cases) {
        const std::size_t spots_before = sink.datagrams.size();
        const Lines lines = process(std::string(c.station) + ">APRS:>status");
        ASSERT_GE(lines.size(), 3u) << c.station;
        EXPECT_EQ(lines[2], c.rcvd);
        EXPECT_EQ(sink.datagrams.size(), spots_before + (c.spotted ? 1 : 0)) << c.station;
    }
}

TEST_F(ProcessMessage, WaitingCaptionAfterMoreThanFifteenMinutes) {
    clock.set({2026, 12, 15, 10, 15, 59, 0});
    process("");
    EXPECT_EQ(spots.caption(), dx::SpotSender::kStartCaption);
    clock.set({2026, 12, 15, 10, 16, 0, 0});
    process("# not a packet either");
    EXPECT_EQ(spots.caption(), dx::SpotSender::kWaitingCaption);
}

TEST_F(ProcessMessage, NothingIsBuiltWhenNobodyReadsTheTrace) {
    trace_lines.reset();
    ASSERT_FALSE(trace.wanted());
    processor.process_message("N0CALL>APRS,DIGI1-3*,WIDE2-1:!4903.50N/07201.75W-Test");
    // The work is done all the same.
    EXPECT_NE(config().find("N0CALL=FN39XB\r\n"), std::string::npos);
    EXPECT_EQ(sink.datagrams.size(), 1u);
    EXPECT_EQ(processor.packet_count(), 1u);
}

}  // namespace
}  // namespace quorvane::aprs

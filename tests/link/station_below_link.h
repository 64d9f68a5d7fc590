// The station below the link, wired once for every link test: a data folder, the real packet
// processing, DX tracker and spot sender with a recording sink, the panes, a record of the trace,
// a prompt that records, and the link's timing (the system's) on timers that the test moves on.
#pragma once

#include <memory>

#include "aprs/message_processor.h"
#include "common/clock.h"
#include "dx/dx_tracker.h"
#include "dx/spot_sender.h"
#include "link/link_test_support.h"
#include "link/monitor.h"
#include "settings/settings.h"
#include "support/manual_timers.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace quorvane::link::test {

struct StationBelowLink {
    quorvane::test::TempDir dir;
    ManualClock clock{{2026, 12, 15, 10, 0, 0, 0}};
    Options options;
    log::Trace trace{clock, options, dir.path()};
    TraceRecord traced;
    log::Pane raw, dx_pane, spots_pane;
    settings::Settings settings{dir.path()};
    quorvane::test::RecordingSink sink;
    dx::SpotSender spots{options, clock, trace, spots_pane, &sink};
    dx::DxTracker tracker{options, clock, trace, dx_pane, spots};
    aprs::MessageProcessor processor{options, trace, settings, tracker, spots};
    RecordingPrompt prompt;
    // The system's: 200 ms quiet, 500 ms before a login line, a greeting or a login answer and
    // before listening again, a minute before a retry, 30 s keep-alive and login deadline.
    LinkTiming timing;
    quorvane::test::ManualTimers timers;

    // Makes config.ini and starts recording the trace; false when the folder cannot be made.
    bool ready() {
        traced.attach(trace);
        return settings.init_settings();
    }

    // A monitor on this station with its timing.
    std::unique_ptr<Monitor> make_monitor(std::unique_ptr<SocketEndpoint> aprs_link = nullptr,
                                          KissEndpointFactory kiss_endpoints = nullptr) {
        return std::make_unique<Monitor>(options, trace, raw, spots_pane, prompt, processor, timing,
                                         timers, std::move(aprs_link), std::move(kiss_endpoints));
    }
};

}  // namespace quorvane::link::test

/*
 * Passes received bytes to the deframer, which calls back into take_frame or take_drop with what
 * it finds. A frame that decodes goes to the trace, the raw pane and then the handler; other
 * frames and drops leave at most a trace line. The decoder and all three outputs share line_,
 * which the next frame overwrites.
 */
#include "link/kiss_source.h"

#include "common/text.h"
#include "kiss/ax25_monitor_line.h"
#include "link/data_arrival_trace.h"

namespace quorvane::link {

// Both deframer callbacks capture this, so the object has to stay at one address for its whole
// life.
KissSource::KissSource(std::unique_ptr<ByteStream> endpoint, log::Trace& trace, log::Pane& raw_pane,
                       LineHandler handler)
    : endpoint_(std::move(endpoint)),
      trace_(trace),
      raw_pane_(raw_pane),
      handler_(std::move(handler)),
      deframer_([this](const kiss::KissFrame& frame) { take_frame(frame); },
                [this](kiss::KissDrop drop) { take_drop(drop); }) {}

void KissSource::data_arrival(int bytes_total) {
    const int state = endpoint_->state();
    trace_data_arrival(trace_, bytes_total, state);
    // In any other state the event is traced but no data is fetched.
    if (state != ByteStream::kConnected)
        return;
    deframer_.push(endpoint_->get_data());
}

void KissSource::take_frame(const kiss::KissFrame& frame) {
    const kiss::Ax25Result result = kiss::decode_monitor_line(frame.ax25, line_);
    if (result.status != kiss::Ax25Status::kDecoded) {
        if (trace_.wanted()) {
            const char* verdict = result.status == kiss::Ax25Status::kSkipped
                                      ? "    > AX.25 frame skipped: "
                                      : "    > AX.25 frame dropped: ";
            trace_.write_trace(verdict + std::string(kiss::ax25_reason_name(result.reason)));
        }
        return;
    }
    if (trace_.wanted())
        trace_.write_trace("   Rcvd.frame = \"" + escape_control_bytes(line_) + "\"");
    raw_pane_.append_line(line_);
    // The handler gets a view of line_, so it must copy any text it wants to keep beyond the next
    // frame.
    handler_(line_);
}

void KissSource::take_drop(kiss::KissDrop drop) {
    if (!trace_.wanted())
        return;
    const char* verdict = drop == kiss::KissDrop::kNotData ? "    > KISS frame skipped: "
                                                           : "    > KISS frame dropped: ";
    trace_.write_trace(verdict + std::string(kiss::kiss_drop_name(drop)));
}

}  // namespace quorvane::link

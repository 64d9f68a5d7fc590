// A KISS TNC as a source of packets: the bytes of its link deframed, each AX.25 UI frame turned
// into its monitor line and handed on at once, shown in the raw pane and traced on the way.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kiss/kiss_deframer.h"
#include "link/byte_stream.h"
#include "log/pane.h"
#include "log/trace.h"

namespace quorvane::link {

class KissSource {
  public:
    // Gets each frame's line, in the order the TNC sent the frames.
    using LineHandler = std::function<void(std::string_view line)>;

    KissSource(std::unique_ptr<ByteStream> endpoint, log::Trace& trace, log::Pane& raw_pane,
               LineHandler handler);
    KissSource(const KissSource&) = delete;
    KissSource& operator=(const KissSource&) = delete;

    // The TNC's link; its owner sets its events and opens and closes it.
    ByteStream& endpoint() { return *endpoint_; }

    // The DataArrival handler of the link.
    void data_arrival(int bytes_total);
    // A new connection is a new stream: a frame left open by the old one is forgotten.
    void begin_connection() { deframer_.reset(); }

  private:
    void take_frame(const kiss::KissFrame& frame);
    void take_drop(kiss::KissDrop drop);

    std::unique_ptr<ByteStream> endpoint_;
    log::Trace& trace_;
    log::Pane& raw_pane_;
    LineHandler handler_;
    kiss::KissDeframer deframer_;
    std::string line_;  // the current frame's line; its memory is reused
};

}  // namespace quorvane::link

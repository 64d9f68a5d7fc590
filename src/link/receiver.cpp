/*
 * Turns the link's byte chunks into lines for the handler. A chunk is cut at each LF and the
 * unfinished rest waits in tail_; a complete line is either answered as a login, dropped because
 * the device is unverified, or collected in accepted_ under the current login. Collected lines go
 * to the handler when the quiet timer fires, the buffer grows too large, a tail is flushed or a
 * new connection begins.
 */
#include "link/receiver.h"

#include "common/text.h"
#include "link/data_arrival_trace.h"
#include "link/login_line.h"
#include "link/send_error_trace.h"

namespace quorvane::link {
namespace {

// Without one line end at its end: LF, and a CR right before it.
std::string_view strip_line_end(std::string_view piece) {
    // A CR goes only together with an LF: "a\r\n" gives "a", while "a\r" stays as it is.
    const bool had_lf = !piece.empty() && piece.back() == '\n';
    if (had_lf)
        piece.remove_suffix(1);
    if (had_lf && !piece.empty() && piece.back() == '\r')
        piece.remove_suffix(1);
    return piece;
}

}  // namespace

Receiver::Receiver(ByteStream& link, log::Trace& trace, log::Pane& raw_pane,
                   const LinkTiming& timing, LinkTimerFactory& timers, LineHandler handler)
    : link_(link),
      trace_(trace),
      raw_pane_(raw_pane),
      timing_(timing),
      handler_(std::move(handler)),
      timer_winsock_(timers.make([this] { dispatch_accepted(); })),
      tail_timer_(timers.make([this] { tail_quiet(); })),
      replies_(timers) {}

void Receiver::data_arrival(int bytes_total) {
    const int state = link_.state();
    trace_data_arrival(trace_, bytes_total, state);
    if (state != ByteStream::kConnected)
        return;
    const std::string chunk = link_.get_data();
    // A device's login carries the user's passcode: shown and traced masked.
    const std::string display = mask_login_passcodes(strip_line_end(chunk));
    // Received bytes never reach the trace file raw: a peer could forge whole time-stamped
    // lines or plant terminal escapes for whoever reads it.
    if (trace_.wanted()) {
        trace_.write_trace("   Rcvd.text = \"" + escape_control_bytes(display) + "\"");
    }
    raw_pane_.append_line(display);
    // The unmasked bytes go on to parsing, because answer_login has to compare the real passcode.
    take_chunk(chunk);
}

void Receiver::take_chunk(std::string_view chunk) {
    const std::size_t buffered_before = accepted_bytes_ + tail_.size();
    std::size_t start = 0;
    for (std::size_t lf = chunk.find('\n'); lf != std::string_view::npos;
         start = lf + 1, lf = chunk.find('\n', start)) {
        const std::string_view piece = chunk.substr(start, lf + 1 - start);
        // This piece is the end of a line already dropped as too long; normal framing resumes
        // after its LF.
        if (skipping_rest_of_line_) {
            skipping_rest_of_line_ = false;
            continue;
        }
        // A moved-from string has no guaranteed content, hence the clear() before the tail is used
        // again.
        std::string line = std::move(tail_);
        tail_.clear();
        line.append(piece);
        take_line(strip_line_end(line), line);
    }
    if (!skipping_rest_of_line_)
        tail_.append(chunk.substr(start));
    drop_overlong_tail();

    const std::size_t buffered = accepted_bytes_ + tail_.size();
    // Login lines and refused lines add nothing, so they do not start the quiet wait. With tail
    // "ab" and chunk "c\nd", an accepted line takes the count from 2 to 5 (4 accepted, 1 in the
    // tail).
    if (buffered > buffered_before) {
        timer_winsock_->start(timing_.quiet_ms);
    }
    if (tail_.empty()) {
        tail_timer_->stop();
    } else {
        tail_timer_->start(timing_.tail_flush_ms);
    }
    // The unfinished tail counts towards the limit but stays behind; only complete lines are
    // handed on.
    if (buffered > kMaxBuffered)
        dispatch_accepted();
}

void Receiver::take_line(std::string_view line, std::string_view with_end) {
    // Comes before the trust check, since a login is the only way an unverified device becomes
    // trusted. Lines after it in the same chunk already profit.
    if (is_login_line(line)) {
        answer_login(line);
        return;
    }
    if (!trusted()) {
        trace_.write_trace(
            "    > Not parsed: the device has not logged in with the right passcode");
        return;
    }
    accept(with_end);
}

void Receiver::accept(std::string_view with_end) {
    // A change of login opens a new batch, so a line keeps the login it arrived under even if
    // another login follows before the dispatch.
    if (accepted_.empty() || accepted_.back().login != login_)
        accepted_.push_back({login_, {}});
    accepted_.back().text.append(with_end);
    accepted_bytes_ += with_end.size();
}

void Receiver::answer_login(std::string_view line) {
    const std::optional<std::string> callsign = login_callsign(line);
    if (!callsign) {
        trace_.write_trace("    > Login line without a callsign: not answered");
        return;
    }
    bool verified = true;  // a client's peer is the server the user chose
    if (server_mode_) {
        verified = login_passcode_matches(line, *callsign);
        // A later login with a wrong passcode also revokes an earlier verification. In client mode
        // verified_ stays false, and trusted() rests on server_mode_ alone.
        verified_ = verified;
        login_ = verified ? *callsign : std::string();
        if (!verified) {
            raw_pane_.append_line("Device not verified: wrong passcode for " + *callsign +
                                  "; its packets are not used");
        }
    }
    std::string response = "# logresp " + *callsign + (verified ? " verified" : " unverified");
    // The text is fixed now, so a second login during the delay does not alter this answer.
    replies_.after(timing_.login_reply_ms,
                   [this, response = std::move(response)] { send_login_response(response); });
}

void Receiver::send_login_response(const std::string& response) {
    trace_.write_trace("    Sending " + escape_control_bytes(response));
    if (const auto error = link_.send_data(response + "\r\n"))
        trace_send_error(trace_, *error);
}

void Receiver::drop_overlong_tail() {
    if (tail_.size() <= kMaxLineLength)
        return;
    trace_.write_trace("    > Line dropped: more than " + std::to_string(kMaxLineLength) +
                       " characters without a line end");
    tail_.clear();
    // The rest of the line may still be arriving; without this flag it would be taken for a line
    // of its own.
    skipping_rest_of_line_ = true;
}

void Receiver::tail_quiet() {
    if (tail_.empty())
        return;
    const std::string line = std::move(tail_);
    tail_.clear();
    take_line(line, line);
    // Handed on at once because this text has no LF: the next accepted line would otherwise run
    // straight into it.
    dispatch_accepted();
}

void Receiver::dispatch_accepted() {
    timer_winsock_->stop();
    if (accepted_.empty())
        return;
    if (trace_.wanted())
        trace_dispatch();
    // Emptied before any handler runs, so a handler that leads back into this class finds no line
    // to hand on twice.
    const std::vector<Batch> batches = std::move(accepted_);
    accepted_.clear();
    accepted_bytes_ = 0;
    for (const Batch& batch : batches) {
        const std::string_view text = batch.text;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t lf = text.find('\n', start);
            // Only a flushed tail lacks its LF, so this is the batch's last line.
            if (lf == std::string::npos) {
                handler_(text.substr(start), batch.login);
                break;
            }
            handler_(strip_line_end(text.substr(start, lf + 1 - start)), batch.login);
            start = lf + 1;
        }
    }
}

void Receiver::trace_dispatch() const {
    std::string shown = accepted_text();
    if (shown.ends_with("\r\n")) {
        shown.resize(shown.size() - 2);
    } else if (shown.ends_with('\n')) {
        shown.pop_back();
    }
    trace_.write_trace("      Processsing message: " + escape_control_bytes(shown));
}

std::string Receiver::accepted_text() const {
    std::string text;
    text.reserve(accepted_bytes_);
    for (const Batch& batch : accepted_)
        text += batch.text;
    return text;
}

std::string Receiver::rx_buffer() const {
    return accepted_text() + tail_;
}

void Receiver::begin_connection(bool server_mode) {
    // The old peer's text must go out before login_ and server_mode_ change. The second call is
    // needed because tail_quiet() returns early on an empty tail.
    tail_quiet();
    dispatch_accepted();
    skipping_rest_of_line_ = false;
    // After the flush, because an old tail that proves to be a login line queues an answer, which
    // must not reach the new peer.
    replies_.cancel_all();
    server_mode_ = server_mode;
    verified_ = false;
    login_.clear();
}

}  // namespace quorvane::link

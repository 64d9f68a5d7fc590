// KISS framing of a TNC's byte stream (FEND ... FEND, FESC escapes): whole data frames out, however
// the stream was cut into reads, in bounded memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorvane::kiss {

// The KISS special bytes.
inline constexpr char kFend = '\xC0';   // frame end (and start)
inline constexpr char kFesc = '\xDB';   // escape
inline constexpr char kTfend = '\xDC';  // FEND inside a frame, after FESC
inline constexpr char kTfesc = '\xDD';  // FESC inside a frame, after FESC

// Why a frame, or what stood between two FENDs, was not handed on.
enum class KissDrop {
    kFrameTooLong,  // more than KissDeframer::kMaxFrameLength bytes between the FENDs
    kBrokenEscape,  // FESC followed by a byte other than TFEND or TFESC
    kNotData,       // a command byte other than "data" (low nibble 0): TNC settings, noise
};

// A short stable name for traces and test reports, such as "frame too long".
std::string_view kiss_drop_name(KissDrop drop);

// A data frame: the KISS port (the command byte's high nibble) and the AX.25 bytes, unescaped.
// The view lives until the handler returns.
struct KissFrame {
    int port = 0;
    std::string_view ax25;
};

class KissDeframer {
  public:
    // The most a frame may hold between its FENDs, command byte included, once unescaped.
    static constexpr std::size_t kMaxFrameLength = 2048;

    // Gets each data frame. Told of each dropped frame (may be empty: drops go unreported).
    using FrameHandler = std::function<void(const KissFrame& frame)>;
    using DropHandler = std::function<void(KissDrop drop)>;

    KissDeframer(FrameHandler on_frame, DropHandler on_drop);

    // Takes the next bytes of the stream; every frame and drop they complete is reported, in
    // order. Bytes before the stream's first FEND are not a frame and are ignored. A handler
    // must not push into the same deframer.
    void push(std::string_view bytes);

    // Forgets a frame still open: the next bytes are a new stream (a new connection), and
    // everything up to its first FEND is ignored.
    void reset();

    // The bytes of an unfinished frame held between pushes, and the memory kept for them.
    std::size_t held_bytes() const { return frame_.size(); }
    std::size_t held_capacity() const { return frame_.capacity(); }

  private:
    enum class State {
        kHunting,  // before the stream's first FEND, or after a dropped frame: skip to a FEND
        kInFrame,
    };

    std::string_view skip_to_fend(std::string_view bytes);
    void append_unescaped(std::string_view segment);
    bool append_run(std::string_view run);
    void end_frame();
    void deliver(std::string_view content);
    void drop(KissDrop why);

    FrameHandler on_frame_;
    DropHandler on_drop_;
    State state_ = State::kHunting;
    bool escape_pending_ = false;  // the last byte taken was a FESC
    std::string frame_;            // the open frame's content so far, unescaped
};

}  // namespace quorvane::kiss

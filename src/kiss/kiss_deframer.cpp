#include "kiss/kiss_deframer.h"

#include <utility>

namespace quorvane::kiss {
namespace {

constexpr unsigned kCommandMask = 0x0F;  // the low nibble: 0 is a data frame
constexpr unsigned kPortShift = 4;       // the high nibble: the TNC's port

}  // namespace

std::string_view kiss_drop_name(KissDrop drop) {
    switch (drop) {
        case KissDrop::kFrameTooLong:
            return "frame too long";
        case KissDrop::kBrokenEscape:
            return "broken escape";
        case KissDrop::kNotData:
            return "not a data frame";
    }
    return "unknown";
}

KissDeframer::KissDeframer(FrameHandler on_frame, DropHandler on_drop)
    : on_frame_(std::move(on_frame)), on_drop_(std::move(on_drop)) {
    frame_.reserve(kMaxFrameLength);
}

void KissDeframer::push(std::string_view bytes) {
    while (!bytes.empty()) {
        if (state_ == State::kHunting) {
            bytes = skip_to_fend(bytes);
            continue;
        }
        const std::size_t fend = bytes.find(kFend);
        const bool closes = fend != std::string_view::npos;
        const std::string_view segment = bytes.substr(0, fend);
        // A TNC's frames are short and rarely escaped: most lie whole in one read and are handed
        // on from it without a copy.
        if (closes && frame_.empty() && !escape_pending_ && segment.size() <= kMaxFrameLength &&
            segment.find(kFesc) == std::string_view::npos) {
            deliver(segment);
        } else {
            append_unescaped(segment);
            if (closes)
                end_frame();
        }
        bytes.remove_prefix(closes ? fend + 1 : bytes.size());
    }
}

void KissDeframer::reset() {
    state_ = State::kHunting;
    escape_pending_ = false;
    frame_.clear();
}

std::string_view KissDeframer::skip_to_fend(std::string_view bytes) {
    const std::size_t fend = bytes.find(kFend);
    if (fend == std::string_view::npos)
        return {};
    state_ = State::kInFrame;
    return bytes.substr(fend + 1);
}

// Adds a piece of the open frame that holds no FEND; stops at the first fault, having dropped
// the frame.
void KissDeframer::append_unescaped(std::string_view segment) {
    while (!segment.empty()) {
        if (escape_pending_) {
            escape_pending_ = false;
            const char escaped = segment.front();
            if (escaped != kTfend && escaped != kTfesc) {
                drop(KissDrop::kBrokenEscape);
                return;
            }
            const char original = escaped == kTfend ? kFend : kFesc;
            if (!append_run(std::string_view(&original, 1)))
                return;
            segment.remove_prefix(1);
            continue;
        }
        const std::size_t fesc = segment.find(kFesc);
        if (!append_run(segment.substr(0, fesc)) || fesc == std::string_view::npos)
            return;
        escape_pending_ = true;
        segment.remove_prefix(fesc + 1);
    }
}

bool KissDeframer::append_run(std::string_view run) {
    if (frame_.size() + run.size() > kMaxFrameLength) {
        drop(KissDrop::kFrameTooLong);
        return false;
    }
    frame_.append(run);
    return true;
}

void KissDeframer::end_frame() {
    if (state_ == State::kHunting) {
        // The FEND that ends a dropped frame opens the next one.
        state_ = State::kInFrame;
        return;
    }
    if (escape_pending_) {
        drop(KissDrop::kBrokenEscape);
        state_ = State::kInFrame;
        return;
    }
    deliver(frame_);
    frame_.clear();
}

void KissDeframer::deliver(std::string_view content) {
    if (content.empty())
        return;  // FEND FEND: the filler between frames
    const auto command = static_cast<unsigned char>(content.front());
    if ((command & kCommandMask) != 0) {
        if (on_drop_)
            on_drop_(KissDrop::kNotData);
        return;
    }
    on_frame_(KissFrame{command >> kPortShift, content.substr(1)});
}

void KissDeframer::drop(KissDrop why) {
    frame_.clear();
    escape_pending_ = false;
    state_ = State::kHunting;
    if (on_drop_)
        on_drop_(why);
}

}  // namespace quorvane::kiss

#include "gui/window_placement.h"

#include <algorithm>

namespace quorvane::gui {

namespace {

// `wanted` cut to `room`, but not below `least` (nor above `wanted`).
int fitted(int wanted, int room, int least) {
    return std::max(std::min(wanted, room), std::min(least, wanted));
}

// Where a side of `length` starting at `start` goes to lie within [first, last], as far as it can.
int within(int start, int length, int first, int last) {
    return std::clamp(start, first, std::max(first, last + 1 - length));
}

}  // namespace

QRect place_beside(const QRect& anchor, const QSize& wanted, const QSize& least,
                   const QRect& screen) {
    const int room_right = screen.right() - anchor.right();
    const int room_left = anchor.left() - screen.left();
    const bool fits_right = room_right >= wanted.width();
    const bool fits_left = room_left >= wanted.width();
    const bool to_right = fits_right || (!fits_left && room_right >= room_left);
    const int width = fitted(wanted.width(), to_right ? room_right : room_left, least.width());
    const int height = fitted(wanted.height(), screen.height(), least.height());
    const int left = to_right ? anchor.right() + 1 : anchor.left() - width;
    return {within(left, width, screen.left(), screen.right()),
            within(anchor.top(), height, screen.top(), screen.bottom()), width, height};
}

}  // namespace quorvane::gui

// Where a second window goes so that it leaves the first one in view.
#pragma once

#include <QRect>
#include <QSize>

namespace quorvane::gui {

// The frame of a window of frame size `wanted` beside the frame `anchor` on the screen area
// `screen`, tops aligned as far as the screen allows: right of it when there is room, else left
// of it, else on the side with more room. It is made smaller where the screen is, but not below
// `least`; only when even that does not fit does it cover part of `anchor`, from the screen's
// edge.
QRect place_beside(const QRect& anchor, const QSize& wanted, const QSize& least,
                   const QRect& screen);

}  // namespace quorvane::gui

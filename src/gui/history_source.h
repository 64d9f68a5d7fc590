// Where the window's coverage outline and openings chart come from: the running station's
// reception history, and the clock that says what "the last 24 hours" are.
#pragma once

#include "app/history_recorder.h"
#include "common/clock.h"

namespace quorvane::gui {

struct HistorySource {
    app::HistoryRecorder* recorder = nullptr;  // none: this run keeps no history
    const Clock* clock = nullptr;

    bool available() const { return recorder != nullptr && clock != nullptr; }
};

// How often what is drawn from the history is read again while it is shown, so that a period
// that ends now moves on even when nothing new is heard.
inline constexpr int kHistoryRefreshMs = 60 * 1000;

}  // namespace quorvane::gui

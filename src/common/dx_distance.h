// The distance beyond which a reception is a DX: shown in the DX pane, spotted, charted.
#pragma once

#include <cstdint>

namespace quorvane {

inline constexpr std::int16_t kDxAboveKm = 400;

}  // namespace quorvane

// The "?" that stands for a value that is absent or could not be derived.
#pragma once

#include <string_view>

namespace quorvane {

inline constexpr std::string_view kUnknown = "?";

}  // namespace quorvane

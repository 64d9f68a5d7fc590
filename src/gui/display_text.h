// How bytes from the system become text on the screen, and typed text becomes bytes again.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quorvane::gui {

// The bytes decoded as everywhere in the front ends (common/utf8_text.h): UTF-8 when they are
// valid UTF-8, else Latin-1, so that any packet shows without replacement characters.
QString display_text(std::string_view bytes);

// What the user typed, as the bytes the system keeps (UTF-8).
std::string field_bytes(const QString& text);

}  // namespace quorvane::gui

// Received bytes as JSON strings for the page, decoded the one way every front end shows them.
#pragma once

#include <QJsonValue>

#include <string_view>

namespace quorvane::web {

// The bytes as a JSON string: UTF-8 where valid, else Latin-1. QJsonDocument escapes what JSON
// needs; the page puts it on screen as text, never as markup.
QJsonValue json_text(std::string_view bytes);

// A pane's text (or a piece of it) with "\n" for every line break (CR LF, CR or LF), each line
// decoded by itself as the window's panes decode them.
QJsonValue json_pane_text(std::string_view bytes);

}  // namespace quorvane::web

/*
 * Checks that text given as raw bytes survives the trip to the page: it is turned into a JSON
 * value, framed as a server-sent event, then cut out and parsed back for comparison. Pane text is
 * checked directly on the JSON value, without the event framing.
 */
#include "web/json_text.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "web/live_feed.h"

namespace quorvane::web {
namespace {

// What a sender chose reaches the page as the same characters, in one event line, whatever it
// holds: markup, quotes, line breaks, control bytes, bytes that are not UTF-8.
TEST(JsonText, HostileTextTravelsAsTheSameCharacters) {
    struct Case {
        std::string bytes;
        QString shown;
    };
    // The NUL case passes its length, 8, on both sides, since a plain C string would stop after
    // "nul". A lone 0xFC byte must come out as ü.
    const Case cases[] = {
        {"<script>alert(1)</script>", QStringLiteral("<script>alert(1)</script>")},
        {"\"><img src=x onerror=alert(1)>", QStringLiteral("\"><img src=x onerror=alert(1)>")},
        {"javascript:alert(1)//\\", QStringLiteral("javascript:alert(1)//\\")},
        {"a\nevent: fake\ndata: {}\n\nb", QStringLiteral("a\nevent: fake\ndata: {}\n\nb")},
        {std::string("nul\0bel\x07", 8), QString::fromUtf8("nul\0bel\x07", 8)},
        {"M\xFCnchen", QString::fromUtf8("M\xC3\xBCnchen")},
        {"\xE2\x80\xA8 sep", QString::fromUtf8("\xE2\x80\xA8 sep")},
    };
    for (const Case& c : cases) {
        const QByteArray event = stream_event("pane", {{"text", json_text(c.bytes)}});
        const QByteArray data_line = "data: ";
        ASSERT_TRUE(event.startsWith("event: pane\ndata: ")) << c.bytes;
        ASSERT_TRUE(event.endsWith("\n\n")) << c.bytes;
        const QByteArray data = event.mid(18, event.size() - 20);
        // A raw line break here would end the data field early.
        EXPECT_EQ(data.indexOf('\n'), -1) << c.bytes;
        EXPECT_EQ(data.indexOf('\r'), -1) << c.bytes;
        const QJsonObject back = QJsonDocument::fromJson(data).object();
        EXPECT_EQ(back["text"].toString(), c.shown) << c.bytes;
    }
}

TEST(JsonText, PaneTextBreaksLinesOnceAndDecodesEachLineByItself) {
    // One line is not valid UTF-8 and the next is, yet both must give ü.
    EXPECT_EQ(json_pane_text("\r\nfirst\r\nM\xFCnchen\r\nM\xC3\xBCnchen (T<15)").toString(),
              QString::fromUtf8("\nfirst\nM\xC3\xBCnchen\nM\xC3\xBCnchen (T<15)"));
    EXPECT_EQ(json_pane_text("a\rb\nc\r\n").toString(), QStringLiteral("a\nb\nc\n"));
}

}  // namespace
}  // namespace quorvane::web

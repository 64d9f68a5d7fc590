// The headless output: prefixed pane lines in order, lines completed before printing, and no
// control byte reaching the terminal.
#include "cli/pane_printer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/text.h"

namespace quorvane::cli {
namespace {

TEST(TerminalText, ControlBytesAreShownAsHex) {
    EXPECT_EQ(escape_control_bytes("plain >:text"), "plain >:text");
    // The length 9 is passed because the literal holds a NUL at index 4; without it the string
    // would end after "J" and the later bytes would go untested.
    EXPECT_EQ(escape_control_bytes(std::string("\x1b[2J\x00\x7f\x1f ~", 9)),
              "\\x1B[2J\\x00\\x7F\\x1F ~");
    EXPECT_EQ(escape_control_bytes("\xc3\xa9\x80"), "\xc3\xa9\x80");  // high bytes stay
}

struct PanePrinterTest : ::testing::Test {
    char* buffer = nullptr;
    std::size_t size = 0;
    // Members are initialised in declaration order, so buffer and size must stand before this line
    // and the printer after it.
    std::FILE* out = open_memstream(&buffer, &size);
    PanePrinter printer{out};
    log::Pane raw, dx, spots;
    int flush_requests = 0;

    PanePrinterTest() {
        printer.watch(raw, "raw: ");
        printer.watch(dx, "dx: ");
        printer.watch(spots, "spot: ");
        printer.set_flush_request([this] { ++flush_requests; });
    }
    ~PanePrinterTest() override {
        // Closing comes first, since it may still write to the buffer; the memory then belongs to
        // the caller and needs free().
        std::fclose(out);
        std::free(buffer);
    }
    std::string printed() {
        // A memory stream updates buffer and size only when it is flushed, so they are read after
        // this call. The result holds everything printed since the start.
        printer.flush();
        return std::string(buffer, size);
    }
};

TEST_F(PanePrinterTest, LinesKeepTheirOrderAndALineIsCompletedBeforePrinting) {
    raw.append_line("N1>APRS:one\r\nN2>APRS:two");
    printer.caption_changed("best: ", "Best DX: 401 km.");
    dx.append_line("dx line");
    spots.append_line("spot line");
    dx.append_text(" (T<15)");
    // Five changes before the first flush, four in panes and one caption, ask for a single flush.
    EXPECT_EQ(flush_requests, 1);
    EXPECT_EQ(printed(),
              "raw: N1>APRS:one\nraw: N2>APRS:two\nbest: Best DX: 401 km.\n"
              "dx: dx line (T<15)\nspot: spot line\n");
}

TEST_F(PanePrinterTest, TextAddedAfterAFlushBecomesItsOwnLine) {
    dx.append_line("first");
    printer.flush();
    dx.append_text(" (T<15)");
    EXPECT_EQ(printed(), "dx: first\ndx:  (T<15)\n");
}

TEST_F(PanePrinterTest, ControlBytesInAPaneAreEscaped) {
    raw.append_line(std::string("evil\x1b]0;title\x07", 14));
    // An empty line still prints its prefix.
    raw.append_line("");
    EXPECT_EQ(printed(), "raw: evil\\x1B]0;title\\x07\nraw: \n");
}

}  // namespace
}  // namespace quorvane::cli

/*
 * Checks how the bytes of a log pane become the text of a read-only view. Some tests call
 * pane_chunk_text directly, with a flag that the caller carries from one chunk to the next; the
 * others attach a PaneView to a pane and append to the pane. The view takes over what the pane
 * already holds and then follows each append.
 */
#include "gui/pane_view.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextCursor>
#include <string>

namespace quorvane::gui {
namespace {

QString chunk(std::string_view bytes, bool& after_cr) {
    return pane_chunk_text(bytes, after_cr);
}

TEST(PaneChunkText, LineBreaksOfEveryKindBecomeOne) {
    bool after_cr = false;
    EXPECT_EQ(chunk("\r\nA>B:x\r\nC>D:y\nE>F:z\rG", after_cr),
              QStringLiteral("\nA>B:x\nC>D:y\nE>F:z\nG"));
    EXPECT_FALSE(after_cr);
}

TEST(PaneChunkText, CrLfSplitAcrossChunksIsOneBreak) {
    bool after_cr = false;
    EXPECT_EQ(chunk("A>B:x\r", after_cr), QStringLiteral("A>B:x\n"));
    EXPECT_TRUE(after_cr);
    // The flag left by the first call makes this leading LF vanish; without it the view would gain
    // an empty line.
    EXPECT_EQ(chunk("\nC>D:y", after_cr), QStringLiteral("C>D:y"));
    EXPECT_FALSE(after_cr);
}

TEST(PaneChunkText, EachLineIsDecodedOnItsOwn) {
    // The literals below are broken before each e because a hex escape would otherwise take that
    // letter in as another digit.
    bool after_cr = false;
    // A Latin-1 line does not spoil the UTF-8 line beside it.
    EXPECT_EQ(chunk("\r\nOE1XYZ:Gr\xfc\xdf"
                    "e\r\nDL1ABC:Gr\xc3\xbc\xc3\x9f"
                    "e",
                    after_cr),
              QStringLiteral(u"\nOE1XYZ:Grüße\nDL1ABC:Grüße"));
}

class PaneViewTest : public testing::Test {
  protected:
    log::Pane pane;
};

TEST_F(PaneViewTest, MirrorsThePaneFromItsFirstLine) {
    pane.append_line("before the view");
    PaneView view(pane);
    pane.append_line("N0CALL>APRS:>hello \xe9");
    pane.append_text(" tail");
    EXPECT_EQ(view.toPlainText(), QStringLiteral(u"\nbefore the view\nN0CALL>APRS:>hello é tail"));
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_TRUE(view.textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(PaneViewTest, StartsAgainWhenThePaneWasEmptied) {
    PaneView view(pane);
    const std::string line(1000, 'x');
    // Stops once the text is past kCap, so the next append is the one that empties the pane.
    while (pane.text().size() <= log::Pane::kCap)
        pane.append_line(line);
    pane.append_line("after the cap");
    EXPECT_EQ(view.toPlainText(), QStringLiteral("\nafter the cap"));
}

TEST_F(PaneViewTest, ShowsTheNewestLineAfterEachAppend) {
    PaneView view(pane);
    view.resize(300, 80);
    view.show();
    for (int i = 0; i < 100; ++i)
        pane.append_line("line " + std::to_string(i));
    // With nothing to scroll, the next check would hold as 0 == 0.
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    // characterCount includes the final paragraph separator, hence the minus one.
    EXPECT_EQ(view.textCursor().position(), view.document()->characterCount() - 1);
}

TEST_F(PaneViewTest, LetsGoOfThePaneWhenDestroyed) {
    { PaneView view(pane); }
    pane.append_line("nobody listens");  // would crash if the view were still the observer
    EXPECT_EQ(pane.text(), "\r\nnobody listens");
}

}  // namespace
}  // namespace quorvane::gui

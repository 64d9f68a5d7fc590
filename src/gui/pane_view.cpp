/*
 * Keeps a text box in step with a pane's bytes. The constructor takes over the text already there
 * and then subscribes; from then on each change empties the box if asked, appends the new bytes
 * and scrolls to the end. A line break split between two chunks is joined through after_cr_, which
 * each conversion reads and sets anew.
 */
#include "gui/pane_view.h"

#include <QScrollBar>
#include <QTextCursor>

#include "gui/display_text.h"

namespace quorvane::gui {

QString pane_chunk_text(std::string_view bytes, bool& after_cr) {
    QString text;
    std::size_t start = 0;
    // "a\r" gives "a\n" and sets the flag; a following "\nb" then gives just "b".
    if (after_cr && !bytes.empty() && bytes.front() == '\n')
        start = 1;
    after_cr = false;
    while (start <= bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
        text += display_text(bytes.substr(start, stop - start));
        if (end == std::string_view::npos)
            break;
        text += QLatin1Char('\n');
        start = end + 1;
        if (bytes[end] == '\r') {
            if (start == bytes.size()) {
                after_cr = true;
                break;
            }
            if (bytes[start] == '\n')
                ++start;
        }
    }
    return text;
}

PaneView::PaneView(log::Pane& pane, QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUndoRedoEnabled(false);
    append_bytes(pane.text());
    pane_changes_ = pane.observe_changes(
        [this](bool cleared, std::string_view added) { on_pane_changed(cleared, added); });
}

void PaneView::on_pane_changed(bool cleared, std::string_view added) {
    if (cleared) {
        clear();
        // Otherwise a new text beginning with LF would lose its first line break.
        after_cr_ = false;
    }
    append_bytes(added);
}

void PaneView::append_bytes(std::string_view bytes) {
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(pane_chunk_text(bytes, after_cr_));
    scroll_to_end();
}

void PaneView::scroll_to_end() {
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace quorvane::gui

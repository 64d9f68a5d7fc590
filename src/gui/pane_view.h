// A read-only text box that mirrors one activity pane and keeps its newest line in view.
#pragma once

#include <QPlainTextEdit>
#include <string_view>

#include "log/pane.h"

namespace quorvane::gui {

// Shows a log::Pane: resets when the pane was emptied, appends what was added, then scrolls to
// the end. The user can select and copy but not edit.
class PaneView : public QPlainTextEdit {
    Q_OBJECT

  public:
    PaneView(log::Pane& pane, QWidget* parent = nullptr);

    // Moves the caret to the end of the text, so the newest line shows.
    void scroll_to_end();

  private:
    void on_pane_changed(bool cleared, std::string_view added);
    void append_bytes(std::string_view bytes);

    // A chunk that ended in CR may be followed by the LF of the same line break.
    bool after_cr_ = false;
    Subscription pane_changes_;
};

// The added bytes as display text: each line decoded on its own (UTF-8 where valid, else
// Latin-1), line breaks (CR LF, LF or CR) as "\n". `after_cr` carries a CR that ended the
// previous chunk, so that its LF in this chunk makes no second break.
QString pane_chunk_text(std::string_view bytes, bool& after_cr);

}  // namespace quorvane::gui

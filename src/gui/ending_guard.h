// The window program's ways of ending besides its close: a signal, and the loss of the display.
#pragma once

#include <QObject>

#include "app/signal_watch.h"
#include "app/station.h"

namespace quorvane::gui {

// While it lives, SIGINT, SIGTERM and SIGHUP (a logout, a service manager) end the program as
// the user would: monitoring stopped and everything held written, then the event loop left. When
// the display goes away (the X server ends, a logout breaks the connection), Qt ends the program
// at once through exit(); what the station holds is written then too. One at a time.
class EndingGuard : public QObject {
    Q_OBJECT

  public:
    explicit EndingGuard(app::Station& station, QObject* parent = nullptr);
    ~EndingGuard() override;
    EndingGuard(const EndingGuard&) = delete;
    EndingGuard& operator=(const EndingGuard&) = delete;

  private:
    app::SignalNotifier caught_signals_;
};

}  // namespace quorvane::gui

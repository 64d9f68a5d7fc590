// SIGINT, SIGTERM and SIGHUP made safe to act on: a flag and a self-pipe, nothing else in the
// handler; and the same told on the event loop.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <csignal>

namespace quorvane::app {

// While it lives, SIGINT, SIGTERM and SIGHUP (a closed terminal, a logout) set a flag and write
// one byte to a pipe that an event loop can watch. One at a time.
class SignalWatch {
  public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // The signal caught last, or 0.
    int caught() const;
    // Readable when a signal came; read_all() empties it.
    int read_fd() const;
    void read_all() const;

  private:
    struct sigaction old_int_ {};
    struct sigaction old_term_ {};
    struct sigaction old_hup_ {};
};

// The signals of a SignalWatch as a Qt signal, emitted on the event loop. Needs the application
// object.
class SignalNotifier : public QObject {
    Q_OBJECT

  public:
    explicit SignalNotifier(QObject* parent = nullptr);

  signals:
    void caught(int number);

  private:
    SignalWatch watch_;
    QSocketNotifier notifier_;
};

}  // namespace quorvane::app

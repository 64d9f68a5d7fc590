// SIGINT and SIGTERM made safe to act on: a flag and a self-pipe, nothing else in the handler.
#pragma once

#include <csignal>

namespace quorvane::cli {

// While it lives, SIGINT and SIGTERM set a flag and write one byte to a pipe that an event loop
// can watch. One at a time.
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
};

}  // namespace quorvane::cli

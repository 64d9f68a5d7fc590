/*
 * Turns SIGINT, SIGTERM and SIGHUP into something an event loop can wait for: the handler stores
 * the number and writes a byte to a pipe, whose read end SignalNotifier watches to emit caught().
 * Number and pipe are shared by the whole process, so only one SignalWatch may live at a time.
 */
#include "app/signal_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quorvane::app {
namespace {

volatile std::sig_atomic_t g_caught = 0;
int g_pipe[2] = {-1, -1};

extern "C" void on_signal(int number) {
    const int saved_errno = errno;
    g_caught = number;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved_errno;
}

}  // namespace

SignalWatch::SignalWatch() {
    g_caught = 0;
    // Non-blocking, so that a full pipe cannot stall the handler and read_all() ends once the pipe
    // is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_pipe[0] = g_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read of standard input returns
    sigaction(SIGINT, &action, &old_int_);
    sigaction(SIGTERM, &action, &old_term_);
    sigaction(SIGHUP, &action, &old_hup_);
}

SignalWatch::~SignalWatch() {
    // The old handlers come back before the pipe closes, so that on_signal() does not write to a
    // closed descriptor.
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGTERM, &old_term_, nullptr);
    sigaction(SIGHUP, &old_hup_, nullptr);
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

int SignalWatch::caught() const {
    return g_caught;
}

int SignalWatch::read_fd() const {
    return g_pipe[0];
}

void SignalWatch::read_all() const {
    char buffer[64];
    while (g_pipe[0] >= 0 && ::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

SignalNotifier::SignalNotifier(QObject* parent)
    : QObject(parent), notifier_(watch_.read_fd(), QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this] {
        // Emptied first, or the notifier would fire again for the same bytes.
        watch_.read_all();
        emit caught(watch_.caught());
    });
}

}  // namespace quorvane::app

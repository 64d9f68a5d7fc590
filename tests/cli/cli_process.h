// Runs quorvane-cli as a separate process, as a user or a service manager would.
#pragma once

#include <QProcess>
#include <QStringList>

#include <string>

namespace quorvane::test {

// config.ini of an own station OWN1 in JN58TD on 144.800, client mode.
extern const std::string kOwnConfig;

// The quorvane-cli built beside the tests, or the program $QUORVANE_TEST_CLI names (such as
// one that runs a build for another architecture under emulation).
QString cli_program();

struct Finished {
    int exit_code = -1;
    bool crashed = false;  // ended by a signal
    std::string out;
    std::string err;
};

// Runs quorvane-cli with `arguments` and `input` on standard input, and waits for its end.
Finished run_cli(const QStringList& arguments, const std::string& input = {},
                 int timeout_ms = 30000);
// The same with a quorvane-cli at another place.
Finished run_program(const QString& program, const QStringList& arguments,
                     const std::string& input = {}, int timeout_ms = 30000);

// Reads what a running process wrote so far to `out` and `err`.
void collect(QProcess& process, std::string& out, std::string& err);

// An X server of the test's own (Xvfb) for a window program under the real X11 platform.
class VirtualDisplay {
  public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts it; false when Xvfb is not here or did not come up.
    bool start();
    // ":N", for DISPLAY.
    const QString& name() const { return name_; }
    // Ends it, as a logout or a crashed X server does; true when it ended.
    bool end();

  private:
    QProcess server_;
    QString name_;
};

// The port a monitor started in server mode on port 0 says it listens on, read as it comes; 0
// when it ends or `timeout_ms` passes first.
quint16 wait_for_told_port(QProcess& process, std::string& out, std::string& err,
                           int timeout_ms = 20000);

}  // namespace quorvane::test

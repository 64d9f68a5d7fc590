// quorvane-cli monitor run as a process for the fault tests, with the peers the tests play on
// 127.0.0.1: a receiving device (server mode), an APRS-IS server (client mode) and the spot
// collector.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/event_loop.h"
#include "support/temp_dir.h"

namespace quorvane::test {

inline constexpr std::string_view kOwnCallsign = "N0CALL";
inline constexpr std::string_view kOwnLocator = "JN58TD";
inline constexpr std::string_view kDxLocator = "FN39XB";

// config.ini of the fault tests: server mode, tracing switched on or off.
std::string fault_config(bool trace);
// A packet heard directly from `callsign` thousands of km away: one spot, and a stored station.
std::string dx_packet(std::string_view callsign);
// The spot datagram that packet gives.
std::string dx_datagram(std::string_view callsign);

// The resident memory (VmRSS) or its peak (VmHWM) of a process in kB; 0 when unreadable.
long process_memory_kb(qint64 pid, std::string_view field);

class FaultStation {
  public:
    FaultStation();
    ~FaultStation();

    const std::string& folder() const { return folder_; }
    std::string config_path() const { return folder_ + "/config.ini"; }
    // The port the server mode listens on; 0 when the program did not tell one.
    quint16 port() const { return port_; }

    // Starts monitoring in server mode on a free port that it takes and tells (port() then),
    // spots to the collector, unless `arguments` say otherwise. `quiet_output` sends standard
    // output nowhere (long runs).
    void start(const QStringList& arguments = {}, bool quiet_output = false);
    // Starts monitoring in client mode against an APRS-IS server on 127.0.0.1:`server_port`.
    void start_client(quint16 server_port, const QStringList& arguments = {},
                      bool quiet_output = false);
    // Starts monitoring a KISS TNC over TCP on 127.0.0.1:`tnc_port`.
    void start_kiss(quint16 tnc_port, const QStringList& arguments = {}, bool quiet_output = false);
    // In the child, before quorvane-cli runs (resource limits).
    void set_child_setup(std::function<void()> setup) { child_setup_ = std::move(setup); }
    // Shortens the program's link delays ("login_deadline_ms=1000"), so a test need not wait
    // for the real ones.
    void set_test_timing(QString timing) { test_timing_ = std::move(timing); }
    bool alive() const { return process_.state() == QProcess::Running; }
    qint64 pid() const { return process_.processId(); }
    // SIGTERM; true when it ended with status 0.
    bool stop();
    // True when the program ends by itself within the time, with `status`.
    bool ends_with_status(int status, int timeout_ms);
    std::string output();

    // The device: connects, logs in with the right passcode, and waits for "verified".
    bool connect_device(QTcpSocket& device, std::string_view callsign = "N0CALL-10");
    void send(QTcpSocket& device, std::string_view bytes);

    // Waits for the spot of `callsign` and checks its text.
    bool spot_arrives(std::string_view callsign, int timeout_ms = 10000);
    // The station's locator as the settings store reads config.ini now.
    std::string stored_locator(std::string_view callsign) const;
    // Learned locators reach config.ini at the next save (every 200 ms in these tests): true when
    // `callsign` is stored with `locator` within the time.
    bool stored_soon(std::string_view callsign, std::string_view locator, int timeout_ms = 5000);
    // Lets the program try its next save of what it learned (several, to be sure).
    static void let_it_save() { run_for(1000); }

  private:
    void run(const QStringList& arguments, bool quiet_output);

    TempDir dir_;
    std::string folder_;
    quint16 port_ = 0;
    QUdpSocket collector_;
    QProcess process_;
    std::function<void()> child_setup_;
    QString test_timing_;
    std::string out_;  // standard output and error so far
};

}  // namespace quorvane::test

// A live `quorvane-cli monitor --server` on 127.0.0.1 for the benchmarks: started on ports it
// chose and told, with a device logged in, and clients of its dashboard's event stream.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTcpSocket>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvane::bench {

// Runs the event loop until `done` holds or `timeout_ms` passes; true when it held.
bool wait_for(const std::function<bool()>& done, int timeout_ms);

// A process's peak resident memory (VmHWM), in kB; 0 when it cannot be read.
long peak_memory_kb(qint64 pid);

// The capture's lines, each ended by CR LF, and how many there are.
std::string read_capture(const std::string& path, long& lines);

// config.ini of the own station N0CALL in `locator`, server mode.
std::string own_config(const std::string& locator);

class LiveMonitor {
  public:
    // `folder` holds config.ini; spots go to 127.0.0.1:`spot_port`; `dashboard` adds
    // --http 127.0.0.1:0.
    LiveMonitor(const std::string& cli, const std::string& folder, quint16 spot_port,
                bool dashboard);
    ~LiveMonitor();

    // Waits for the ports on standard error and logs the device in; false, told on standard
    // error, when that does not happen.
    bool start();
    QTcpSocket& device() { return device_; }
    quint16 http_port() const { return http_port_; }
    qint64 pid() const { return process_.processId(); }
    void stop();

  private:
    QProcess process_;
    QTcpSocket device_;
    QByteArray err_;
    quint16 server_port_ = 0;
    quint16 http_port_ = 0;
};

// A browser's stream of the dashboard: reads everything as it comes, and keeps the newest text.
class StreamClient {
  public:
    StreamClient(quint16 port, const char* target = "/events");
    bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    // Bytes received so far.
    std::int64_t received() const { return received_; }
    // Whether `text` came since the last forget().
    bool saw(const QByteArray& text) const { return recent_.contains(text); }
    void forget() { recent_.clear(); }

  private:
    QTcpSocket socket_;
    std::int64_t received_ = 0;
    QByteArray recent_;
};

}  // namespace quorvane::bench

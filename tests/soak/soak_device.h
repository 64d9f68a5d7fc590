// The soak's receiving device: connects to quorvane-cli's server port on 127.0.0.1, logs in
// with its passcode, sends what it is given in the way it is told, and reconnects.
#pragma once

#include <QTcpSocket>

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "soak_traffic.h"

namespace quorvane::soak {

class Device {
  public:
    Device(quint16 port, std::string callsign, int passcode, unsigned seed);

    // Connects (retrying while the program is not listening yet) and logs in; true once the
    // login was answered "verified".
    bool connect_and_log_in();
    // Leaves after the program has read everything, then connects and logs in again.
    bool reconnect();
    void disconnect();

    void send(const std::string& bytes, CutStyle style);
    // Waits longer than the program's quiet time, so that every complete line is handed on.
    void settle();

    int reconnects() const { return reconnects_; }
    // Runs whenever the device waits: the spot datagrams must be read meanwhile, or the
    // kernel drops them once the collector's buffer is full.
    void set_while_waiting(std::function<void()> work) { while_waiting_ = std::move(work); }

  private:
    bool try_once();
    void write_all(const char* data, std::size_t size);
    bool read_until(const std::string& text, int timeout_ms);
    void wait_written();
    void pause(int ms);

    quint16 port_;
    std::string callsign_;
    int passcode_;
    std::mt19937 random_;
    QTcpSocket socket_;
    std::string received_;
    int reconnects_ = 0;
    std::function<void()> while_waiting_;
};

}  // namespace quorvane::soak

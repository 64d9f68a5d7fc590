/*
 * Runs quorvane-cli monitor on a temporary data folder and checks the spots it sends and the
 * locators it stores. The constructor writes config.ini and binds the collector, whose port run()
 * passes on for each kind of start. In server mode a test calls start, then connect_device, then
 * send, and asks spot_arrives or stored_soon for the outcome. fault_config, dx_packet and
 * dx_datagram describe the same station and packet, so a change in one may need the others changed
 * too.
 */
#include "fault_station.h"

#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkDatagram>

#include <filesystem>
#include <fstream>
#include <set>

#include "cli/cli_process.h"
#include "common/callsign.h"
#include "link/link_timing.h"
#include "settings/settings.h"
#include "support/app_version.h"
#include "support/told_port.h"

namespace quorvane::test {

std::string fault_config(bool trace) {
    return "[OPTIONS]\r\nServer=1\r\nIpAddress=127.0.0.1\r\nIpPort=1448\r\nConnString=\r\n"
           "MonitorOnStarup=0\r\nTrace=" +
           std::string(trace ? "1" : "0") + "\r\nMyStationId=" + std::string(kOwnCallsign) +
           "\r\nMyLocator=" + std::string(kOwnLocator) + "\r\nMyQRG=144.800\r\n";
}

// The position has to fall in kDxLocator. Counted from 180 W and the south pole it is 107.97 and
// 139.06 degrees: the first gives F (5 * 20), 3 (3 * 2) and X, the second N (13 * 10), 9 and B, so
// FN39XB.
std::string dx_packet(std::string_view callsign) {
    return std::string(callsign) + ">APRS,WIDE1-1:!4903.50N/07201.75W-fault test\r\n";
}

std::string dx_datagram(std::string_view callsign) {
    return "APRS|" + std::string(kOwnCallsign) + "|" + std::string(kOwnLocator) + "|144800|" +
           std::string(callsign) + "|" + std::string(kDxLocator) + "|" + app_version();
}

long process_memory_kb(qint64 pid, std::string_view field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string wanted = std::string(field) + ":";
    // Reads word by word: in "VmRSS: 5120 kB" the name with its colon is one word and the number
    // is the next.
    for (std::string word; status >> word;) {
        if (word == wanted) {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return 0;
}

FaultStation::FaultStation() : folder_(dir_.file("data")) {
    QDir().mkpath(QString::fromStdString(folder_));
    std::ofstream(config_path(), std::ios::binary) << fault_config(false);
    collector_.bind(QHostAddress::LocalHost, 0);
}

FaultStation::~FaultStation() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void FaultStation::start(const QStringList& arguments, bool quiet_output) {
    run(QStringList{"--server", "--port", "0"} + arguments, quiet_output);
    // Also stops waiting when the program has ended, which leaves port_ at 0. With `quiet_output`,
    // output() gets standard error alone, so the port has to be told there.
    wait_for([&] { return told_server_port(output()) != 0 || !alive(); }, 20000);
    port_ = told_server_port(output());
}

void FaultStation::start_client(quint16 server_port, const QStringList& arguments,
                                bool quiet_output) {
    run(QStringList{"--client", "--host", "127.0.0.1", "--port", QString::number(server_port)} +
            arguments,
        quiet_output);
}

void FaultStation::start_kiss(quint16 tnc_port, const QStringList& arguments, bool quiet_output) {
    run(QStringList{"--kiss", "127.0.0.1:" + QString::number(tnc_port)} + arguments, quiet_output);
}

void FaultStation::run(const QStringList& arguments, bool quiet_output) {
    QStringList all{"monitor", "--data-dir", QString::fromStdString(folder_), "--spot-host",
                    "127.0.0.1:" + QString::number(collector_.localPort())};
    if (quiet_output)
        process_.setStandardOutputFile(QProcess::nullDevice());
    // The modifier runs between fork and exec, where only async-signal-safe calls are allowed.
    if (child_setup_)
        process_.setChildProcessModifier(child_setup_);
    // A small quarantine, so that a sanitizer build's memory figures mean what they say.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Options already set by the caller are kept, and the new one is added behind them after a
    // colon.
    const QString asan = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "quarantine_size_mb=8");
    // Learned locators are saved soon, so that the tests can look for them in config.ini.
    environment.insert(QString::fromLatin1(link::kTestTimingVariable),
                       "learned_save_ms=200," + test_timing_);
    process_.setProcessEnvironment(environment);
    process_.start(cli_program(), all + arguments);
    process_.waitForStarted(10000);
}

bool FaultStation::ends_with_status(int status, int timeout_ms) {
    return process_.waitForFinished(timeout_ms) && process_.exitStatus() == QProcess::NormalExit &&
           process_.exitCode() == status;
}

bool FaultStation::stop() {
    // A program that has already ended by itself counts as a failed stop.
    if (!alive())
        return false;
    ::kill(static_cast<pid_t>(pid()), SIGTERM);
    return process_.waitForFinished(20000) && process_.exitStatus() == QProcess::NormalExit &&
           process_.exitCode() == 0;
}

std::string FaultStation::output() {
    // Reading empties the QProcess buffers, so the text is kept in out_. Standard error is added
    // after standard output, so the order in time between the two is lost.
    out_ += process_.readAllStandardOutput().toStdString();
    out_ += process_.readAllStandardError().toStdString();
    return out_;
}

bool FaultStation::connect_device(QTcpSocket& device, std::string_view callsign) {
    const bool connected = wait_for(
        [&] {
            // Tries again only after a refused or dropped attempt, not while one is under way.
            if (device.state() == QAbstractSocket::UnconnectedState)
                device.connectToHost(QHostAddress::LocalHost, port_);
            return device.state() == QAbstractSocket::ConnectedState;
        },
        10000);
    if (!connected)
        return false;
    send(device, "user " + std::string(callsign) + " pass " +
                     std::to_string(aprs_passcode(callsign)) + " vers fault 1.0\r\n");
    std::string received;
    const std::string verified = "# logresp " + std::string(callsign) + " verified";
    return wait_for(
        [&] {
            received += device.readAll().toStdString();
            return received.find(verified) != std::string::npos;
        },
        10000);
}

void FaultStation::send(QTcpSocket& device, std::string_view bytes) {
    device.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Writes what the socket takes now; the rest goes out as the event loop runs.
    device.flush();
}

bool FaultStation::spot_arrives(std::string_view callsign, int timeout_ms) {
    const std::string expected = dx_datagram(callsign);
    bool found = false;
    wait_for(
        [&] {
            // Empties the queue even after a match and throws the other spots away. When two are
            // waiting, asking for the first loses the second, so a test asks for one spot before
            // it sends the packet of the next.
            while (collector_.hasPendingDatagrams()) {
                if (collector_.receiveDatagram().data().toStdString() == expected)
                    found = true;
            }
            return found;
        },
        timeout_ms);
    return found;
}

bool FaultStation::stored_soon(std::string_view callsign, std::string_view locator,
                               int timeout_ms) {
    return wait_for([&] { return stored_locator(callsign) == locator; }, timeout_ms);
}

std::string FaultStation::stored_locator(std::string_view callsign) const {
    // Opened anew on each call, so that stored_soon sees what the program has saved since the last
    // look.
    settings::Settings store(folder_);
    return store.lookup_station_locator(callsign);
}

}  // namespace quorvane::test

/*
 * Plays one TCP client that blocks on its socket in short waits instead of running an event loop.
 * While it waits for the login answer, for writes or for a pause to end, it calls while_waiting_
 * on the same thread, so the caller's own reading goes on. A login must succeed before send() is
 * used, and settle() comes before relying on what the peer has read. The seeded generator decides
 * only where the data is cut.
 */
#include "soak_device.h"

#include <QElapsedTimer>
#include <QThread>

namespace quorvane::soak {
namespace {

constexpr int kConnectTries = 150;  // the program listens again 500 ms after a device left
constexpr int kLoginWaitMs = 10000;
constexpr qint64 kMostInFlight = 64 * 1024;  // bytes written but not yet taken by the kernel
// A small kernel send buffer keeps the device close to what the program has read, so that the
// line counts (the memory baseline, the reconnections) mean what they say.
constexpr int kSendBuffer = 64 * 1024;
constexpr int kQuietMs = 600;  // the program hands lines on after 200 ms quiet

}  // namespace

Device::Device(quint16 port, std::string callsign, int passcode, unsigned seed)
    : port_(port), callsign_(std::move(callsign)), passcode_(passcode), random_(seed) {}

bool Device::connect_and_log_in() {
    // A refused connection fails at once, so 150 tries with 200 ms between them last about 30 s.
    // The abort() returns the socket to the unconnected state that the next connectToHost() needs.
    for (int i = 0; i < kConnectTries; ++i) {
        if (try_once())
            return true;
        socket_.abort();
        pause(200);
    }
    return false;
}

bool Device::try_once() {
    // The answer to an earlier login would otherwise satisfy read_until() at once.
    received_.clear();
    socket_.connectToHost(QHostAddress::LocalHost, port_);
    if (!socket_.waitForConnected(2000))
        return false;
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket_.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSendBuffer);
    const std::string login =
        "user " + callsign_ + " pass " + std::to_string(passcode_) + " vers soak 1.0\r\n";
    write_all(login.data(), login.size());
    return read_until("# logresp " + callsign_ + " verified", kLoginWaitMs);
}

bool Device::read_until(const std::string& text, int timeout_ms) {
    QElapsedTimer timer;
    timer.start();
    // The search covers all text gathered so far, so an answer split over two reads is found, as
    // is one that arrives just before the peer closes.
    while (received_.find(text) == std::string::npos) {
        if (timer.elapsed() > timeout_ms || socket_.state() != QAbstractSocket::ConnectedState)
            return false;
        socket_.waitForReadyRead(50);
        received_ += socket_.readAll().toStdString();
        if (while_waiting_)
            while_waiting_();
    }
    return true;
}

bool Device::reconnect() {
    settle();
    disconnect();
    ++reconnects_;
    return connect_and_log_in();
}

void Device::disconnect() {
    socket_.disconnectFromHost();
    if (socket_.state() != QAbstractSocket::UnconnectedState)
        socket_.waitForDisconnected(5000);
    socket_.abort();
}

void Device::write_all(const char* data, std::size_t size) {
    socket_.write(data, static_cast<qint64>(size));
    // Returns with up to 64 KiB still queued in the socket; wait_written() is what empties it.
    while (socket_.bytesToWrite() > kMostInFlight &&
           socket_.state() == QAbstractSocket::ConnectedState) {
        socket_.waitForBytesWritten(50);
        if (while_waiting_)
            while_waiting_();
    }
    socket_.readAll();  // greetings and keep-alives
}

void Device::wait_written() {
    while (socket_.bytesToWrite() > 0 && socket_.state() == QAbstractSocket::ConnectedState) {
        socket_.waitForBytesWritten(50);
        if (while_waiting_)
            while_waiting_();
    }
}

void Device::pause(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QThread::msleep(std::min<qint64>(20, ms - timer.elapsed()));
        if (while_waiting_)
            while_waiting_();
    }
}

void Device::send(const std::string& bytes, CutStyle style) {
    if (style == CutStyle::kBurst) {
        write_all(bytes.data(), bytes.size());
        return;
    }
    for (std::size_t at = 0; at < bytes.size();) {
        // Pieces are 1 to 1500 bytes and the last is shortened to fit: 2000 bytes with a first
        // draw of 1499 give 1500, then at most 500. A cut may fall anywhere, even between CR and
        // LF.
        const std::size_t piece = std::min<std::size_t>(1 + random_() % 1500, bytes.size() - at);
        write_all(bytes.data() + at, piece);
        socket_.flush();
        socket_.waitForBytesWritten(20);
        if (while_waiting_)
            while_waiting_();
        at += piece;
    }
}

void Device::settle() {
    // The quiet time must start after the last queued byte has left, or the pause would overlap
    // with data still going out.
    wait_written();
    pause(kQuietMs);
    socket_.readAll();
}

}  // namespace quorvane::soak

/*
 * Presents a serial port as a link with socket-like states: connect() moves from closed to
 * connecting and queues the real open, which ends in connected or error. Received data and later
 * failures then come through the port's signals. Each close() raises a generation number that
 * makes queued steps stale, and it is the only way back from the error state to one where
 * connect() works.
 */
#include "link/serial_endpoint.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

namespace quorvane::link {
namespace {

// Qt's serial port error as the numbered error the link reports (serial:: numbers, and 10060
// for a time-out).
SocketError socket_error_from_serial(QSerialPort::SerialPortError error) {
    using E = QSerialPort::SerialPortError;
    switch (error) {
        case E::DeviceNotFoundError:
            return socket_error(serial::kDeviceNotFound);
        case E::PermissionError:
            return socket_error(serial::kDeviceUnusable);
        case E::ResourceError:
            return socket_error(serial::kDeviceRemoved);
        case E::ReadError:
        case E::WriteError:
            return socket_error(serial::kDeviceIoFailed);
        case E::UnsupportedOperationError:
            return socket_error(serial::kSettingsRefused);
        case E::TimeoutError:
            return socket_error(winsock::kTimedOut);
        // Covers the codes not listed, OpenError for one.
        default:
            return socket_error(serial::kDeviceFailed);
    }
}

}  // namespace

struct SerialEndpoint::Impl {
    Events events;
    QObject context;  // receives the port's signals and the queued events
    QSerialPort port;
    std::string device;
    std::int32_t baud;
    int state = kClosed;
    // Counts closes: what was queued before one is dropped.
    unsigned generation = 0;

    Impl(std::string d, std::int32_t b) : device(std::move(d)), baud(b) {
        // Bounds what Qt holds unread, and with it the size of one get_data() result.
        port.setReadBufferSize(kReadChunk);
        QObject::connect(&port, &QIODevice::readyRead, &context, [this] {
            if (state == kConnected && events.data_arrival)
                events.data_arrival(static_cast<int>(port.bytesAvailable()));
        });
        QObject::connect(&port, &QSerialPort::errorOccurred, &context,
                         [this](QSerialPort::SerialPortError error) { failed(error); });
    }

    // The port is destroyed after this body and closes then; disconnecting first keeps its signals
    // from reaching a half-destroyed Impl.
    ~Impl() { QObject::disconnect(&port, nullptr, &context, nullptr); }

    // Qt reports a failure of the open device (unplugged, an input/output error) from inside its
    // own handling, and may report it again until the device is closed: the handlers hear it
    // once, from the event loop.
    void failed(QSerialPort::SerialPortError error) {
        // While open() runs the state is still kConnecting, so a failed open is ignored here and
        // reported by open() alone.
        if (state != kConnected || error == QSerialPort::NoError ||
            error == QSerialPort::NotOpenError)
            return;
        // Set at once rather than in the queued call: repeated reports then stop at the check
        // above, and sending and reading are refused meanwhile.
        state = kError;
        const SocketError reported = socket_error_from_serial(error);
        // With `context` as receiver, the call is dropped if the Impl is destroyed before it runs.
        QTimer::singleShot(0, &context, [this, reported, g = generation] {
            if (g == generation && state == kError && events.error)
                events.error(reported);
        });
    }

    void open() {
        port.setPortName(
            QString::fromLocal8Bit(device.data(), static_cast<qsizetype>(device.size())));
        port.setBaudRate(baud);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        port.setFlowControl(QSerialPort::NoFlowControl);
        if (!port.open(QIODevice::ReadWrite)) {
            state = kError;
            // Read before clearError(), which would reset it to NoError.
            const SocketError error = socket_error_from_serial(port.error());
            port.clearError();
            if (events.error)
                events.error(error);
            return;
        }
        // Set before the event, so that a handler can already send.
        state = kConnected;
        if (events.connect)
            events.connect();
    }
};

SerialEndpoint::SerialEndpoint(std::string device, std::int32_t baud)
    : impl_(std::make_unique<Impl>(std::move(device), baud)) {}

SerialEndpoint::~SerialEndpoint() = default;

void SerialEndpoint::set_events(Events events) {
    impl_->events = std::move(events);
}

int SerialEndpoint::state() const {
    return impl_->state;
}

std::optional<SocketError> SerialEndpoint::connect() {
    // This refuses the error state too: after a failure, close() has to come before another
    // connect().
    if (impl_->state != kClosed)
        return socket_error(winsock::kInvalidOperation);
    // Reported directly, with no event, and the state stays closed.
    if (impl_->device.empty())
        return socket_error(serial::kDeviceNotFound);
    impl_->state = kConnecting;
    // Queued, so that no event reaches the caller before connect() has returned.
    QTimer::singleShot(0, &impl_->context, [impl = impl_.get(), g = impl_->generation] {
        // The state alone is not enough. After connect(), close(), connect() it is kConnecting
        // again, but the first queued open carries generation 0 against the current 1 and is
        // dropped.
        if (g == impl->generation && impl->state == kConnecting)
            impl->open();
    });
    return std::nullopt;
}

void SerialEndpoint::close() {
    ++impl_->generation;
    // QSerialPort treats closing a port that is not open as an error.
    if (impl_->port.isOpen())
        impl_->port.close();
    impl_->port.clearError();
    impl_->state = kClosed;
}

std::optional<SocketError> SerialEndpoint::send_data(std::string_view bytes) {
    if (impl_->state != kConnected)
        return socket_error(winsock::kWrongState);
    // A count of 0 or more means Qt took the bytes into its buffer; a failure while they are
    // written out arrives later through failed().
    if (impl_->port.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0)
        return socket_error_from_serial(impl_->port.error());
    return std::nullopt;
}

std::string SerialEndpoint::get_data() {
    if (impl_->state != kConnected)
        return {};
    const QByteArray data = impl_->port.readAll();  // at most kReadChunk: the read buffer's size
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

}  // namespace quorvane::link

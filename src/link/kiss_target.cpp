#include "link/kiss_target.h"

#include <limits>

#include "link/port_text.h"
#include "link/serial_endpoint.h"
#include "link/tcp_endpoint.h"

namespace quorvane::link {

std::unique_ptr<ByteStream> make_kiss_endpoint(const KissTarget& target) {
    if (target.transport == KissTransport::kSerial)
        return std::make_unique<SerialEndpoint>(target.device, target.baud);
    auto endpoint = std::make_unique<TcpEndpoint>();
    endpoint->set_remote_host(target.host);
    endpoint->set_remote_port(target.port);
    return endpoint;
}

BaudConversion baud_from_text(std::string_view text) {
    const WholeConversion whole =
        whole_from_text(text, 1, std::numeric_limits<std::int32_t>::max());
    return {whole.value, whole.error};
}

namespace {

KissTargetReading failed(KissField field, SocketError error) {
    return {std::nullopt, field, std::move(error)};
}

KissTargetReading serial_target(const Options& options) {
    if (options.kiss_device.empty())
        return failed(KissField::kDevice, socket_error(serial::kDeviceNotFound));
    const BaudConversion baud = baud_from_text(options.kiss_baud);
    if (baud.error)
        return failed(KissField::kSpeed, *baud.error);
    KissTarget target;
    target.transport = KissTransport::kSerial;
    target.device = options.kiss_device;
    target.baud = baud.baud;
    return {std::move(target), {}, {}};
}

KissTargetReading tcp_target(const Options& options) {
    const PortConversion port = port_from_text(options.kiss_port);
    if (port.error)
        return failed(KissField::kPort, *port.error);
    KissTarget target;
    target.host = options.kiss_host;
    target.port = port.port;
    return {std::move(target), {}, {}};
}

}  // namespace

KissTargetReading kiss_target_from(const Options& options) {
    return options.kiss_serial ? serial_target(options) : tcp_target(options);
}

std::string kiss_target_text(const Options& options) {
    if (options.kiss_serial)
        return options.kiss_device + " at " + options.kiss_baud + " baud";
    return options.kiss_host + " port " + options.kiss_port;
}

}  // namespace quorvane::link

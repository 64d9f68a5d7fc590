/*
 * Maps one Qt error code to one Winsock-numbered error through a single switch, without state, so
 * callers report the same numbers whatever Qt calls the failure.
 */
#include "link/qt_socket_error.h"

namespace quorvane::link {

SocketError socket_error_from_qt(QAbstractSocket::SocketError error) {
    using E = QAbstractSocket::SocketError;
    switch (error) {
        case E::ConnectionRefusedError:
            return socket_error(winsock::kRefused);
        // Qt also raises this when the peer closes in an orderly way, so a plain goodbye is
        // numbered as a reset too.
        case E::RemoteHostClosedError:
            return socket_error(winsock::kConnectionReset);
        case E::HostNotFoundError:
            return socket_error(winsock::kHostNotFound);
        case E::SocketAccessError:
            return socket_error(winsock::kPermissionDenied);
        case E::SocketResourceError:
            return socket_error(winsock::kNoBufferSpace);
        case E::SocketTimeoutError:
            return socket_error(winsock::kTimedOut);
        case E::DatagramTooLargeError:
            return socket_error(winsock::kMessageTooLong);
        case E::NetworkError:
            return socket_error(winsock::kNetworkDown);
        case E::AddressInUseError:
            return socket_error(winsock::kAddressInUse);
        case E::SocketAddressNotAvailableError:
            return socket_error(winsock::kAddressNotAvailable);
        case E::UnsupportedSocketOperationError:
            return socket_error(winsock::kNotSupported);
        case E::TemporaryError:
            return socket_error(winsock::kWouldBlock);
        // Qt's code for an operation tried in a state that does not permit it.
        case E::OperationError:
            return socket_error(winsock::kWrongState);
        // Whatever is not listed above, such as the proxy and TLS errors, counts as an aborted
        // connection.
        default:
            return socket_error(winsock::kConnectionAborted);
    }
}

}  // namespace quorvane::link

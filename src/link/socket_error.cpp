/*
 * Turns Qt's socket errors into Winsock numbers and pairs each number with an English description.
 * A Qt error first goes through number_of(), which reads Qt's text only for NetworkError, since
 * that code covers several causes. The resulting number then takes the same table lookup as one
 * given directly to socket_error(). The functions keep no state between calls.
 */
#include "link/socket_error.h"

#include <array>
#include <string_view>

namespace quorvane::link {
namespace {

struct Described {
    int number;
    std::string_view description;
};

// Searched from the top by number, so the order is free, but a number entered twice would only
// ever show its first description. The views point at string literals, which live as long as the
// program.
constexpr std::array kDescriptions{
    Described{winsock::kTypeMismatch, "Type mismatch"},
    Described{winsock::kInvalidPropertyValue, "Invalid property value"},
    Described{winsock::kWrongState,
              "Wrong protocol or connection state for the requested transaction or request"},
    Described{winsock::kInvalidOperation, "Invalid operation at current state"},
    Described{winsock::kPermissionDenied, "Permission denied"},
    Described{10022, "Invalid argument"},
    Described{10035, "Resource temporarily unavailable"},
    Described{10040, "Message too long"},
    Described{10045, "Operation not supported"},
    Described{winsock::kAddressInUse, "Address in use"},
    Described{winsock::kAddressNotAvailable, "Address not available"},
    Described{10050, "Network is down"},
    Described{10051, "Network is unreachable"},
    Described{winsock::kConnectionAborted, "Connection aborted"},
    Described{winsock::kConnectionReset, "Connection reset by peer"},
    Described{winsock::kNoBufferSpace, "No buffer space available"},
    Described{winsock::kTimedOut, "Connection timed out"},
    Described{winsock::kRefused, "Connection refused"},
    Described{10065, "No route to host"},
    Described{winsock::kHostNotFound, "Host not found"},
    Described{11002, "Host not found, or server failure"},
};

// Matches fragments of Qt's wording without regard to case: "Connection timed out" gives 10060.
// Text that holds none of the fragments, an empty one included, gives 10050, the general network
// failure.
int number_of_network_error(const QString& qt_text) {
    if (qt_text.contains(QLatin1String("timed out"), Qt::CaseInsensitive))
        return winsock::kTimedOut;
    if (qt_text.contains(QLatin1String("host unreachable"), Qt::CaseInsensitive))
        return 10065;
    if (qt_text.contains(QLatin1String("network unreachable"), Qt::CaseInsensitive))
        return 10051;
    if (qt_text.contains(QLatin1String("address in use"), Qt::CaseInsensitive)) {
        return winsock::kAddressInUse;
    }
    return 10050;
}

int number_of(QAbstractSocket::SocketError error, const QString& qt_text) {
    using E = QAbstractSocket::SocketError;
    switch (error) {
        case E::ConnectionRefusedError:
            return winsock::kRefused;
        // Qt uses this code for an orderly close as well as a reset; connection_end_error() tells
        // the two apart before it would get here.
        case E::RemoteHostClosedError:
            return winsock::kConnectionReset;
        case E::HostNotFoundError:
            return winsock::kHostNotFound;
        case E::SocketAccessError:
            return winsock::kPermissionDenied;
        case E::SocketResourceError:
            return winsock::kNoBufferSpace;
        case E::SocketTimeoutError:
            return winsock::kTimedOut;
        case E::DatagramTooLargeError:
            return 10040;
        case E::NetworkError:
            return number_of_network_error(qt_text);
        case E::AddressInUseError:
            return winsock::kAddressInUse;
        case E::SocketAddressNotAvailableError:
            return winsock::kAddressNotAvailable;
        case E::UnsupportedSocketOperationError:
            return 10045;
        case E::TemporaryError:
            return 10035;
        case E::OperationError:
            return winsock::kWrongState;
        // Codes without a case of their own, such as Qt's TLS and proxy failures, count as an
        // aborted connection, 10053.
        default:
            return winsock::kConnectionAborted;
    }
}

}  // namespace

SocketError socket_error(int number) {
    for (const Described& d : kDescriptions) {
        if (d.number == number)
            return {number, std::string(d.description)};
    }
    // An unlisted number is kept, so the caller can still act on it; only the description is
    // generic.
    return {number, "Unknown socket error"};
}

SocketError socket_error_from_qt(QAbstractSocket::SocketError error, const QString& qt_text) {
    return socket_error(number_of(error, qt_text));
}

}  // namespace quorvane::link

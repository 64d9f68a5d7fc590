/*
 * Turns error numbers into the number and description pair shown to the user, by way of two
 * constant tables. An errno value is first translated to a Winsock number, which then goes through
 * the same description lookup as a number passed in directly. Both lookups have a fallback, so a
 * caller gets a filled-in description whatever number it passes.
 */
#include "common/socket_error.h"

#include <array>
#include <cerrno>
#include <string_view>

namespace quorvane {
namespace {

struct Described {
    int number;
    std::string_view description;
};

// The array's length is deduced from its rows, so a new number needs just a row here; without one
// it is described as unknown. Serial and Winsock numbers share the table, so they must not
// overlap: the first match wins.
constexpr std::array kDescriptions{
    Described{winsock::kTypeMismatch, "Type mismatch"},
    Described{winsock::kInvalidPropertyValue, "Invalid property value"},
    Described{winsock::kWrongState,
              "Wrong protocol or connection state for the requested transaction or request"},
    Described{winsock::kInvalidOperation, "Invalid operation at current state"},
    Described{winsock::kPermissionDenied, "Permission denied"},
    Described{winsock::kInvalidArgument, "Invalid argument"},
    Described{winsock::kTooManyOpenFiles, "Too many open files"},
    Described{winsock::kWouldBlock, "Resource temporarily unavailable"},
    Described{winsock::kMessageTooLong, "Message too long"},
    Described{winsock::kNotSupported, "Operation not supported"},
    Described{winsock::kAddressFamilyNotSupported, "Address family not supported"},
    Described{winsock::kAddressInUse, "Address in use"},
    Described{winsock::kAddressNotAvailable, "Address not available"},
    Described{winsock::kNetworkDown, "Network is down"},
    Described{winsock::kNetworkUnreachable, "Network is unreachable"},
    Described{winsock::kConnectionAborted, "Connection aborted"},
    Described{winsock::kConnectionReset, "Connection reset by peer"},
    Described{winsock::kNoBufferSpace, "No buffer space available"},
    Described{winsock::kTimedOut, "Connection timed out"},
    Described{winsock::kRefused, "Connection refused"},
    Described{winsock::kHostUnreachable, "No route to host"},
    Described{winsock::kHostNotFound, "Host not found"},
    Described{winsock::kHostNotFoundOrServerFailure, "Host not found, or server failure"},
    Described{serial::kDeviceNotFound, "Serial device not found"},
    Described{serial::kDeviceUnusable,
              "Serial device busy or not permitted (another program has it open, or the user is "
              "not in the dialout group)"},
    Described{serial::kDeviceRemoved, "Serial device removed"},
    Described{serial::kDeviceIoFailed, "Serial device input/output error"},
    Described{serial::kSettingsRefused, "Serial device refuses the speed or line settings"},
    Described{serial::kDeviceFailed, "Serial device failure"},
};

struct FromErrno {
    int error_number;
    int winsock_number;
};

// Several errno values may share one Winsock number: EPIPE and ECONNRESET both become 10054,
// EMFILE and ENFILE both 10024. The original errno cannot be recovered from the result. No row
// leads to a serial number, so a serial failure has to be given to socket_error by its own number.
constexpr std::array kFromErrno{
    FromErrno{ECONNREFUSED, winsock::kRefused},
    FromErrno{ETIMEDOUT, winsock::kTimedOut},
    FromErrno{ENETUNREACH, winsock::kNetworkUnreachable},
    FromErrno{EHOSTUNREACH, winsock::kHostUnreachable},
    FromErrno{ENETDOWN, winsock::kNetworkDown},
    FromErrno{ECONNRESET, winsock::kConnectionReset},
    FromErrno{EPIPE, winsock::kConnectionReset},
    FromErrno{ECONNABORTED, winsock::kConnectionAborted},
    FromErrno{EADDRINUSE, winsock::kAddressInUse},
    FromErrno{EADDRNOTAVAIL, winsock::kAddressNotAvailable},
    FromErrno{EACCES, winsock::kPermissionDenied},
    FromErrno{EPERM, winsock::kPermissionDenied},
    FromErrno{ENOBUFS, winsock::kNoBufferSpace},
    FromErrno{ENOMEM, winsock::kNoBufferSpace},
    FromErrno{EMFILE, winsock::kTooManyOpenFiles},
    FromErrno{ENFILE, winsock::kTooManyOpenFiles},
    FromErrno{EAFNOSUPPORT, winsock::kAddressFamilyNotSupported},
    FromErrno{EINVAL, winsock::kInvalidArgument},
    FromErrno{EMSGSIZE, winsock::kMessageTooLong},
    FromErrno{EAGAIN, winsock::kWouldBlock},
};

}  // namespace

SocketError socket_error(int number) {
    for (const Described& d : kDescriptions) {
        if (d.number == number)
            return {number, std::string(d.description)};
    }
    // The unknown number is kept in the result, so it can still be reported beside the general
    // text.
    return {number, "Unknown socket error"};
}

// ECONNREFUSED, for example, becomes 10061 here, and socket_error then adds "Connection refused".
SocketError socket_error_from_errno(int error_number) {
    for (const FromErrno& e : kFromErrno) {
        if (e.error_number == error_number)
            return socket_error(e.winsock_number);
    }
    // An errno without a row is reported as 10050, "Network is down", and its own value is lost;
    // ENOENT ends up here, for instance.
    return socket_error(winsock::kNetworkDown);
}

}  // namespace quorvane

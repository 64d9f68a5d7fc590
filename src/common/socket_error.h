// Socket and serial device failures as the Winsock-style numbers and plain English descriptions
// the user sees: every number the system uses is named here.
#pragma once

#include <string>

namespace quorvane {

// A failure of a socket step, with its number and description.
struct SocketError {
    int number = 0;
    std::string description;
};

namespace winsock {
inline constexpr int kTypeMismatch = 13;
inline constexpr int kInvalidPropertyValue = 380;
inline constexpr int kPermissionDenied = 10013;
inline constexpr int kInvalidArgument = 10022;
inline constexpr int kTooManyOpenFiles = 10024;
inline constexpr int kWouldBlock = 10035;
inline constexpr int kMessageTooLong = 10040;
inline constexpr int kNotSupported = 10045;
inline constexpr int kAddressFamilyNotSupported = 10047;
inline constexpr int kAddressInUse = 10048;
inline constexpr int kAddressNotAvailable = 10049;
inline constexpr int kNetworkDown = 10050;
inline constexpr int kNetworkUnreachable = 10051;
inline constexpr int kConnectionAborted = 10053;
inline constexpr int kConnectionReset = 10054;
inline constexpr int kNoBufferSpace = 10055;
inline constexpr int kTimedOut = 10060;
inline constexpr int kRefused = 10061;
inline constexpr int kHostUnreachable = 10065;
inline constexpr int kHostNotFound = 11001;
inline constexpr int kHostNotFoundOrServerFailure = 11002;
inline constexpr int kWrongState = 40006;
inline constexpr int kInvalidOperation = 40020;
}  // namespace winsock

// A serial device's failures (a KISS TNC on a serial port), numbered in the same family.
namespace serial {
inline constexpr int kDeviceNotFound = 8002;   // no such device: unplugged, or a wrong path
inline constexpr int kDeviceUnusable = 8005;   // busy, or no permission (the dialout group)
inline constexpr int kDeviceRemoved = 8012;    // it went away while open: unplugged
inline constexpr int kDeviceIoFailed = 8015;   // a read or write failed
inline constexpr int kSettingsRefused = 8018;  // the device takes no such speed or line setting
inline constexpr int kDeviceFailed = 8020;     // any other failure of the device
}  // namespace serial

// The error with `number` and its description ("Unknown socket error" for a number not named).
SocketError socket_error(int number);

// An operating system error number (errno) of a socket call as the Winsock error it stands for.
SocketError socket_error_from_errno(int error_number);

}  // namespace quorvane

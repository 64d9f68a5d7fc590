// Socket failures as Winsock numbers with plain English descriptions: the numbers the link acts on
// and shows to the user.
#pragma once

#include <string>

#include <QAbstractSocket>

namespace quorvane::link {

struct SocketError {
    int number = 0;
    std::string description;
};

namespace winsock {
inline constexpr int kTypeMismatch = 13;
inline constexpr int kInvalidPropertyValue = 380;
inline constexpr int kWrongState = 40006;
inline constexpr int kInvalidOperation = 40020;
inline constexpr int kNoBufferSpace = 10055;
inline constexpr int kConnectionAborted = 10053;
inline constexpr int kConnectionReset = 10054;
inline constexpr int kTimedOut = 10060;
inline constexpr int kRefused = 10061;
inline constexpr int kAddressInUse = 10048;
inline constexpr int kAddressNotAvailable = 10049;
inline constexpr int kPermissionDenied = 10013;
inline constexpr int kHostNotFound = 11001;
}  // namespace winsock

// The error with `number` and its description.
SocketError socket_error(int number);

// Qt's socket error as the Winsock error it stands for. `qt_text` (Qt's own wording) tells apart
// the causes Qt files under one code, such as a connect that timed out.
SocketError socket_error_from_qt(QAbstractSocket::SocketError error, const QString& qt_text);

}  // namespace quorvane::link

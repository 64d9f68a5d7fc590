// Qt's socket errors as the Winsock errors they stand for.
#pragma once

#include <QAbstractSocket>

#include "common/socket_error.h"

namespace quorvane::link {

// By Qt's error code alone; Qt files several causes under NetworkError, which counts as
// "Network is down".
SocketError socket_error_from_qt(QAbstractSocket::SocketError error);

}  // namespace quorvane::link

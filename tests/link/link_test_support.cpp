/*
 * Helps the link tests split a pane's text into lines and break a TCP connection abruptly from
 * either end of it.
 */
#include "link/link_test_support.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>

namespace quorvane::link::test {
std::vector<std::string> pane_lines(const std::string& pane_text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < pane_text.size()) {
        // The CR LF comes before its line, so it is skipped first: "\r\nA\r\n\r\nB" gives A, an
        // empty line and B.
        if (pane_text.compare(start, 2, "\r\n") == 0)
            start += 2;
        const std::size_t next = pane_text.find("\r\n", start);
        lines.push_back(pane_text.substr(start, next - start));
        if (next == std::string::npos)
            break;
        start = next;
    }
    return lines;
}

void reset_connection(QTcpSocket& socket) {
    // Lingering for zero seconds makes the close send a reset instead of an orderly end, so it
    // must be set before abort() closes the descriptor.
    const linger reset_on_close{1, 0};
    ::setsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER,
                 &reset_on_close, sizeof reset_on_close);
    socket.abort();
}

bool abort_connections_to(std::uint16_t port) {
    if (::geteuid() != 0)
        return false;
    QProcess ss;
    ss.start(QStringLiteral("ss"),
             {"-K", "-t", "dst", "127.0.0.1", "dport", "=", QString::number(port)});
    if (!ss.waitForFinished(10000) || ss.exitStatus() != QProcess::NormalExit)
        return false;
    // ss lists what it killed; a kernel without the means lists nothing.
    return ss.exitCode() == 0 &&
           ss.readAllStandardOutput().contains(":" + QByteArray::number(port));
}

}  // namespace quorvane::link::test

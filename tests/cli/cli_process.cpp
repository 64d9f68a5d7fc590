/*
 * Runs programs as child processes and gathers what they write. run_program starts one, feeds its
 * input and waits for its end, while wait_for_told_port follows one that keeps running; both add
 * output through collect. VirtualDisplay keeps an Xvfb going for window programs. The waits have
 * time limits, so a stuck child does not hold up a test forever.
 */
#include "cli/cli_process.h"

#include <QDeadlineTimer>

#include "support/test_environment.h"
#include "support/told_port.h"

namespace quorvane::test {

// Tests replace "IpPort=1448" and "MonitorOnStarup=0" by exact text and append further lines, so
// these spellings and the final line end must stay.
const std::string kOwnConfig =
    "[OPTIONS]\r\nServer=0\r\nIpAddress=127.0.0.1\r\nIpPort=1448\r\nConnString=\r\n"
    "MonitorOnStarup=0\r\nTrace=0\r\nMyStationId=OWN1\r\nMyLocator=JN58TD\r\nMyQRG=144.800\r\n";

QString cli_program() {
    const QString other = qEnvironmentVariable("QUORVANE_TEST_CLI");
    return other.isEmpty() ? QString::fromStdString(binary_dir() + "/bin/quorvane-cli") : other;
}

void collect(QProcess& process, std::string& out, std::string& err) {
    out += process.readAllStandardOutput().toStdString();
    err += process.readAllStandardError().toStdString();
}

quint16 wait_for_told_port(QProcess& process, std::string& out, std::string& err, int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    collect(process, out, err);
    while (told_server_port(err) == 0 && process.state() != QProcess::NotRunning &&
           !deadline.hasExpired()) {
        // The port is told on standard error, which does not end this wait for standard output, so
        // the wait is kept short.
        process.waitForReadyRead(20);  // reads standard error too while it waits
        collect(process, out, err);
    }
    return told_server_port(err);
}

VirtualDisplay::~VirtualDisplay() {
    end();
}

bool VirtualDisplay::start() {
    server_.start(QStringLiteral("Xvfb"),
                  {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    if (!server_.waitForStarted(10000))
        return false;
    // Xvfb writes the number of the display it took, and a line end, once it is ready.
    QByteArray number;
    const QDeadlineTimer deadline(20000);
    // The number can arrive in pieces: without the line end, the "1" of "12" would pass for the
    // display.
    while (!number.contains('\n') && server_.state() == QProcess::Running &&
           !deadline.hasExpired()) {
        server_.waitForReadyRead(100);
        number += server_.readAllStandardOutput();
    }
    if (!number.contains('\n'))
        return false;
    name_ = QStringLiteral(":") + QString::fromLatin1(number.left(number.indexOf('\n')));
    return true;
}

bool VirtualDisplay::end() {
    if (server_.state() == QProcess::NotRunning)
        return true;
    server_.terminate();
    return server_.waitForFinished(10000);
}

Finished run_cli(const QStringList& arguments, const std::string& input, int timeout_ms) {
    return run_program(cli_program(), arguments, input, timeout_ms);
}

Finished run_program(const QString& program, const QStringList& arguments, const std::string& input,
                     int timeout_ms) {
    QProcess process;
    process.start(program, arguments);
    Finished result;
    // A program that did not start is told by exit_code -1 with crashed false.
    if (!process.waitForStarted(10000))
        return result;
    process.write(input.data(), static_cast<qint64>(input.size()));
    // Marks the end of the input; a program that reads to the end would otherwise wait until the
    // timeout.
    process.closeWriteChannel();
    // A program killed here is reported as crashed, and what it wrote until then is still
    // collected.
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished(5000);
    }
    collect(process, result.out, result.err);
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exit_code = process.exitCode();
    return result;
}

}  // namespace quorvane::test

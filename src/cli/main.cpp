#include <QCoreApplication>

#include <csignal>

#include "app/command_line.h"
#include "cli/cli_command_line.h"
#include "cli/map_output.h"
#include "common/version.h"

int main(int argc, char** argv) {
    quorvane::cli::ReplayMap map;
    // Past a file-size limit (ulimit -f, a service's LimitFSIZE=) a write must fail, not end the
    // program: the config.ini save then keeps the old file, and a trace line is dropped.
    std::signal(SIGXFSZ, SIG_IGN);
    int status = 0;
    {
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("quorvane-cli"));
        QCoreApplication::setApplicationVersion(QString::fromUtf8(
            quorvane::kAppVersion.data(), static_cast<qsizetype>(quorvane::kAppVersion.size())));
        status = quorvane::cli::run_cli(QCoreApplication::arguments(), &map);
    }
    // The PNG map's module makes an application object of its own, for the fonts.
    if (status == quorvane::app::kExitOk)
        status = map.draw_pending();
    return status;
}

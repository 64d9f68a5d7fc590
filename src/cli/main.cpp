#include <QCoreApplication>

#include "cli/cli_command_line.h"
#include "common/version.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-cli"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(
        quorvane::kAppVersion.data(), static_cast<qsizetype>(quorvane::kAppVersion.size())));
    return quorvane::cli::run_cli(QCoreApplication::arguments());
}

// The window program: the station in one window.
#include <QApplication>
#include <QStringList>
#include <string_view>

#include <csignal>

#include "app/command_line.h"
#include "app/station.h"
#include "common/clock.h"
#include "gui/application_setup.h"
#include "gui/document_opener.h"
#include "gui/ending_guard.h"
#include "gui/form1.h"
#include "gui/message_box_prompt.h"

namespace {

// --help and --version need no display: they are answered before Qt looks for one, so that
// they work on a box without a desktop too.
bool asks_for_help_or_version(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h" || argument == "--version")
            return true;
    }
    return false;
}

int answer_help_or_version(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    quorvane::app::StationConfig unused;
    return quorvane::app::parse_window_command_line(arguments, unused)
        .value_or(quorvane::app::kExitOk);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quorvane;
    if (asks_for_help_or_version(argc, argv))
        return answer_help_or_version(argc, argv);
    // Past a file-size limit (ulimit -f, a service's LimitFSIZE=) a write must fail, not end the
    // program: the config.ini save then keeps the old file, and a trace line is dropped.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    gui::set_up_application();

    app::StationConfig config;
    if (const auto status = app::parse_window_command_line(QApplication::arguments(), config)) {
        return *status;
    }

    SystemClock clock;
    gui::MessageBoxPrompt prompt;
    app::Station station(std::move(config), prompt, clock);
    // A second window, or a window beside quorvane-cli monitor, would listen, learn and save
    // beside the first: it says which program holds the folder, and ends.
    if (!station.claim_data_folder())
        return app::kExitRefused;
    station.set_document_opener(gui::open_document);

    gui::Form1 form(station);
    prompt.set_parent(&form);
    form.load();
    form.show();
    const gui::EndingGuard guard(station);
    return QApplication::exec();
}

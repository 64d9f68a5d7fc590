// The window program: the station in one window.
#include <QApplication>

#include <csignal>

#include "app/command_line.h"
#include "app/station.h"
#include "common/clock.h"
#include "gui/app_icon.h"
#include "gui/document_opener.h"
#include "gui/form1.h"
#include "gui/message_box_prompt.h"
#include "gui/window_grab.h"

int main(int argc, char** argv) {
    using namespace quorvane;
    // Past a file-size limit (ulimit -f, a service's LimitFSIZE=) a write must fail, not end the
    // program: the config.ini save then keeps the old file, and a trace line is dropped.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvane"));
    QApplication::setWindowIcon(gui::app_icon());

    app::StationConfig config;
    if (const auto status = app::parse_window_command_line(QApplication::arguments(), config)) {
        return *status;
    }

    SystemClock clock;
    gui::MessageBoxPrompt prompt;
    app::Station station(std::move(config), prompt, clock);
    station.set_document_opener(gui::open_document);

    gui::Form1 form(station);
    prompt.set_parent(&form);
    form.load();
    form.show();
    gui::grab_window_if_asked(form);
    return QApplication::exec();
}

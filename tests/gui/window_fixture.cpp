/*
 * Builds a station and its window for a test and takes them down again. The configuration is only
 * filled in at construction and reaches the station in open_window, so write_config and changes to
 * config or station_prompt belong before that call.
 */
#include "window_fixture.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <filesystem>

#include "settings/settings.h"

namespace quorvane::gui::test {

WindowTest::WindowTest() : data_folder(temp.path() + "/Quorvane") {
    config.data_folder = data_folder;
    // Spots stay on this machine and are not sent at all: the window tests count, not send.
    config.spot_destination = SpotDestination{"127.0.0.1", 7350};
    config.send_spots = false;
}

WindowTest::~WindowTest() {
    // The window was built on the station and must go before it.
    form.reset();
    station.reset();
}

void WindowTest::write_config(const std::vector<std::string>& option_lines) {
    std::filesystem::create_directories(data_folder);
    std::string text = "[OPTIONS]\r\n";
    for (const std::string& line : option_lines)
        text += line + "\r\n";
    ASSERT_TRUE(quorvane::test::write_file(config_path(), text));
}

void WindowTest::open_window() {
    station = std::make_unique<app::Station>(config, *station_prompt, clock);
    station->set_document_opener([this](const std::string& target) {
        opened.push_back(target);
        // Read at each call, so a test may change it with the window open.
        return desktop_opens;
    });
    form = std::make_unique<Form1>(*station);
    form->load();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

std::string WindowTest::saved_option(const std::string& key) const {
    settings::Settings reader(data_folder);
    return reader.read_option(key, "?");
}

std::uint16_t free_local_port() {
    QTcpServer probe;
    // Port 0 lets the system choose; a returned 0 means that listening failed.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

}  // namespace quorvane::gui::test

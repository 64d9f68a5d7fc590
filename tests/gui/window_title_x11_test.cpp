// The window titles as an X11 window manager reads them, with the program's own application
// setup, under Qt's xcb platform in Xvfb: exactly the program's titles, nothing appended.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/station.h"
#include "common/clock.h"
#include "gui/application_setup.h"
#include "gui/form1.h"
#include "gui/map_window.h"
#include "support/app_version.h"
#include "support/recording_prompt.h"
#include "support/temp_dir.h"
#include "support/test_environment.h"

namespace quorvane::gui {
namespace {

// The value xprop shows for `property` of `window` ("NAME(TYPE) = "VALUE""): VALUE with its
// quotes, or what xprop said when it is not of that form.
std::string x11_property(QWidget& window, const char* property) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QString::fromLatin1(property)});
    if (!xprop.waitForFinished(10000))
        return "xprop did not answer";
    const std::string shown = xprop.readAllStandardOutput().trimmed().toStdString();
    const std::size_t equals = shown.find(" = ");
    return equals == std::string::npos ? shown : shown.substr(equals + 3);
}

TEST(WindowTitleX11, TitlesAreExactlyTheProgramsOwn) {
    test::TempDir temp;
    app::StationConfig config;
    config.data_folder = temp.path() + "/Quorvane";
    config.spot_destination = SpotDestination{"127.0.0.1", 7350};
    config.send_spots = false;
    test::RecordingPrompt prompt;
    SystemClock clock;
    app::Station station(config, prompt, clock);
    Form1 form(station);
    form.load();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.open_map();
    ASSERT_NE(form.map_window(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.map_window()));

    struct Window {
        QWidget* widget;
        std::string title;
    };
    const Window windows[] = {{&form, "\"Quorvane - V " + quorvane::test::app_version() + "\""},
                              {form.map_window(), "\"Quorvane - Receptions map\""}};
    for (const Window& window : windows) {
        // The title the window manager draws (UTF-8), and the older one it falls back on.
        for (const char* property : {"_NET_WM_NAME", "WM_NAME"})
            EXPECT_EQ(x11_property(*window.widget, property), window.title) << property;
    }
}

}  // namespace
}  // namespace quorvane::gui

// Runs under xvfb-run: the real X11 platform, not the offscreen one the other window tests use.
int main(int argc, char** argv) {
    quorvane::test::pin_environment();
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (std::getenv("DISPLAY") == nullptr) {
        std::fputs("SKIP: no X display (the test runs under xvfb-run)\n", stdout);
        return 77;
    }
    QApplication application(argc, argv);
    quorvane::gui::set_up_application();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

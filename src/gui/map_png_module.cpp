// The PNG map module that quorvane-cli loads on demand: it draws with Qt Gui, which
// quorvane-cli itself does not link.
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <cstdio>
#include <memory>
#include <type_traits>

#include "draw/picture.h"
#include "draw/png_abi.h"
#include "gui/map_painter.h"

namespace {

int fail(char* error, std::size_t error_size, const char* reason) {
    if (error != nullptr && error_size > 0)
        std::snprintf(error, error_size, "%s", reason);
    return 1;
}

}  // namespace

// Text needs fonts, and fonts need a QGuiApplication: one is made for the drawing when no
// application object exists, on the offscreen platform so that no display is needed.
extern "C" Q_DECL_EXPORT int quorvane_render_map_png(const quorvane_map_picture* picture,
                                                     const char* path, char* error,
                                                     std::size_t error_size) {
    if (picture == nullptr || path == nullptr)
        return fail(error, error_size, "no map to draw");
    const quorvane::Result<quorvane::draw::Scene> scene =
        quorvane::draw::scene_from_picture(*picture);
    if (!scene.ok())
        return fail(error, error_size, scene.failure().c_str());
    std::unique_ptr<QGuiApplication> own_application;
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 3;
        static char name[] = QUORVANE_MAP_PNG_MODULE_NAME;
        static char platform_option[] = "-platform";
        static char platform[] = "offscreen";
        static char* argv[] = {name, platform_option, platform, nullptr};
        argc = 3;
        own_application = std::make_unique<QGuiApplication>(argc, argv);
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return fail(error, error_size, "a map is drawn only once the application object is gone");
    }
    const QImage image = quorvane::gui::render_scene_image(*scene);
    if (!image.save(QString::fromUtf8(path), "PNG"))
        return fail(error, error_size, "cannot write the PNG file");
    return 0;
}

static_assert(std::is_same_v<decltype(&quorvane_render_map_png), quorvane_render_map_png_fn>,
              "the module's entry point must match what quorvane-cli calls");

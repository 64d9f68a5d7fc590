/*
 * Takes a map from request to finished file in two stages. The finish calls do nothing without a
 * requested path; otherwise they write an SVG at once, or look up the PNG module and park the
 * scene. draw_pending() later loads that module and draws the parked scene. Either way the map's
 * own name is replaced only when the new content is complete.
 */
#include "cli/map_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/command_line.h"
#include "cli/output_file.h"
#include "common/atomic_file.h"
#include "common/text.h"
#include "draw/picture.h"
#include "draw/png_abi.h"
#include "draw/svg.h"

namespace quorvane::cli {
namespace {

constexpr const char* kModuleDirVariable = "QUORVANE_MAP_MODULE_DIR";

// The strict comparison keeps the subtraction from wrapping and refuses a bare ending: ".svg"
// alone is 4 characters against 4, while "a.SVG" matches.
bool ends_with_ignoring_case(std::string_view text, std::string_view ending) {
    return text.size() > ending.size() &&
           to_upper_ascii(text.substr(text.size() - ending.size())) == to_upper_ascii(ending);
}

// The module's file in `dir`, when it is there.
std::string module_in(const QString& dir) {
    const QString path = QDir(dir).filePath(QStringLiteral(QUORVANE_MAP_PNG_MODULE_NAME ".so"));
    return QFileInfo(path).isFile() ? QDir::cleanPath(path).toStdString() : std::string();
}

int map_failed(const std::string& path, const char* reason) {
    std::fprintf(stderr, "quorvane-cli: cannot write the map %s: %s\n", path.c_str(), reason);
    return app::kExitFailed;
}

}  // namespace

std::optional<MapFormat> map_format(std::string_view path) {
    if (ends_with_ignoring_case(path, ".svg"))
        return MapFormat::kSvg;
    if (ends_with_ignoring_case(path, ".png"))
        return MapFormat::kPng;
    return std::nullopt;
}

std::string find_map_png_module(const std::string& program_dir) {
    const QString program = QString::fromStdString(program_dir);
    // The order decides, as the first folder holding the module wins: the environment variable
    // adds a last resort and cannot override a module beside the program.
    std::vector<QString> folders{program,
                                 program + QStringLiteral("/" QUORVANE_MAP_MODULE_RELATIVE_DIR),
                                 program + QStringLiteral("/../lib/quorvane")};
    // An empty variable counts as unset, since QDir would take an empty path for the working
    // directory.
    if (const char* dir = std::getenv(kModuleDirVariable); dir != nullptr && *dir != '\0')
        folders.push_back(QString::fromLocal8Bit(dir));
    for (const QString& folder : folders) {
        if (std::string found = module_in(folder); !found.empty())
            return found;
    }
    return {};
}

void ReplayMap::request(std::string path, MapFormat format, int range_km) {
    path_ = std::move(path);
    format_ = format;
    range_km_ = range_km;
}

int ReplayMap::finish_replay(const dx::HeardStations& stations, std::string_view own_locator) {
    if (!wanted())
        return app::kExitOk;
    return finish_scene(draw::build_map_scene(stations, kMapSizePx, range_km_, own_locator));
}

int ReplayMap::finish_scene(draw::Scene scene) {
    if (!wanted())
        return app::kExitOk;
    if (format_ == MapFormat::kSvg)
        return write_svg(scene);
    // Looked up now because applicationDirPath() needs the QCoreApplication, which is gone by the
    // time draw_pending() runs; the path is kept for write_png().
    module_path_ =
        find_map_png_module(QCoreApplication::applicationDirPath().toLocal8Bit().toStdString());
    // Refusing here leaves no scene pending, so a missing module is reported before any drawing is
    // tried.
    if (module_path_.empty()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(kPngNeedsPackageText.size()),
                     kPngNeedsPackageText.data());
        return app::kExitRefused;
    }
    pending_png_ = std::move(scene);
    return app::kExitOk;
}

int ReplayMap::draw_pending() {
    if (!pending_png_)
        return app::kExitOk;
    // write_png() reads the parked scene, so it is dropped only afterwards; a second call then
    // finds nothing to draw, even after a failure.
    const int status = write_png();
    pending_png_.reset();
    return status;
}

int ReplayMap::write_svg(const draw::Scene& scene) const {
    if (const Result<void> written = write_output_file(path_, draw::scene_svg(scene));
        !written.ok())
        return map_failed(path_, written.failure().c_str());
    return app::kExitOk;
}

// The module writes the picture by name: into the temporary file, which then replaces the map.
int ReplayMap::write_png() const {
    QLibrary module(QString::fromStdString(module_path_));
    // resolve() loads the library first if needed, so null covers both a failed load and a missing
    // symbol; errorString() tells which.
    const auto render = reinterpret_cast<quorvane_render_map_png_fn>(
        module.resolve(QUORVANE_RENDER_MAP_PNG_SYMBOL));
    if (render == nullptr) {
        const std::string reason = module.errorString().toStdString();
        return map_failed(path_, reason.c_str());
    }
    AtomicFile file(path_, std::nullopt);
    if (!file.ok())
        return map_failed(path_, file.failure_text().c_str());
    // Starts empty so that the failure message stays printable if the module reports an error
    // without writing a text.
    char error[256] = "";
    const draw::MapPicture picture(*pending_png_);
    if (render(&picture.plain(), file.temporary_path().c_str(), error, sizeof error) != 0)
        return map_failed(path_, error);
    if (!file.commit())
        return map_failed(path_, file.failure_text().c_str());
    return app::kExitOk;
}

}  // namespace quorvane::cli

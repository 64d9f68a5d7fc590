/*
 * Registers the two map options with a parser, then turns the parsed values into one request to
 * the ReplayMap. That request comes after the last check, so a returned error text leaves the map
 * untouched.
 */
#include "cli/map_options.h"

#include <optional>
#include <string>

#include "cli/map_output.h"

namespace quorvane::cli {
namespace {

const QString kMap = QStringLiteral("map");
const QString kMapRange = QStringLiteral("map-range");

}  // namespace

void add_map_options(QCommandLineParser& parser, const QString& map_description) {
    parser.addOption({kMap, map_description, QStringLiteral("FILE")});
    parser.addOption({kMapRange,
                      QStringLiteral("Let the map reach KM kilometres; stations farther out sit "
                                     "on its edge."),
                      QStringLiteral("KM")});
}

QString read_map_options(const QCommandLineParser& parser, ReplayMap& map) {
    // Without --map nothing is requested and ReplayMap::wanted() keeps its answer; a lone
    // --map-range is an error, not silently ignored.
    if (!parser.isSet(kMap))
        return parser.isSet(kMapRange) ? QStringLiteral("--map-range needs --map") : QString();
    const std::string path = parser.value(kMap).toLocal8Bit().toStdString();
    const std::optional<MapFormat> format = map_format(path);
    if (!format)
        return QStringLiteral("--map needs a file name ending in .svg or .png");
    // 0 means that no range was given, so a typed 0 is refused below, as are "-5" and "12.5".
    int range_km = 0;
    if (parser.isSet(kMapRange)) {
        bool ok = false;
        range_km = parser.value(kMapRange).toInt(&ok);
        if (!ok || range_km <= 0)
            return QStringLiteral("--map-range needs a whole number of kilometres above 0");
    }
    map.request(path, *format, range_km);
    return {};
}

}  // namespace quorvane::cli

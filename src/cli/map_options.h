// --map FILE and --map-range KM: the options of the commands that draw a receptions map.
#pragma once

#include <QCommandLineParser>
#include <QString>

namespace quorvane::cli {

class ReplayMap;

// Adds --map (described by `map_description`) and --map-range.
void add_map_options(QCommandLineParser& parser, const QString& map_description);

// --map FILE and --map-range KM into `map`; an error text when they do not read.
QString read_map_options(const QCommandLineParser& parser, ReplayMap& map);

}  // namespace quorvane::cli

/*
 * Turns the farthest reception of each sector into one closed shape around the projection's
 * centre, and finds the largest distance, from which a caller can size its rings.
 */
#include "draw/coverage_outline.h"

#include <algorithm>

namespace quorvane::draw {
namespace {

constexpr double kDegreesPerStep =
    static_cast<double>(history::kSectorDegrees) / kOutlineStepsPerSector;

}  // namespace

int coverage_farthest_km(const history::Coverage& coverage) {
    int farthest = 0;
    for (const auto& sector : coverage) {
        if (sector)
            farthest = std::max(farthest, sector->km);
    }
    return farthest;
}

std::vector<Point> coverage_outline_points(const history::Coverage& coverage,
                                           const MapProjection& projection, int outer_ring_km) {
    std::vector<Point> points;
    if (std::none_of(coverage.begin(), coverage.end(),
                     [](const auto& sector) { return sector.has_value(); }))
        return points;
    for (int sector = 0; sector < history::kSectors; ++sector) {
        const auto& farthest = coverage[sector];
        // Clamping keeps the shape inside the outer ring when the map shows a shorter range than
        // was heard.
        const int km = farthest ? std::min(farthest->km, outer_ring_km) : 0;
        if (km == 0) {
            points.push_back({projection.x(0, 0), projection.y(0, 0)});
            continue;
        }
        // Both ends are included: sector 3 gives six points from 30 to 40 degrees, and sector 4
        // starts again at 40 with its own distance, which makes the radial edge.
        for (int step = 0; step <= kOutlineStepsPerSector; ++step) {
            const double bearing = sector * history::kSectorDegrees + step * kDegreesPerStep;
            points.push_back({projection.x(km, bearing), projection.y(km, bearing)});
        }
    }
    return points;
}

}  // namespace quorvane::draw

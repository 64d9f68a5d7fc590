#include "draw/coverage_outline.h"

#include <algorithm>

namespace quorvane::draw {
namespace {

constexpr double kDegreesPerStep =
    static_cast<double>(history::kSectorDegrees) / kOutlineStepsPerSector;

// The most kilometres; of equal ones, the earliest (as the history picks them).
bool farther(const history::Reception& a, const history::Reception& b) {
    return a.km > b.km || (a.km == b.km && a.time < b.time);
}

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
        const int km = farthest ? std::min(farthest->km, outer_ring_km) : 0;
        if (km == 0) {
            points.push_back({projection.x(0, 0), projection.y(0, 0)});
            continue;
        }
        for (int step = 0; step <= kOutlineStepsPerSector; ++step) {
            const double bearing = sector * history::kSectorDegrees + step * kDegreesPerStep;
            points.push_back({projection.x(km, bearing), projection.y(km, bearing)});
        }
    }
    return points;
}

dx::HeardStations coverage_stations(const history::Coverage& coverage) {
    // One per callsign: its farthest.
    std::vector<const history::Reception*> heard;
    for (const auto& sector : coverage) {
        if (!sector)
            continue;
        const auto same = std::find_if(heard.begin(), heard.end(), [&](const auto* other) {
            return other->callsign == sector->callsign;
        });
        if (same == heard.end())
            heard.push_back(&*sector);
        else if (farther(*sector, **same))
            *same = &*sector;
    }
    const history::Reception* best = nullptr;
    for (const history::Reception* reception : heard) {
        if (best == nullptr || farther(*reception, *best))
            best = reception;
    }
    std::stable_sort(heard.begin(), heard.end(),
                     [](const auto* a, const auto* b) { return a->time < b->time; });
    dx::HeardStations stations;
    for (const history::Reception* reception : heard) {
        stations.record_measured(
            dx::HeardStation{reception->callsign, reception->locator, reception->km,
                             reception->bearing, reception->time, 1},
            reception == best);
    }
    return stations;
}

}  // namespace quorvane::draw

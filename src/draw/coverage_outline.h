// The coverage outline: how far the station heard in each 10-degree sector of bearing, as a
// shape on the receptions map.
#pragma once

#include <vector>

#include "draw/map_scene.h"
#include "history/answers.h"

namespace quorvane::draw {

// Points along each sector's arc: one every 2 degrees.
inline constexpr int kOutlineStepsPerSector = 5;

// The farthest distance over every sector; 0 when nothing was heard.
int coverage_farthest_km(const history::Coverage& coverage);

// Sector after sector clockwise from north, an arc at its farthest distance (no farther than
// `outer_ring_km`), joined to the next by a radial edge; a sector where nothing was heard runs
// through the centre. Empty when nothing was heard at all.
std::vector<Point> coverage_outline_points(const history::Coverage& coverage,
                                           const MapProjection& projection, int outer_ring_km);

}  // namespace quorvane::draw

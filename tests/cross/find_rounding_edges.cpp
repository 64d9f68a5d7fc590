// Writes a replay log of stations at the edges where another target's floating point could
// decide differently, seen from one own locator: every locator whose single-precision distance
// is half a kilometre from a whole one, or one step of a float beside it, around the 400 km DX
// threshold and spread over the other distances; and the farthest locators, near the
// antipode, where the bearing hangs on the last bits.
//   find_rounding_edges OWN_LOCATOR [CASES] > log
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/dx_distance.h"
#include "dx/locator.h"

namespace {

struct Candidate {
    std::string locator;
    float km = 0;
};

constexpr int kFarthest = 9;  // the antipode's locator and its neighbours

bool at_half_edge(float km) {
    const float half = std::floor(km) + 0.5F;
    return km == half || std::nextafter(km, 0.0F) == half || std::nextafter(km, 1e9F) == half;
}

std::vector<Candidate> all_locators(const std::string& own) {
    std::vector<Candidate> out;
    std::string t = "AA00AA";
    for (char a = 'A'; a <= 'R'; ++a)
        for (char b = 'A'; b <= 'R'; ++b)
            for (char c = '0'; c <= '9'; ++c)
                for (char d = '0'; d <= '9'; ++d)
                    for (char e = 'A'; e <= 'X'; ++e)
                        for (char f = 'A'; f <= 'X'; ++f) {
                            t = {a, b, c, d, e, f};
                            out.push_back({t, quorvane::dx::locator_distance_km(own, t)});
                        }
    return out;
}

// "DDMM.mmN/DDDMM.mmE" of the centre of the locator's subsquare (minutes come out in steps of
// 1.25, so two decimals hold them exactly).
std::string position_of(const std::string& locator) {
    const double lat = quorvane::dx::locator_latitude(locator);
    const double lon = quorvane::dx::locator_longitude(locator);
    const double alat = std::fabs(lat), alon = std::fabs(lon);
    char text[32];
    std::snprintf(text, sizeof text, "%02d%05.2f%c/%03d%05.2f%c", static_cast<int>(alat),
                  (alat - std::floor(alat)) * 60, lat < 0 ? 'S' : 'N', static_cast<int>(alon),
                  (alon - std::floor(alon)) * 60, lon < 0 ? 'W' : 'E');
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: find_rounding_edges OWN_LOCATOR [CASES]\n");
        return 2;
    }
    const std::string own = argv[1];
    const std::size_t cases = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 40;
    std::vector<Candidate> all = all_locators(own);

    std::vector<Candidate> picked;
    std::vector<Candidate> edges;
    for (const Candidate& c : all) {
        if (!at_half_edge(c.km))
            continue;
        const auto whole = static_cast<int>(std::floor(c.km));
        if (whole == quorvane::kDxAboveKm || whole == quorvane::kDxAboveKm - 1)
            picked.push_back(c);
        else
            edges.push_back(c);
    }
    std::sort(edges.begin(), edges.end(), [](auto& a, auto& b) { return a.km < b.km; });
    const std::size_t spread = cases > picked.size() ? cases - picked.size() : 0;
    for (std::size_t i = 0; i < spread && !edges.empty(); ++i)
        picked.push_back(edges[i * edges.size() / spread]);
    std::partial_sort(all.begin(), all.begin() + kFarthest, all.end(),
                      [](auto& a, auto& b) { return a.km > b.km; });
    picked.insert(picked.end(), all.begin(), all.begin() + kFarthest);

    // One reception a minute, each station once.
    for (std::size_t i = 0; i < picked.size(); ++i) {
        std::printf("2026-06-01T%02zu:%02zu:00\tEDGE%02zu>APRS,WIDE2-1:!%s-%s %.9g km\n",
                    10 + i / 60, i % 60, i, position_of(picked[i].locator).c_str(),
                    picked[i].locator.c_str(), static_cast<double>(picked[i].km));
    }
    return 0;
}

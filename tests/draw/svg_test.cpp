/*
 * Checks the SVG text that scene_svg writes, mostly by searching it for exact fragments, so
 * attribute order and number format matter as much as the values. Station dots are instead read
 * back as numbers and compared with the scene's marks. One test changes the locale of the whole
 * process and has to restore it before it ends.
 */
#include "draw/svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace quorvane::draw {
namespace {

using namespace quorvane::dx;

struct SvgDot {
    double x, y;
    std::string fill;
};

// Every filled circle of the document.
std::vector<SvgDot> filled_circles(const std::string& svg) {
    // Matches only when a six-digit lowercase hex fill follows the radius directly, so a circle
    // with another kind of fill is passed over.
    static const std::regex circle(
        "<circle cx=\"([-0-9.]+)\" cy=\"([-0-9.]+)\" r=\"[0-9.]+\" fill=\"(#[0-9a-f]{6})\"");
    std::vector<SvgDot> dots;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), circle);
         it != std::sregex_iterator(); ++it) {
        // std::stod follows LC_NUMERIC: under a comma locale "400.5" would be read as 400, so this
        // needs a locale with a decimal point.
        dots.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
    }
    return dots;
}

TEST(MapSvg, EscapesMarkupAndDecodesAsTheFrontEndsDo) {
    struct Case {
        // A std::string, not a char pointer, because the last case holds a NUL and passes its
        // length, 6, to keep the bytes after it.
        std::string bytes;
        std::string xml;
    };
    const Case cases[] = {
        {"SR9NSK-9", "SR9NSK-9"},
        {"<a href=\"x\">&'", "&lt;a href=&quot;x&quot;&gt;&amp;&apos;"},
        {"Gda\xc5\x84sk", "Gda\xc5\x84sk"},      // valid UTF-8 stays
        {"caf\xe9", "caf&#233;"},                // a Latin-1 byte
        {"\xc5", "&#197;"},                      // a cut sequence
        {"\xc0\xaf", "&#192;&#175;"},            // an overlong form
        {"\xed\xa0\x80", "&#237;&#160;&#128;"},  // a surrogate
        // One stray byte makes the whole text Latin-1, as the window and the page show it.
        {"\xc3\xa9 \xe9", "&#195;&#169; &#233;"},
        {std::string("a\0b\x01\tc", 6), "ab\tc"},  // controls but tab dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(xml_escaped(c.bytes), c.xml) << c.bytes;
}

TEST(MapSvg, DocumentHoldsEveryMarkAndLabel) {
    dx::HeardStations stations;
    const LocalDateTime time{2026, 12, 15, 10, 0, 0};
    stations.record(Reception{"SR9NSK", "KO00AA", 120, time}, "JO90MM", false);
    stations.record(Reception{"DL1ABC", "JO60AA", 520, time}, "JO90MM", true);
    stations.record(Reception{"A<B", "JO60AB", 500, time}, "JO90MM", false);
    const MapScene scene = build_map_scene(stations, 500);
    const std::string svg = scene_svg(scene);

    EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
    EXPECT_NE(svg.find("width=\"500\" height=\"500\""), std::string::npos);
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    const std::vector<SvgDot> dots = filled_circles(svg);
    for (const StationMark& mark : scene.marks) {
        const std::string fill =
            (mark.dx ? map_colours::kDxStation : map_colours::kNearStation).hex();
        // Coordinates are rounded when written (the locale test has 120.375 come out as 120.38),
        // so a dot matches within 0.01 instead of exactly. The colour must match too, which tells
        // a DX station from a near one.
        const bool drawn = std::any_of(dots.begin(), dots.end(), [&](const SvgDot& dot) {
            return std::abs(dot.x - mark.x) < 0.01 && std::abs(dot.y - mark.y) < 0.01 &&
                   dot.fill == fill;
        });
        EXPECT_TRUE(drawn) << mark.station.callsign;
    }
    EXPECT_NE(svg.find(">DL1ABC 520 km</text>"), std::string::npos);
    EXPECT_NE(svg.find(">400 km DX</text>"), std::string::npos);
    // A raw "<" from a callsign would break the XML; this holds whether the station is left
    // unlabelled or its label is escaped.
    EXPECT_EQ(svg.find("A<B"), std::string::npos);
    EXPECT_NE(svg.find("stroke=\"" + map_colours::kDxRing.hex() + "\" stroke-width=\"2\""),
              std::string::npos);
}

TEST(MapSvg, FilledRectanglesAreSvgRects) {
    Scene scene;
    scene.size = 100;
    scene.primitives.push_back(Rect{10, 20.5, 30, 40.25, map_colours::kDxStation});
    EXPECT_NE(scene_svg(scene).find("<rect x=\"10\" y=\"20.5\" width=\"30\" height=\"40.25\" "
                                    "fill=\"#d62728\"/>\n"),
              std::string::npos);
}

// The window takes LC_NUMERIC from the environment (Qt does); SVG knows only the decimal point.
TEST(MapSvg, KeepsTheDecimalPointUnderALocaleThatUsesAComma) {
    // A null result means the locale was left as it was, so skipping here needs no restoring.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-deps.sh makes it)";
    Scene scene;
    scene.size = 800;
    // The values have fractions so that a decimal separator has to be written.
    scene.primitives.push_back(Circle{400.5, 399.25, 120.375, map_colours::kRing, 1.5, true});
    scene.primitives.push_back(Rect{10, 20.5, 30, 40.25, map_colours::kDxStation});
    const std::string svg = scene_svg(scene);
    // Restored before the checks, so later tests in the process format and parse with a point
    // again.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_NE(svg.find("<circle cx=\"400.5\" cy=\"399.25\" r=\"120.38\""), std::string::npos)
        << svg;
    EXPECT_NE(svg.find("y=\"20.5\" width=\"30\" height=\"40.25\""), std::string::npos) << svg;
    // With no text or polygon in this scene, a comma between two digits can only be a decimal
    // comma.
    EXPECT_FALSE(std::regex_search(svg, std::regex("[0-9],[0-9]"))) << svg;
}

}  // namespace
}  // namespace quorvane::draw

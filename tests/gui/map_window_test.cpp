#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QLibrary>
#include <QToolTip>
#include <cmath>
#include <string>

#include "common/rounding.h"
#include "draw/picture.h"
#include "draw/png_abi.h"
#include "dx/locator.h"
#include "gui/display_text.h"
#include "gui/map_painter.h"
#include "gui/map_window.h"
#include "support/temp_dir.h"

namespace quorvane::gui {
namespace {

constexpr char kOwnLocator[] = "JO62QM";
const LocalDateTime kTime{2026, 12, 15, 10, 0, 0};

QColor qt_colour(const draw::Colour& c) {
    return QColor(c.red, c.green, c.blue);
}

// Some pixel within 1 px of `at` has `colour`, give or take the blending of antialiasing.
bool has_colour_near(const QImage& image, QPoint at, const draw::Colour& colour) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor pixel = image.pixelColor(at + QPoint(dx, dy));
            if (std::abs(pixel.red() - colour.red) + std::abs(pixel.green() - colour.green) +
                    std::abs(pixel.blue() - colour.blue) <=
                24)
                return true;
        }
    }
    return false;
}

// A reception measured from the own locator the way heard-station resolution measures it.
void hear(dx::HeardStations& stations, const std::string& callsign, const std::string& locator,
          bool best = false) {
    const auto km = round_to_int16(dx::locator_distance_km(kOwnLocator, locator));
    stations.record(dx::Reception{callsign, locator, *km, kTime}, kOwnLocator, best);
}

// Two stations on the own meridian: 222 km due north (within the DX ring) and 1112 km due
// south (a DX). The farthest needs the 1600 km ring, which a 600 px map draws 255 px from the
// centre (45 px of margin for the compass labels).
struct TwoStationsMap : ::testing::Test {
    static constexpr int kSize = 600;
    static constexpr double kPixelsPerKm = 255.0 / 1600;
    dx::HeardStations stations;
    const std::string own_locator = kOwnLocator;

    void SetUp() override {
        hear(stations, "SP1NRT", "JO64QM");
        hear(stations, "OK1STH", "JN62QM", true);
        ASSERT_EQ(stations.stations()[0].km, 222);
        ASSERT_EQ(stations.stations()[0].bearing, 0);
        ASSERT_EQ(stations.stations()[1].km, 1112);
        ASSERT_EQ(stations.stations()[1].bearing, 180);
    }
    static QPoint expected_pixel(int km, int bearing) {
        const double angle = bearing * M_PI / 180;
        return QPoint(
            static_cast<int>(std::floor(kSize / 2.0 + km * kPixelsPerKm * std::sin(angle))),
            static_cast<int>(std::floor(kSize / 2.0 - km * kPixelsPerKm * std::cos(angle))));
    }
};

TEST_F(TwoStationsMap, MarksLandOnTheirPixels) {
    const QImage image = render_scene_image(draw::build_map_scene(stations, kSize));
    ASSERT_EQ(image.size(), QSize(kSize, kSize));

    const QPoint north = expected_pixel(222, 0);
    const QPoint south = expected_pixel(1112, 180);
    EXPECT_EQ(north, QPoint(300, 264));
    EXPECT_EQ(south, QPoint(300, 477));
    // The dots (3.3 px in radius) are centred there: the pixels next to it are theirs, those
    // 5 px away are not.
    for (const QPoint offset :
         {QPoint(0, 0), QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
        EXPECT_EQ(image.pixelColor(north + offset), qt_colour(draw::map_colours::kNearStation))
            << offset.x() << "," << offset.y();
        EXPECT_EQ(image.pixelColor(south + offset), qt_colour(draw::map_colours::kDxStation))
            << offset.x() << "," << offset.y();
    }
    for (const QPoint offset : {QPoint(5, 0), QPoint(-5, 0), QPoint(0, 5), QPoint(0, -5)}) {
        EXPECT_NE(image.pixelColor(north + offset), qt_colour(draw::map_colours::kNearStation))
            << offset.x() << "," << offset.y();
        EXPECT_NE(image.pixelColor(south + offset), qt_colour(draw::map_colours::kDxStation))
            << offset.x() << "," << offset.y();
    }
    // The same distances on other bearings hold no mark.
    EXPECT_EQ(image.pixelColor(expected_pixel(222, 60)), qt_colour(draw::map_colours::kBackground));
    EXPECT_EQ(image.pixelColor(expected_pixel(1112, 240)),
              qt_colour(draw::map_colours::kBackground));
    // The DX ring, 2 px wide, passes 400 km out.
    EXPECT_TRUE(has_colour_near(image, expected_pixel(400, 60), draw::map_colours::kDxRing));
    EXPECT_FALSE(has_colour_near(image, expected_pixel(300, 60), draw::map_colours::kDxRing));
}

// The PNG module draws the very same picture into a file.
// A filled rectangle covers exactly its area: a bar ends where its rectangle does.
TEST(MapPainter, RectanglesAreFilledToTheirEdgesAndNoFurther) {
    draw::Scene scene;
    scene.size = 100;
    scene.primitives.push_back(draw::Rect{20, 30, 10, 50, draw::map_colours::kDxStation});
    const QImage image = render_scene_image(scene);
    const QColor bar = qt_colour(draw::map_colours::kDxStation);
    const QColor background = qt_colour(draw::map_colours::kBackground);
    for (const QPoint inside : {QPoint(20, 30), QPoint(29, 30), QPoint(20, 79), QPoint(25, 55)})
        EXPECT_EQ(image.pixelColor(inside), bar) << inside.x() << "," << inside.y();
    for (const QPoint outside : {QPoint(19, 50), QPoint(30, 50), QPoint(25, 29), QPoint(25, 80)})
        EXPECT_EQ(image.pixelColor(outside), background) << outside.x() << "," << outside.y();
}

// A polygon is filled with its colour laid thinly over what is under it, and outlined in full.
TEST(MapPainter, PolygonsAreFilledTranslucentlyAndOutlined) {
    draw::Scene scene;
    scene.size = 100;
    scene.primitives.push_back(draw::Rect{0, 0, 50, 100, draw::map_colours::kNearStation});
    scene.primitives.push_back(draw::Polygon{{{20, 20}, {80, 20}, {80, 80}, {20, 80}},
                                             draw::map_colours::kCoverage,
                                             2,
                                             draw::map_colours::kCoverage,
                                             0.25});
    const QImage image = render_scene_image(scene);
    const auto blend = [](int under, int over) { return qRound(under * 0.75 + over * 0.25); };
    const draw::Colour& c = draw::map_colours::kCoverage;
    const draw::Colour& white = draw::map_colours::kBackground;
    const draw::Colour& blue = draw::map_colours::kNearStation;
    for (const auto& [at, under] : {std::pair{QPoint(65, 50), white}, {QPoint(35, 50), blue}}) {
        const QColor pixel = image.pixelColor(at);
        EXPECT_NEAR(pixel.red(), blend(under.red, c.red), 2) << at.x();
        EXPECT_NEAR(pixel.green(), blend(under.green, c.green), 2) << at.x();
        EXPECT_NEAR(pixel.blue(), blend(under.blue, c.blue), 2) << at.x();
    }
    EXPECT_EQ(image.pixelColor(QPoint(50, 20)), qt_colour(c));  // on the outline
    EXPECT_EQ(image.pixelColor(QPoint(90, 50)), qt_colour(white));
}

TEST_F(TwoStationsMap, PngModuleWritesTheSameImage) {
    QLibrary module(QStringLiteral(QUORVANE_MAP_MODULE_DIR "/" QUORVANE_MAP_PNG_MODULE_NAME));
    auto render = reinterpret_cast<quorvane_render_map_png_fn>(
        module.resolve(QUORVANE_RENDER_MAP_PNG_SYMBOL));
    ASSERT_NE(render, nullptr) << module.errorString().toStdString();
    const draw::MapScene scene = draw::build_map_scene(stations, kSize);
    const draw::MapPicture picture(scene);
    test::TempDir folder;
    const std::string path = folder.file("map.png");
    char error[200] = "";
    ASSERT_EQ(render(&picture.plain(), path.c_str(), error, sizeof error), 0) << error;

    QImage written(QString::fromStdString(path), "PNG");
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), render_scene_image(scene));

    EXPECT_NE(render(&picture.plain(), folder.file("no/such/folder/map.png").c_str(), error,
                     sizeof error),
              0);
    EXPECT_STREQ(error, "cannot write the PNG file");

    quorvane_map_picture other_version = picture.plain();
    other_version.abi_version += 1;
    EXPECT_NE(render(&other_version, path.c_str(), error, sizeof error), 0);
    EXPECT_STREQ(error, "the map module does not match this quorvane-cli");
}

TEST_F(TwoStationsMap, WindowFollowsReceptionsAndDescribesTheMarkUnderThePointer) {
    MapWindow window(stations, own_locator);
    window.resize(kSize, kSize);
    window.show();
    ASSERT_EQ(window.scene().size, kSize);
    ASSERT_EQ(window.scene().marks.size(), 2u);

    const QString north = window.description_at(expected_pixel(222, 0) + QPoint(2, 1));
    EXPECT_TRUE(
        north.startsWith(QStringLiteral("SP1NRT\nLocator JO64QM\n222 km, bearing 0 "
                                        "degrees\nHeard 15/Dec/2026 10:00:00")))
        << north.toStdString();
    EXPECT_TRUE(window.description_at(expected_pixel(1112, 180))
                    .startsWith(QStringLiteral("OK1STH (best DX)\n")));
    EXPECT_TRUE(window.description_at(QPoint(20, 300)).isEmpty());

    // A new station at the DX ring's distance due east shows at once, with its own tooltip.
    hear(stations, "SP3EST", "JO72QM");
    ASSERT_EQ(window.scene().marks.size(), 3u);
    const draw::StationMark& east = window.scene().marks[2];
    const QImage drawn = window.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(QPoint(static_cast<int>(std::floor(east.x)),
                                      static_cast<int>(std::floor(east.y)))),
              qt_colour(east.dx ? draw::map_colours::kDxStation : draw::map_colours::kNearStation));

    QHelpEvent hover(
        QEvent::ToolTip, QPoint(static_cast<int>(east.x), static_cast<int>(east.y)),
        window.mapToGlobal(QPoint(static_cast<int>(east.x), static_cast<int>(east.y))));
    QApplication::sendEvent(&window, &hover);
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("SP3EST\n")))
        << QToolTip::text().toStdString();
    QToolTip::hideText();
}

// The layout keeps texts apart by their estimated boxes: drawn in the map's font, no text is
// wider or taller than its box, at any size.
TEST_F(TwoStationsMap, EveryTextFitsItsEstimatedBox) {
    hear(stations, "WW2MWM-15", "JO72QM");  // the widest letters
    for (const int size : {320, 600, 800, 1200}) {
        const draw::MapScene scene = draw::build_map_scene(stations, size, 0, kOwnLocator);
        for (const draw::Primitive& primitive : scene.primitives) {
            const auto* text = std::get_if<draw::Text>(&primitive);
            if (text == nullptr)
                continue;
            const draw::Box box = draw::text_box(*text);
            const QFontMetricsF metrics(map_font(*text));
            EXPECT_LE(metrics.horizontalAdvance(display_text(text->text)), box.right - box.left)
                << text->text << " at " << size;
            EXPECT_LE(metrics.ascent() + metrics.descent(), box.bottom - box.top)
                << text->text << " at " << size;
        }
    }
}

// Names as they come off the air, in the one decoding the window and the maps share: drawn in the
// map's font, none is wider than the box the layout gives it.
TEST(MapPainter, DecodedNamesFitTheirEstimatedBoxes) {
    const std::string names[] = {
        "WW2MWM-15",
        "Gda\xc5\x84sk",          // UTF-8
        "\xa9\xa9\xa9\xa9",       // Latin-1 bytes that would be UTF-8 continuation bytes
        "\xc3\xa9\xa9\xa9 \xe9",  // a valid pair among stray bytes: all Latin-1
    };
    for (const std::string& name : names) {
        const draw::Text text{
            0, 0, name, draw::map_colours::kText, 12, true, draw::TextAnchor::kStart};
        const draw::Box box = draw::text_box(text);
        EXPECT_LE(QFontMetricsF(map_font(text)).horizontalAdvance(display_text(name)),
                  box.right - box.left)
            << name;
    }
}

// A window that is wider than high keeps the map square and centred.
TEST_F(TwoStationsMap, WideWindowCentresTheSquareMap) {
    MapWindow window(stations, own_locator);
    window.resize(kSize + 200, kSize);
    window.show();
    EXPECT_EQ(window.scene().size, kSize);
    EXPECT_TRUE(window.description_at(expected_pixel(222, 0) + QPoint(100, 0))
                    .startsWith(QStringLiteral("SP1NRT\n")));
    EXPECT_TRUE(window.description_at(expected_pixel(222, 0)).isEmpty());
}

}  // namespace
}  // namespace quorvane::gui

// The Map button beside the DX records: the receptions map in a window of its own.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "gui/map_window.h"
#include "window_fixture.h"

namespace quorvane::gui::test {
namespace {

class Form1MapTest : public WindowTest {
  protected:
    void SetUp() override {
        write_config(
            {"Server=1", "IpPort=1448", "MyStationId=N0CALL", "MyLocator=JO62QM", "MyQRG=144.800"});
        open_window();
    }
    MapWindow* open_map() {
        auto* button = control<QPushButton>("CBMap");
        if (button == nullptr)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        return form->map_window();
    }
};

TEST_F(Form1MapTest, ButtonSitsBesideTheDxRecordsAndLeavesTheWindowAsItWas) {
    auto* button = control<QPushButton>("CBMap");
    auto* label = control<QLabel>("Label8");
    auto* best = control<QLabel>("LBestDX");
    ASSERT_TRUE(button && label && best);
    EXPECT_EQ(button->text(), QStringLiteral("Map"));
    EXPECT_EQ(form->size(), QSize(Form1::kWidth, Form1::kHeight));
    // Same row: between the label and the best-DX line.
    const QRect button_box = button->geometry();
    EXPECT_LT(label->geometry().right(), button_box.left());
    EXPECT_LT(button_box.right(), best->geometry().left());
    EXPECT_TRUE(button_box.intersects(
        QRect(0, best->geometry().top(), Form1::kWidth, best->geometry().height())));
    EXPECT_EQ(form->map_window(), nullptr);  // made on demand
}

// Before monitoring, nothing heard: the map is centred on the station's own locator, and says so.
TEST_F(Form1MapTest, EmptyMapNamesTheOwnLocator) {
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->scene().marks.empty());
    const auto titled = [map](const char* title) {
        return std::any_of(map->scene().primitives.begin(), map->scene().primitives.end(),
                           [title](const draw::Primitive& primitive) {
                               const auto* text = std::get_if<draw::Text>(&primitive);
                               return text != nullptr && text->text == title;
                           });
    };
    EXPECT_TRUE(titled("Stations heard directly from JO62QM"));

    // A new locator, once left, moves the centre's name with it.
    auto* locator = control<QLineEdit>("TBLocator");
    QTest::mouseClick(locator, Qt::LeftButton);
    QTest::keyClick(locator, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(locator, QStringLiteral("jo90ma"));
    QTest::keyClick(locator, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(titled("Stations heard directly from JO90MA"));
}

// Packets heard directly, with their positions, through the real packet processing.
TEST_F(Form1MapTest, MapShowsWhatWasHeardAndFollowsNewReceptions) {
    station->processor().process_message("OK1XYZ-9>APRS,WIDE1-1:!5005.00N/01425.00E-Prague");
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isWindow());
    EXPECT_EQ(map->windowTitle(), QStringLiteral("Quorvane - Receptions map"));
    EXPECT_TRUE(map->isVisible());
    ASSERT_EQ(map->scene().marks.size(), 1u);
    EXPECT_EQ(map->scene().marks[0].station.callsign, "OK1XYZ-9");
    EXPECT_TRUE(map->scene().marks[0].best);

    station->processor().process_message("SP2FAR>APRS,WIDE1-1:!5422.00N/01839.00E-Gdansk");
    ASSERT_EQ(map->scene().marks.size(), 2u);
    const draw::StationMark& gdansk = map->scene().marks[1];
    EXPECT_EQ(gdansk.station.callsign, "SP2FAR");
    EXPECT_TRUE(gdansk.dx) << gdansk.station.km;
    const QPoint at = QPoint(static_cast<int>(gdansk.x), static_cast<int>(gdansk.y)) +
                      map->map_origin().toPoint();
    EXPECT_TRUE(map->description_at(at).startsWith(QStringLiteral("SP2FAR (best DX)\n")));

    // The same window on the next click. Its best DX is its period's, which the reset button
    // leaves as it is.
    EXPECT_EQ(open_map(), map);
    QTest::mouseClick(control<QPushButton>("CBResetDx"), Qt::LeftButton);
    for (const draw::StationMark& mark : map->scene().marks)
        EXPECT_EQ(mark.best, mark.station.callsign == "SP2FAR") << mark.station.callsign;
}

// Without a history the map holds what this run heard: its best DX goes with the reset button.
class Form1MapWithoutHistoryTest : public Form1MapTest {
  protected:
    void SetUp() override {
        config.keep_history = false;
        Form1MapTest::SetUp();
    }
};

TEST_F(Form1MapWithoutHistoryTest, BestDxGoesWithTheResetButton) {
    station->processor().process_message("OK1XYZ-9>APRS,WIDE1-1:!5005.00N/01425.00E-Prague");
    station->processor().process_message("SP2FAR>APRS,WIDE1-1:!5422.00N/01839.00E-Gdansk");
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->scene().marks.size(), 2u);
    EXPECT_TRUE(map->scene().marks[1].best);
    QTest::mouseClick(control<QPushButton>("CBResetDx"), Qt::LeftButton);
    for (const draw::StationMark& mark : map->scene().marks)
        EXPECT_FALSE(mark.best) << mark.station.callsign;
}

}  // namespace
}  // namespace quorvane::gui::test

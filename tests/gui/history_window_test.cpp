// The reception history in the window, offscreen: the map's coverage outline over the chosen
// period, the band openings chart beside it, and what they say when the history is unreadable.
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "draw/map_scene.h"
#include "draw/openings_chart.h"
#include "draw/scene_shapes.h"
#include "gui/map_window.h"
#include "gui/openings_window.h"
#include "history/history.h"
#include "support/event_loop.h"
#include "window_fixture.h"

namespace quorvane::gui::test {
namespace {

bool has_text(const draw::Scene& scene, const std::string& wanted) {
    return std::any_of(scene.primitives.begin(), scene.primitives.end(), [&](const auto& p) {
        const auto* text = std::get_if<draw::Text>(&p);
        return text != nullptr && text->text == wanted;
    });
}

int rects_of(const draw::Scene& scene, const draw::Colour& fill) {
    return static_cast<int>(
        std::count_if(scene.primitives.begin(), scene.primitives.end(), [&](const auto& p) {
            const auto* rect = std::get_if<draw::Rect>(&p);
            return rect != nullptr && rect->fill == fill;
        }));
}

// The outline's reach from the centre, in km (the first polygon; the legend's swatch comes
// after it); -1 without one.
double outline_reach_km(const draw::MapScene& scene) {
    const auto found =
        std::find_if(scene.primitives.begin(), scene.primitives.end(),
                     [](const auto& p) { return std::holds_alternative<draw::Polygon>(p); });
    if (found == scene.primitives.end())
        return -1;
    const auto* outline = &std::get<draw::Polygon>(*found);
    const double centre = scene.size / 2.0;
    double farthest = 0;
    for (const draw::Point& point : outline->points)
        farthest = std::max(farthest, std::hypot(point.x - centre, point.y - centre));
    return farthest / draw::map_projection(scene.size, scene.rings_km.back()).pixels_per_km();
}

class HistoryWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        write_config(
            {"Server=1", "IpPort=1448", "MyStationId=N0CALL", "MyLocator=JO62QM", "MyQRG=144.800"});
    }
    // Receptions the history held before this run, so many hours before now.
    void seed(const std::vector<std::tuple<const char*, int, int, int>>& receptions) {
        history::History store(data_folder + "/history.sqlite", nullptr);
        const auto now = to_local_seconds(SystemClock().now());
        for (const auto& [callsign, km, bearing, hours_ago] : receptions) {
            const LocalDateTime time = from_local_seconds(
                std::chrono::floor<std::chrono::seconds>(now - std::chrono::hours(hours_ago)));
            ASSERT_FALSE(store.add({time, callsign, "JN03AA", km, bearing, false}));
        }
        ASSERT_TRUE(store.commit());
    }
    MapWindow* open_map() {
        QTest::mouseClick(control<QPushButton>("CBMap"), Qt::LeftButton);
        return form->map_window();
    }
    static void choose(QComboBox* box, const char* text) {
        box->setCurrentIndex(box->findText(QString::fromLatin1(text)));
    }
};

TEST_F(HistoryWindowTest, CoverageFollowsThePeriodChosenAndWhatIsHeard) {
    seed({{"NEARDAY", 300, 95, 2},
          {"WEEKDX", 900, 185, 3 * 24},
          {"MONTHDX", 1500, 275, 20 * 24},
          {"OLDDX", 2500, 5, 60 * 24}});
    open_window();
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    QComboBox* period = map->period_box();
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->objectName(), QStringLiteral("CBCoveragePeriod"));
    EXPECT_EQ(period->currentText(), QStringLiteral("Last 24 hours"));
    ASSERT_EQ(period->count(), 4);
    EXPECT_EQ(period->itemText(3), QStringLiteral("All receptions"));
    // The bar sits above the map, which stays square below it.
    EXPECT_GT(map->map_origin().y(), 0);
    EXPECT_EQ(map->scene().size,
              std::min(map->width(), map->height() - static_cast<int>(map->map_origin().y())));

    const struct {
        const char* period;
        const char* legend;
        int outer_ring_km;
        int reach_km;
    } steps[] = {
        {"Last 24 hours", "last 24 hours", 400, 300},
        {"Last 7 days", "last 7 days", 1600, 900},
        {"Last 30 days", "last 30 days", 1600, 1500},
        {"All receptions", "all receptions", 3200, 2500},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.period);
        choose(period, step.period);
        const draw::MapScene& scene = map->scene();
        EXPECT_TRUE(
            has_text(scene, std::string("farthest in each 10\xc2\xb0 sector, ") + step.legend));
        EXPECT_EQ(scene.rings_km.back(), step.outer_ring_km);
        EXPECT_NEAR(outline_reach_km(scene), step.reach_km, 1.0);
    }
    EXPECT_TRUE(map->history_status().isEmpty());

    // A DX heard now reaches the 24-hour outline once the history has written it.
    choose(period, "Last 24 hours");
    station->processor().process_message("SP2FAR>APRS,WIDE1-1:!5422.00N/01839.00E-Gdansk");
    EXPECT_GT(map->scene().rings_km.back(), 400);  // the station itself, at once
    EXPECT_NEAR(outline_reach_km(map->scene()), 300, 1.0);
    ASSERT_TRUE(
        quorvane::test::wait_for([&] { return outline_reach_km(map->scene()) > 400; }, 10000));

    // Drawn offscreen: the outline's colour is on the map.
    const QImage drawn = map->grab().toImage();
    bool outline_drawn = false;
    const QColor outline(draw::map_colours::kCoverage.red, draw::map_colours::kCoverage.green,
                         draw::map_colours::kCoverage.blue);
    for (int y = 0; y < drawn.height() && !outline_drawn; ++y) {
        for (int x = 0; x < drawn.width() && !outline_drawn; ++x)
            outline_drawn = drawn.pixelColor(x, y) == outline;
    }
    EXPECT_TRUE(outline_drawn);
}

TEST_F(HistoryWindowTest, OpeningsChartOpensBesideTheMapForItsOwnPeriod) {
    seed({{"NEARDAY", 300, 95, 2}, {"WEEKDX", 900, 185, 3 * 24}, {"MONTHDX", 1500, 275, 20 * 24}});
    open_window();
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->openings_window(), nullptr);  // made on demand
    choose(map->period_box(), "Last 7 days");
    QTest::mouseClick(map->findChild<QPushButton*>(QStringLiteral("CBOpenings")), Qt::LeftButton);
    OpeningsWindow* openings = map->openings_window();
    ASSERT_NE(openings, nullptr);
    EXPECT_TRUE(openings->isVisible());
    EXPECT_TRUE(openings->isWindow());
    EXPECT_EQ(openings->windowTitle(), QStringLiteral("Quorvane - Band openings"));
    EXPECT_EQ(openings->period_box()->currentText(), QStringLiteral("Last 7 days"));

    // The legend has one swatch of each bar colour; the rest are the hours' bars.
    EXPECT_EQ(rects_of(openings->chart(), draw::chart_colours::kNearBar), 2);
    EXPECT_EQ(rects_of(openings->chart(), draw::chart_colours::kDxBar), 2);
    choose(openings->period_box(), "Last 24 hours");
    EXPECT_EQ(rects_of(openings->chart(), draw::chart_colours::kNearBar), 2);
    EXPECT_EQ(rects_of(openings->chart(), draw::chart_colours::kDxBar), 1);
    choose(openings->period_box(), "Last 30 days");
    EXPECT_EQ(rects_of(openings->chart(), draw::chart_colours::kDxBar), 3);
    EXPECT_TRUE(openings->status().isEmpty());

    // The chart is painted below the bar, square.
    EXPECT_GT(openings->chart_origin().y(), 0);
    const QImage drawn = openings->grab().toImage();
    const QPointF corner = openings->chart_origin();
    EXPECT_EQ(drawn.pixelColor(corner.toPoint() + QPoint(2, 2)), QColor(Qt::white));
    // The same window on the next click, on the map's period again.
    choose(map->period_box(), "All receptions");
    QTest::mouseClick(map->findChild<QPushButton*>(QStringLiteral("CBOpenings")), Qt::LeftButton);
    EXPECT_EQ(map->openings_window(), openings);
    EXPECT_EQ(openings->period_box()->currentText(), QStringLiteral("All receptions"));
}

// The chart never covers the map: beside it on the right where there is room, on the left
// otherwise, the first time and each time it is opened again after being closed, wherever it
// was when closed.
TEST_F(HistoryWindowTest, OpeningsChartOpensBesideTheMapEveryTime) {
    open_window();
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    const QRect screen = map->screen()->availableGeometry();
    ASSERT_GE(screen.width(), 320 + 360) << "no room beside the map on this screen";
    auto* button = map->findChild<QPushButton*>(QStringLiteral("CBOpenings"));
    const struct {
        const char* where;
        QPoint map_at;
        bool chart_right;
    } cases[] = {
        {"map at the left edge", screen.topLeft(), true},
        {"map at the right edge", QPoint(screen.right() + 1 - 320, screen.top() + 20), false},
        {"map at the left edge again", screen.topLeft() + QPoint(0, 10), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        map->setGeometry(QRect(c.map_at, QSize(320, 360)));
        QTest::mouseClick(button, Qt::LeftButton);
        OpeningsWindow* openings = map->openings_window();
        ASSERT_NE(openings, nullptr);
        ASSERT_TRUE(openings->isVisible());
        const QRect chart = openings->frameGeometry();
        EXPECT_FALSE(chart.intersects(map->frameGeometry()))
            << chart.x() << "," << chart.y() << " " << chart.width() << "x" << chart.height();
        EXPECT_TRUE(screen.contains(chart));
        EXPECT_EQ(chart.left() > map->frameGeometry().left(), c.chart_right);
        // Closed where it covers the map, as a window shown again would come back.
        openings->move(map->pos());
        openings->close();
        ASSERT_FALSE(openings->isVisible());
    }
}

// Hovering a bar tells its hour, its farthest station and its DX stations as a tooltip.
TEST_F(HistoryWindowTest, HoveringTheChartTellsTheBarUnderThePointer) {
    seed({{"NEARDAY", 300, 95, 2}, {"SP2DX", 900, 185, 5}});
    open_window();
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    map->open_openings();
    OpeningsWindow* openings = map->openings_window();
    ASSERT_NE(openings, nullptr);
    const draw::OpeningsChart& chart = openings->chart();
    const auto dx = std::find_if(chart.bars.begin(), chart.bars.end(),
                                 [](const draw::OpeningsBar& bar) { return bar.dx_stations == 1; });
    ASSERT_NE(dx, chart.bars.end());
    const QString expected = QString::fromStdString(draw::bar_description(*dx));
    EXPECT_NE(expected.indexOf(QStringLiteral("Farthest: SP2DX, 900 km")), -1)
        << expected.toStdString();
    const QPoint over =
        (openings->chart_origin() +
         QPointF((dx->left + dx->right) / 2, (chart.plot_top + chart.plot_bottom) / 2))
            .toPoint();
    EXPECT_EQ(openings->description_at(over), expected);
    EXPECT_TRUE(openings->description_at(QPoint(over.x(), 2)).isEmpty());  // on the period bar

    QHelpEvent hover(QEvent::ToolTip, over, openings->mapToGlobal(over));
    QApplication::sendEvent(openings, &hover);
    EXPECT_EQ(QToolTip::text(), expected);
    QToolTip::hideText();

    // At the smallest size the window allows, the DX limit's label is there and no text
    // overlaps anything.
    openings->resize(openings->minimumSize());
    const draw::OpeningsChart& smallest = openings->chart();
    EXPECT_EQ(smallest.size,
              std::min(openings->width(),
                       openings->height() - static_cast<int>(openings->chart_origin().y())));
    const std::vector<draw::Text> texts = draw::shapes<draw::Text>(smallest);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const draw::Text& t) { return t.text == "400 km" && t.bold; }),
              1);
    for (const draw::Text& text : texts)
        EXPECT_TRUE(draw::steps_over(smallest, text).empty())
            << text.text << " at " << smallest.size;
}

TEST_F(HistoryWindowTest, UnreadableHistoryIsToldInTheBarsAndTheMapStillDraws) {
    config.history_file = temp.file("no/such/folder/history.sqlite");
    open_window();
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->period_box(), nullptr);
    EXPECT_EQ(outline_reach_km(map->scene()), -1);
    EXPECT_NE(map->history_status().indexOf(QStringLiteral("cannot be opened")), -1)
        << map->history_status().toStdString();
    map->open_openings();
    ASSERT_NE(map->openings_window(), nullptr);
    map->openings_window()->chart();
    EXPECT_NE(map->openings_window()->status().indexOf(QStringLiteral("cannot be opened")), -1);
}

// Without a history in this run (as a replay has none), the map has no bar.
TEST_F(HistoryWindowTest, NoHistoryNoBar) {
    config.keep_history = false;
    open_window();
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->period_box(), nullptr);
    EXPECT_EQ(map->map_origin().y(), (map->height() - map->scene().size) / 2.0);
    map->open_openings();
    EXPECT_EQ(map->openings_window(), nullptr);
}

}  // namespace
}  // namespace quorvane::gui::test

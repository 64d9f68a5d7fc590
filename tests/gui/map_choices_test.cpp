// The map window's period and range: chosen in its bar, kept in config.ini and shown again by
// the next run's map; and its bar and map keep apart at every size the window allows.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "draw/scene_shapes.h"
#include "gui/map_window.h"
#include "window_fixture.h"

namespace quorvane::gui::test {
namespace {

// Heard from JO62QM: Rome, 1180 km to the south, and a station 120 km to the north-east.
constexpr const char* kFarStation = "I0FAR>APRS,WIDE1-1:!4151.00N/01230.00E-Rome";
constexpr const char* kNearStation = "SP1NEAR>APRS,WIDE1-1:!5300.00N/01430.00E-Szczecin";

class MapChoicesTest : public WindowTest {
  protected:
    void start(const std::vector<std::string>& kept = {}) {
        std::vector<std::string> lines{"Server=1", "IpPort=1448", "MyStationId=N0CALL",
                                       "MyLocator=JO62QM", "MyQRG=144.800"};
        lines.insert(lines.end(), kept.begin(), kept.end());
        write_config(lines);
        open_window();
    }
    // The next run on the same data folder.
    void restart() {
        form.reset();
        station.reset();
        open_window();
    }
    MapWindow* open_map() {
        QTest::mouseClick(control<QPushButton>("CBMap"), Qt::LeftButton);
        return form->map_window();
    }
    static void choose(QComboBox* box, const char* text) {
        const int index = box->findText(QString::fromLatin1(text));
        ASSERT_GE(index, 0) << text;
        box->setCurrentIndex(index);
    }
};

TEST_F(MapChoicesTest, PeriodAndRangeAreKeptForTheNextRun) {
    start();
    station->processor().process_message(kFarStation);
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    QComboBox* period = map->period_box();
    QComboBox* range = map->range_box();
    ASSERT_TRUE(period && range);
    EXPECT_EQ(range->objectName(), QStringLiteral("CBMapRange"));
    // A config.ini from before the choices were kept: the last 24 hours, as far as the farthest.
    EXPECT_EQ(period->currentText(), QStringLiteral("Last 24 hours"));
    EXPECT_EQ(range->currentText(), QStringLiteral("Automatic"));
    EXPECT_EQ(map->scene().rings_km.back(), 1600);
    EXPECT_EQ(saved_option("MapRange"), "?");  // opening saves nothing

    choose(range, "400 km");
    EXPECT_EQ(map->scene().rings_km.back(), 400);
    ASSERT_EQ(map->scene().marks.size(), 1u);
    EXPECT_TRUE(map->scene().marks[0].beyond);
    choose(period, "Last 30 days");
    EXPECT_EQ(saved_option("MapPeriod"), "month");
    EXPECT_EQ(saved_option("MapRange"), "400");

    restart();
    map = open_map();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->period_box()->currentText(), QStringLiteral("Last 30 days"));
    EXPECT_EQ(map->range_box()->currentText(), QStringLiteral("400 km"));
    EXPECT_EQ(map->scene().rings_km.back(), 400);

    choose(map->range_box(), "Automatic");
    EXPECT_EQ(saved_option("MapRange"), "0");
    restart();
    EXPECT_EQ(open_map()->range_box()->currentText(), QStringLiteral("Automatic"));
}

// What config.ini holds, as the map shows it; a value the map does not offer shows the first
// choice and stays in the file until a choice is made.
TEST_F(MapChoicesTest, KeptValuesAreShownAndUnknownOnesLeftAlone) {
    const struct {
        const char* period;
        const char* range;
        const char* period_shown;
        const char* range_shown;
    } cases[] = {
        {"week", "800", "Last 7 days", "800 km"},
        {"all", "6400", "All receptions", "6400 km"},
        {"fortnight", "1000", "Last 24 hours", "Automatic"},
        {"", "-400", "Last 24 hours", "Automatic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.period) + " " + c.range);
        start({std::string("MapPeriod=") + c.period, std::string("MapRange=") + c.range});
        MapWindow* map = open_map();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->period_box()->currentText(), QString::fromLatin1(c.period_shown));
        EXPECT_EQ(map->range_box()->currentText(), QString::fromLatin1(c.range_shown));
        EXPECT_EQ(saved_option("MapPeriod"), c.period);
        EXPECT_EQ(saved_option("MapRange"), c.range);
        form.reset();
        station.reset();
    }
}

// From the smallest window up, wide and tall: the bar's controls lie side by side within the
// window, each as wide as its words (on two rows when one is too narrow), and nothing on the map
// overlaps.
TEST_F(MapChoicesTest, NothingOverlapsAtAnySizeTheWindowAllows) {
    start();
    station->processor().process_message(kNearStation);
    station->processor().process_message(kFarStation);
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    const QSize smallest = map->minimumSize();
    EXPECT_EQ(smallest, QSize(320, 320));
    for (const QSize size :
         {smallest, QSize(320, 700), QSize(700, 320), QSize(420, 380), QSize(1000, 760)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        map->resize(size);
        QCoreApplication::processEvents();
        ASSERT_EQ(map->size(), size);
        std::vector<QWidget*> controls;
        for (QWidget* child : map->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<QLabel*>(child);
            if (child->isVisible() && child->parentWidget() != map &&
                !(label && label->text().isEmpty()))
                controls.push_back(child);
        }
        ASSERT_GE(controls.size(), 4u);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const QRect box(controls[i]->mapTo(map, QPoint(0, 0)), controls[i]->size());
            EXPECT_TRUE(map->rect().contains(box)) << controls[i]->objectName().toStdString();
            // Not squeezed: its words show whole.
            EXPECT_GE(box.width(), controls[i]->sizeHint().width())
                << controls[i]->objectName().toStdString();
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const QRect other(controls[j]->mapTo(map, QPoint(0, 0)), controls[j]->size());
                EXPECT_FALSE(box.intersects(other))
                    << controls[i]->objectName().toStdString() << " over "
                    << controls[j]->objectName().toStdString();
            }
        }
        // The map's own test lays maps out from 240 pixels up.
        EXPECT_GE(map->scene().size, 240);
        for (const char* range : {"Automatic", "400 km"}) {
            choose(map->range_box(), range);
            EXPECT_EQ(draw::layout_faults(map->scene()), std::vector<std::string>{}) << range;
        }
    }
}

}  // namespace
}  // namespace quorvane::gui::test

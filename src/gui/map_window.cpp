#include "gui/map_window.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <algorithm>

#include "common/whole_number.h"
#include "gui/display_text.h"
#include "gui/hover_tip.h"
#include "gui/map_painter.h"
#include "gui/map_range.h"
#include "gui/openings_window.h"

namespace quorvane::gui {
namespace {

constexpr double kHoverReachPx = 3;
constexpr std::size_t kMostDescribed = 5;  // marks on the same spot told in one tooltip

}  // namespace

MapWindow::MapWindow(dx::HeardStations& stations, const std::string& own_locator, QWidget* parent,
                     HistorySource history)
    : QWidget(parent, Qt::Window),
      stations_(stations),
      own_locator_(own_locator),
      history_(history),
      coverage_stale_(history.available()) {
    setObjectName(QStringLiteral("MapWindow"));
    setWindowTitle(QStringLiteral("Quorvane - Receptions map"));
    setMouseTracking(true);
    setMinimumSize(320, 320);
    if (history_.available())
        build_history_bar();
    resize(kInitialSize, kInitialSize + bar_height());
    station_changes_ = stations_.observe_changes([this] { stations_changed(); });
}

// Above the map: the coverage period, the map's reach, why there is no coverage, and the way to
// the openings chart.
void MapWindow::build_history_bar() {
    bar_ = new HistoryBar(QStringLiteral("Coverage:"), "CBCoveragePeriod", "LCoverageStatus",
                          kInitialPeriod, history_, this);
    range_box_ = make_range_box("CBMapRange", bar_);
    range_box_->setToolTip(
        QStringLiteral("How far the map reaches; stations farther out sit on its edge"));
    bar_->add_control(range_box_);
    auto* openings_button = new QPushButton(QStringLiteral("Band openings"), bar_);
    openings_button->setObjectName(QStringLiteral("CBOpenings"));
    openings_button->setAutoDefault(false);
    bar_->add_control(openings_button);
    connect(bar_, &HistoryBar::changed, this, &MapWindow::history_changed);
    connect(bar_->period_box(), &QComboBox::currentIndexChanged, this, &MapWindow::choice_made);
    connect(range_box_, &QComboBox::currentIndexChanged, this, [this] {
        stale_ = true;
        update();
        choice_made();
    });
    connect(openings_button, &QPushButton::clicked, this, &MapWindow::open_openings);
}

void MapWindow::keep_choices_in(Options& options, std::function<void()> save) {
    if (bar_ == nullptr)
        return;
    // Shown before they are kept: showing what was kept saves nothing.
    show_period(*bar_->period_box(),
                history::period_named(options.map_period).value_or(kInitialPeriod));
    show_range(*range_box_, parse_whole_number<int>(options.map_range).value_or(0));
    kept_choices_ = &options;
    save_choices_ = std::move(save);
}

void MapWindow::choice_made() {
    if (kept_choices_ == nullptr)
        return;
    kept_choices_->map_period = std::string(history::period_token(bar_->period()));
    kept_choices_->map_range = std::to_string(range_km());
    save_choices_();
}

// In kilometres; 0: as far as the farthest station.
int MapWindow::range_km() const {
    return range_box_ ? range_of(*range_box_) : 0;
}

int MapWindow::bar_height() const {
    return bar_ ? bar_->sizeHint().height() : 0;
}

void MapWindow::open_openings() {
    if (!history_.available())
        return;
    if (openings_window_ == nullptr)
        openings_window_ = new OpeningsWindow(history_, this);
    openings_window_->open_beside(*this, bar_->period());
}

// What the history holds of the chosen period, read again when the history or the period
// changed; the stations heard now join it at each drawing.
const draw::HistoryMap* MapWindow::history_map() {
    if (!history_.available())
        return nullptr;
    if (coverage_stale_) {
        const HistoryPeriod period = bar_->period();
        history_map_ = draw::HistoryMap::read(history_.recorder->store(),
                                              period_range(period, history_.clock->now()),
                                              period_words(period));
        const auto& failure = history_map_->failure();
        bar_->set_status(failure ? display_text(*failure) : QString());
        coverage_stale_ = false;
    }
    return &*history_map_;
}

const draw::MapScene& MapWindow::scene() {
    const int size = static_cast<int>(square_below(this->size(), bar_height()).width());
    if (stale_ || coverage_stale_ || drawn_locator_ != own_locator_ || scene_.size != size) {
        drawn_locator_ = own_locator_;
        if (const draw::HistoryMap* period = history_map())
            scene_ = period->scene(stations_, size, range_km(), drawn_locator_);
        else
            scene_ = draw::build_map_scene(stations_, size, range_km(), drawn_locator_);
        stale_ = false;
    }
    return scene_;
}

// The square map sits in the middle of what the window has below its bar.
QPointF MapWindow::map_origin() const {
    return square_below(size(), bar_height()).topLeft();
}

QString MapWindow::description_at(const QPoint& point) {
    const draw::MapScene& drawn = scene();
    const QPointF at = QPointF(point) - map_origin();
    const std::vector<std::string> near =
        draw::hover_descriptions(drawn, at.x(), at.y(), kHoverReachPx);
    QStringList parts;
    for (std::size_t i = 0; i < near.size() && i < kMostDescribed; ++i)
        parts << display_text(near[i]);
    if (near.size() > kMostDescribed)
        parts << QStringLiteral("and %1 more here").arg(near.size() - kMostDescribed);
    return parts.join(QStringLiteral("\n\n"));
}

bool MapWindow::event(QEvent* event) {
    if (answer_tooltip(*this, event, [this](const QPoint& at) { return description_at(at); }))
        return true;
    return QWidget::event(event);
}

void MapWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const draw::MapScene& drawn = scene();
    painter.translate(map_origin());
    paint_scene(painter, drawn);
}

void MapWindow::resizeEvent(QResizeEvent* event) {
    if (bar_ != nullptr) {
        bar_->fit_to_width(width());
        bar_->setGeometry(0, 0, width(), bar_height());
    }
    stale_ = true;
    QWidget::resizeEvent(event);
}

// Read again at the next paint: commits come once a second at most.
void MapWindow::history_changed() {
    coverage_stale_ = true;
    update();
}

// Receptions may come in bursts: the scene is built again once, at the next paint.
void MapWindow::stations_changed() {
    stale_ = true;
    update();
}

}  // namespace quorvane::gui

// The controls of the main window and where they sit, top to bottom.
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/display_text.h"
#include "gui/form1.h"
#include "gui/link_label.h"
#include "gui/pane_view.h"
#include "gui/typing_limit.h"

namespace quorvane::gui {
namespace {

template <typename Widget, typename... Args>
Widget* named(const char* name, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A field as wide as `sample` in the window's font (none: it takes the room left), taking at
// most `max_length` typed characters (0: no limit).
QLineEdit* text_field(const char* name, int max_length, const char* sample) {
    auto* field = named<QLineEdit>(name);
    if (max_length > 0)
        limit_typing(field, max_length);
    if (sample != nullptr) {
        const int frame = 12;  // the line edit's frame and text margins, both sides
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QLatin1String(sample)) + frame);
    }
    return field;
}

QPushButton* help_button(const char* name) {
    auto* button = named<QPushButton>(name, QStringLiteral("?"));
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QLatin1Char('?')) + 16);
    button->setAutoDefault(false);
    return button;
}

QLabel* green_label(const char* name, const QString& text) {
    auto* label = named<QLabel>(name, text);
    QPalette green = label->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    label->setPalette(green);
    // A long caption wraps onto a second line instead of widening the window.
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumHeight(2 * label->fontMetrics().lineSpacing());
    return label;
}

// Keeps the place of a control that server mode hides, so that the port stays where it was.
void keep_place_when_hidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

void add_widgets(QHBoxLayout* layout, std::initializer_list<QWidget*> widgets) {
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
}

QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
    auto* layout = new QHBoxLayout;
    add_widgets(layout, widgets);
    return layout;
}

}  // namespace

void Form1::build_controls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);

    layout->addWidget(build_options_frame());

    c_start_ = named<QPushButton>("CStart", start_caption());
    QFont bold = c_start_->font();
    bold.setBold(true);
    c_start_->setFont(bold);
    c_start_->setMinimumWidth(220);
    layout->addWidget(c_start_, 0, Qt::AlignHCenter);

    label5_ = named<QLabel>("Label5", QStringLiteral("Raw messages received"));
    layout->addWidget(label5_);
    tb_log_ = new PaneView(station_.raw_pane());
    tb_log_->setObjectName(QStringLiteral("TBLog"));
    layout->addWidget(tb_log_, 3);

    layout->addLayout(build_best_dx_row());
    tb_dx_ = new PaneView(station_.dx_pane());
    tb_dx_->setObjectName(QStringLiteral("TBDX"));
    layout->addWidget(tb_dx_, 2);

    layout->addLayout(build_spots_row());
    tb_spots_ = new PaneView(station_.spots_pane());
    tb_spots_->setObjectName(QStringLiteral("TBSpots"));
    layout->addWidget(tb_spots_, 2);
}

QGroupBox* Form1::build_options_frame() {
    frame1_ = named<QGroupBox>("Frame1", QStringLiteral("Options"));
    auto* rows = new QVBoxLayout(frame1_);
    rows->setContentsMargins(6, 4, 6, 6);
    rows->setSpacing(4);

    label2_ = named<QLabel>("Label2", QStringLiteral("Your callsign:"));
    // Nine characters: a six-character callsign with a two-digit SSID (N0CALL-15).
    tb_callsign_ = text_field("TBCallsign", 9, "DL1ABC-15");
    cb_help_callsign_ = help_button("CBHelpCallsign");
    label4_ = named<QLabel>("Label4", QStringLiteral("Your locator/grid square:"));
    tb_locator_ = text_field("TBLocator", 6, "JM19HN");
    command2_ = help_button("Command2");
    label3_ = named<QLabel>("Label3", QStringLiteral("Frequency in MHz:"));
    tb_qrg_ = text_field("TBQRG", 0, "144.8000");
    command1_ = help_button("Command1");
    auto* own_station = row({label2_, tb_callsign_, cb_help_callsign_});
    own_station->setSpacing(4);
    own_station->addStretch(1);
    add_widgets(own_station, {label4_, tb_locator_, command2_});
    own_station->addStretch(1);
    add_widgets(own_station, {label3_, tb_qrg_, command1_});
    rows->addLayout(own_station);

    cb_server_ = named<QCheckBox>(
        "CBServer", QStringLiteral("Simulate an APRS Server (For Microsat devices, for instance)"));
    rows->addWidget(cb_server_);

    label6_ = named<QLabel>("Label6", QStringLiteral("APRS server IP address:"));
    tb_ip_ = text_field("TBIP", 15, "255.255.255.255");
    label1_ = named<QLabel>("Label1", QStringLiteral("Port:"));
    tb_udp_port_ = text_field("TBUdpPort", 0, "65535");
    label7_ = named<QLabel>("Label7", QStringLiteral("Connection string:"));
    tb_conn_string_ = text_field("TBConnString", 0, nullptr);
    for (QWidget* control : client_mode_controls())
        keep_place_when_hidden(control);
    rows->addLayout(row({label6_, tb_ip_, label1_, tb_udp_port_, label7_, tb_conn_string_}));

    cb_auto_mon_ =
        named<QCheckBox>("CBAutoMon", QStringLiteral("Start monitoring on program startup"));
    cb_trace_ = named<QCheckBox>("CBTrace", QStringLiteral("Write tracefile"));
    l_view_trace_ = new LinkLabel(QStringLiteral("View it"));
    l_view_trace_->setObjectName(QStringLiteral("LViewTrace"));
    auto* switches = row({cb_auto_mon_});
    switches->addStretch(1);
    switches->addWidget(cb_trace_);
    switches->addWidget(l_view_trace_);
    rows->addLayout(switches);
    return frame1_;
}

QLayout* Form1::build_best_dx_row() {
    label8_ = named<QLabel>("Label8", QStringLiteral("DX records"));
    l_best_dx_ = green_label("LBestDX", display_text(dx::DxTracker::kInitialCaption));
    cb_reset_dx_ = named<QPushButton>("CBResetDx", QStringLiteral("< Reset"));
    cb_reset_dx_->setAutoDefault(false);
    cb_map_ = named<QPushButton>("CBMap", QStringLiteral("Map"));
    cb_map_->setFixedWidth(cb_map_->fontMetrics().horizontalAdvance(cb_map_->text()) + 24);
    cb_map_->setAutoDefault(false);
    auto* layout = row({label8_, cb_map_, l_best_dx_});
    layout->setStretch(2, 1);
    layout->addWidget(cb_reset_dx_);
    return layout;
}

QLayout* Form1::build_spots_row() {
    label9_ = named<QLabel>("Label9", QStringLiteral("DX spots sent to KESTORY"));
    l_num_spots_ = green_label("LNumSpots", display_text(dx::SpotSender::kStartCaption));
    cb_reset_spots_ = named<QPushButton>("CBResetSpots", QStringLiteral("< Reset"));
    cb_reset_spots_->setAutoDefault(false);
    auto* layout = row({label9_, l_num_spots_});
    layout->setStretch(1, 1);
    layout->addWidget(cb_reset_spots_);
    return layout;
}

}  // namespace quorvane::gui

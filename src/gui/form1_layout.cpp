// The controls of the main window and where they sit, top to bottom.
#include <QCheckBox>
#include <QComboBox>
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

// Makes the widget without a parent unless one is passed in the arguments. It gets its parent when
// the layout holding it is installed on a widget, and Qt then deletes it together with that
// widget.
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
        // Measured in the field's own font, so the width follows the user's font size: "65535"
        // gives the width of those five digits plus 12 pixels.
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QLatin1String(sample)) + frame);
    }
    return field;
}

QPushButton* help_button(const char* name) {
    auto* button = named<QPushButton>(name, QStringLiteral("?"));
    // Sized from the one character plus 16 pixels, since a push button's normal width would
    // usually be far larger than a question mark needs.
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
    // With an ignored width, the caption's length has no say in the row's layout; the label takes
    // the width its stretch factor gives it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Room for two lines is reserved from the start, so the panes do not shift when a caption
    // grows from one line to two.
    label->setMinimumHeight(2 * label->fontMetrics().lineSpacing());
    return label;
}

// Keeps the place of a control that server mode hides, so that the port stays where it was.
void keep_place_when_hidden(QWidget* widget) {
    // sizePolicy() returns a copy, so the change counts only once it is set back.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

void add_widgets(QHBoxLayout* layout, std::initializer_list<QWidget*> widgets) {
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
}

// The new layout has no parent, so the caller must add it to another layout; until then neither it
// nor its widgets belong to the window.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
    auto* layout = new QHBoxLayout;
    add_widgets(layout, widgets);
    return layout;
}

}  // namespace

// Runs once, from the constructor. The outer layout is installed on the window itself, so each
// widget added below, directly or through a nested row, becomes a child of the window.
void Form1::build_controls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);

    layout->addWidget(build_options_frame());

    start_button_ = named<QPushButton>("CStart", start_caption());
    QFont bold = start_button_->font();
    bold.setBold(true);
    start_button_->setFont(bold);
    // A lower bound, so a short caption does not shrink the button when the monitor's state
    // changes.
    start_button_->setMinimumWidth(220);
    layout->addWidget(start_button_, 0, Qt::AlignHCenter);

    raw_pane_label_ = named<QLabel>("Label5", QStringLiteral("Raw messages received"));
    layout->addWidget(raw_pane_label_);
    raw_pane_view_ = new PaneView(station_.raw_pane());
    raw_pane_view_->setObjectName(QStringLiteral("TBLog"));
    // The three panes share the height in the ratio 3:2:2. With 350 pixels to share, this one gets
    // about 150 and the other two about 100 each, as long as their minimum heights allow it.
    layout->addWidget(raw_pane_view_, 3);

    layout->addLayout(build_best_dx_row());
    dx_pane_view_ = new PaneView(station_.dx_pane());
    dx_pane_view_->setObjectName(QStringLiteral("TBDX"));
    layout->addWidget(dx_pane_view_, 2);

    layout->addLayout(build_spots_row());
    spots_pane_view_ = new PaneView(station_.spots_pane());
    spots_pane_view_->setObjectName(QStringLiteral("TBSpots"));
    layout->addWidget(spots_pane_view_, 2);
}

QGroupBox* Form1::build_options_frame() {
    options_frame_ = named<QGroupBox>("Frame1", QStringLiteral("Options"));
    auto* rows = new QVBoxLayout(options_frame_);
    rows->setContentsMargins(6, 4, 6, 6);
    rows->setSpacing(4);

    callsign_label_ = named<QLabel>("Label2", QStringLiteral("Your callsign:"));
    // Nine characters: a six-character callsign with a two-digit SSID (N0CALL-15).
    callsign_field_ = text_field("TBCallsign", 9, "DL1ABC-15");
    callsign_help_ = help_button("CBHelpCallsign");
    locator_label_ = named<QLabel>("Label4", QStringLiteral("Your locator/grid square:"));
    locator_field_ = text_field("TBLocator", 6, "JM19HN");
    locator_help_ = help_button("Command2");
    qrg_label_ = named<QLabel>("Label3", QStringLiteral("Frequency in MHz:"));
    qrg_field_ = text_field("TBQRG", 0, "144.8000");
    qrg_help_ = help_button("Command1");
    // The three groups of label, field and help button have a stretch between them. The fields and
    // help buttons have fixed widths, so spare width goes into the two gaps in equal parts.
    auto* own_station = row({callsign_label_, callsign_field_, callsign_help_});
    own_station->setSpacing(4);
    own_station->addStretch(1);
    add_widgets(own_station, {locator_label_, locator_field_, locator_help_});
    own_station->addStretch(1);
    add_widgets(own_station, {qrg_label_, qrg_field_, qrg_help_});
    rows->addLayout(own_station);

    server_box_ = named<QCheckBox>(
        "CBServer", QStringLiteral("Simulate an APRS Server (For Microsat devices, for instance)"));
    rows->addWidget(server_box_);

    address_label_ = named<QLabel>("Label6", QStringLiteral("APRS server IP address:"));
    // 15 characters hold the longest dotted IPv4 address: four groups of three digits and three
    // dots.
    address_field_ = text_field("TBIP", 15, "255.255.255.255");
    port_label_ = named<QLabel>("Label1", QStringLiteral("Port:"));
    // The sample sets only the width. With a limit of 0 the field accepts longer text than
    // "65535", so the length is not checked here.
    port_field_ = text_field("TBUdpPort", 0, "65535");
    conn_string_label_ = named<QLabel>("Label7", QStringLiteral("Connection string:"));
    conn_string_field_ = text_field("TBConnString", 0, nullptr);
    // Must come after the four controls are created: client_mode_controls() returns the member
    // pointers as they are, and they are null until then.
    for (QWidget* control : client_mode_controls())
        keep_place_when_hidden(control);
    rows->addLayout(row({address_label_, address_field_, port_label_, port_field_,
                         conn_string_label_, conn_string_field_}));
    rows->addLayout(build_kiss_row());

    auto_start_box_ =
        named<QCheckBox>("CBAutoMon", QStringLiteral("Start monitoring on program startup"));
    trace_box_ = named<QCheckBox>("CBTrace", QStringLiteral("Write tracefile"));
    view_trace_link_ = new LinkLabel(QStringLiteral("View it"));
    view_trace_link_->setObjectName(QStringLiteral("LViewTrace"));
    auto* switches = row({auto_start_box_});
    // The stretch pushes the trace box and its link to the right edge, away from the auto start
    // box.
    switches->addStretch(1);
    switches->addWidget(trace_box_);
    switches->addWidget(view_trace_link_);
    rows->addLayout(switches);
    return options_frame_;
}

// The KISS TNC: over TCP (host and port) or on a serial device (path and speed); only the pair
// of the chosen link is shown.
QLayout* Form1::build_kiss_row() {
    kiss_box_ = named<QCheckBox>("CBKiss", QStringLiteral("KISS TNC"));
    kiss_link_choice_ = named<QComboBox>("CmbKissLink");
    kiss_link_choice_->addItems({QStringLiteral("over TCP"), QStringLiteral("on a serial port")});
    // Both pairs are built and put in the row; refresh_kiss_controls() later hides one of them.
    // Unlike the client mode controls, these do not keep their place when hidden, so the visible
    // pair moves up next to the link choice.
    kiss_host_label_ = named<QLabel>("LKissHost", QStringLiteral("Host:"));
    kiss_host_field_ = text_field("TBKissHost", 0, "255.255.255.255");
    kiss_port_label_ = named<QLabel>("LKissPort", QStringLiteral("Port:"));
    kiss_port_field_ = text_field("TBKissPort", 0, "65535");
    kiss_device_label_ = named<QLabel>("LKissDevice", QStringLiteral("Device:"));
    kiss_device_field_ = text_field("TBKissDevice", 0, nullptr);
    kiss_baud_label_ = named<QLabel>("LKissBaud", QStringLiteral("Baud:"));
    kiss_baud_field_ = text_field("TBKissBaud", 0, "115200");
    auto* layout = row({kiss_box_, kiss_link_choice_, kiss_host_label_, kiss_host_field_,
                        kiss_port_label_, kiss_port_field_, kiss_device_label_, kiss_device_field_,
                        kiss_baud_label_, kiss_baud_field_});
    // A long path (/dev/serial/by-id/...) gets the room the row has left.
    layout->setStretchFactor(kiss_device_field_, 4);
    // Shares the spare width with the device field at 1 to 4: of 100 spare pixels the field gets
    // about 80. While the device field is hidden, this stretch takes all of it and keeps the TCP
    // fields to the left.
    layout->addStretch(1);
    return layout;
}

QLayout* Form1::build_best_dx_row() {
    dx_pane_label_ = named<QLabel>("Label8", QStringLiteral("DX records"));
    best_dx_label_ = green_label("LBestDX", display_text(dx::DxTracker::kInitialCaption));
    reset_dx_button_ = named<QPushButton>("CBResetDx", QStringLiteral("< Reset"));
    reset_dx_button_->setAutoDefault(false);
    map_button_ = named<QPushButton>("CBMap", QStringLiteral("Map"));
    // Fixed to the width of the text plus 24 pixels, so the button leaves the rest of the row to
    // the caption.
    map_button_->setFixedWidth(map_button_->fontMetrics().horizontalAdvance(map_button_->text()) +
                               24);
    map_button_->setAutoDefault(false);
    auto* layout = row({dx_pane_label_, map_button_, best_dx_label_});
    // Index 2 is best_dx_label_, the third widget in the row. A widget inserted before it would
    // shift the index, and the caption would lose its width. The reset button is added afterwards
    // and so sits at the right edge.
    layout->setStretch(2, 1);
    layout->addWidget(reset_dx_button_);
    return layout;
}

QLayout* Form1::build_spots_row() {
    spots_pane_label_ = named<QLabel>("Label9", QStringLiteral("DX spots sent to KESTORY"));
    // This constant stands in the label until load() or a caption change replaces it with the
    // sender's current caption.
    spot_counter_label_ = green_label("LNumSpots", display_text(dx::SpotSender::kStartCaption));
    reset_spots_button_ = named<QPushButton>("CBResetSpots", QStringLiteral("< Reset"));
    reset_spots_button_->setAutoDefault(false);
    auto* layout = row({spots_pane_label_, spot_counter_label_});
    // Here the caption is the second widget, so its index is 1 and not 2 as in the best DX row.
    layout->setStretch(1, 1);
    layout->addWidget(reset_spots_button_);
    return layout;
}

}  // namespace quorvane::gui

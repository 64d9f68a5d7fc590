/*
 * Binds the main window's controls to the station in both directions. An edit or a ticked box
 * writes straight into the station's options; the station's matching handler then runs, and the
 * fields are redrawn from what the options hold afterwards. Changes that start in the station come
 * back through two Qt signals and two caption subscriptions. The constructor builds the controls
 * before connecting them, because the connections take the control pointers, and load() starts the
 * station later. Minimising to the tray and returning share one icon, created once and then only
 * shown or hidden.
 */
#include "gui/form1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/captions.h"
#include "gui/app_icon.h"
#include "gui/display_text.h"
#include "gui/focus_out_filter.h"
#include "gui/link_label.h"
#include "gui/map_window.h"
#include "gui/pane_view.h"
#include "gui/typing_limit.h"

namespace quorvane::gui {
namespace {

// Sets a field's text only when it differs, so the caret of a field being typed in stays put.
// The typing limits do not cut what the station holds.
void show_text(QLineEdit* field, const std::string& value) {
    const QString text = display_text(value);
    if (field->text() != text)
        show_whole_text(field, text);
}

}  // namespace

// CustomizeWindowHint turns off the default title bar hints, so the hints listed are the whole
// set: no maximise button, which suits the fixed size. heard_feed_ takes heard_stations_, so the
// class must keep declaring heard_stations_ first; members are constructed in declaration order.
Form1::Form1(app::Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      station_(station),
      heard_feed_(heard_stations_, station.dx(), station.options()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(display_text(kAppTitle));
    setWindowIcon(app_icon());
    build_controls();
    setFixedSize(kWidth, kHeight);

    // Each option is named by a pointer to member, so one helper serves all text fields. The
    // lambda is the station call made when the user leaves that field.
    connect_text_field(callsign_field_, &Options::callsign, [this] { station_.callsign_left(); });
    connect_text_field(locator_field_, &Options::locator, [this] { station_.locator_left(); });
    connect_text_field(qrg_field_, &Options::qrg, [this] { station_.qrg_left(); });
    connect_text_field(address_field_, &Options::ip_address,
                       [this] { station_.ip_address_left(); });
    connect_text_field(port_field_, &Options::port, [this] { station_.port_left(); });
    connect_text_field(conn_string_field_, &Options::conn_string,
                       [this] { station_.conn_string_left(); });
    connect_check_box(server_box_, &Options::server, [this] { station_.server_clicked(); });
    connect_check_box(auto_start_box_, &Options::monitor_on_startup,
                      [this] { station_.auto_mon_clicked(); });
    connect_check_box(trace_box_, &Options::trace, [this] { station_.trace_clicked(); });
    connect_kiss_controls();

    connect(callsign_help_, &QPushButton::clicked, this, [this] { station_.help_callsign(); });
    connect(qrg_help_, &QPushButton::clicked, this, [this] { station_.help_qrg(); });
    connect(locator_help_, &QPushButton::clicked, this, [this] { station_.help_locator(); });
    connect(start_button_, &QPushButton::clicked, this, [this] {
        station_.monitor().toggle_monitoring();
        refresh_monitor_state();
    });
    // The heard stations belong to this window and not to the station, so their best is cleared in
    // a separate step.
    connect(reset_dx_button_, &QPushButton::clicked, this, [this] {
        station_.reset_dx();
        heard_stations_.clear_best();
        refresh_best_dx(station_.dx().best_dx_caption());
    });
    connect(reset_spots_button_, &QPushButton::clicked, this, [this] {
        station_.reset_spots();
        refresh_spot_counter(station_.spots().caption());
    });
    connect(view_trace_link_, &LinkLabel::clicked, this, [this] { station_.view_trace(); });
    connect(map_button_, &QPushButton::clicked, this, &Form1::open_map);

    observe_station();
}

void Form1::open_map() {
    if (map_window_ == nullptr) {
        map_window_ = new MapWindow(heard_stations_, station_.options().locator, this,
                                    HistorySource{station_.history(), &station_.clock()});
        map_window_->keep_choices_in(station_.options(), [this] { station_.map_choice_made(); });
    }
    // show() does nothing for a map that is already open, so raise() and activateWindow() bring it
    // in front of the other windows.
    map_window_->show();
    map_window_->raise();
    map_window_->activateWindow();
}

// The station starts first because its startup may change what is shown. Everything is then read
// once, so the window does not depend on a notification having come for each value.
void Form1::load() {
    station_.start();
    setWindowTitle(display_text(station_.title()));
    refresh_fields();
    refresh_monitor_state();
    refresh_best_dx(station_.dx().best_dx_caption());
    refresh_spot_counter(station_.spots().caption());
}

// The field's text is the working value at every keystroke; the station checks and saves it
// when the user leaves the field.
void Form1::connect_text_field(QLineEdit* field, std::string Options::*value,
                               std::function<void()> left) {
    // textEdited comes from the user's typing and not from setText(), so redrawing a field does
    // not write the option again.
    connect(field, &QLineEdit::textEdited, this,
            [this, value](const QString& text) { station_.options().*value = field_bytes(text); });
    // The filter makes the field its parent, so Qt deletes it with the field. left() runs before
    // the refresh, so the field ends up showing the value the station kept, which may differ from
    // what was typed.
    new FocusOutFilter(field, [this, left = std::move(left)] {
        left();
        refresh_fields();
    });
}

void Form1::connect_check_box(QCheckBox* box, bool Options::*value, std::function<void()> clicked) {
    connect(box, &QCheckBox::clicked, this,
            [this, value, clicked = std::move(clicked)](bool checked) {
                // clicked() takes no argument, so the new value must be in the options before the
                // station is called. The refresh afterwards puts the tick back if the station
                // changed the option.
                station_.options().*value = checked;
                clicked();
                refresh_fields();
            });
}

void Form1::observe_station() {
    connect(&station_, &app::Station::fields_changed, this, &Form1::refresh_fields);
    connect(&station_.monitor(), &link::Monitor::state_changed, this,
            &Form1::refresh_monitor_state);
    best_dx_caption_ = station_.dx().observe_caption(
        [this](const std::string& caption) { refresh_best_dx(caption); });
    spot_counter_caption_ = station_.spots().observe_caption(
        [this](const std::string& caption) { refresh_spot_counter(caption); });
}

// Ticks set here do not call back into the station: connect_check_box() listens to clicked, which
// setChecked() does not emit.
void Form1::refresh_fields() {
    const Options& options = station_.options();
    show_text(callsign_field_, options.callsign);
    show_text(locator_field_, options.locator);
    show_text(qrg_field_, options.qrg);
    show_text(address_field_, options.ip_address);
    show_text(port_field_, options.port);
    show_text(conn_string_field_, options.conn_string);
    show_text(kiss_host_field_, options.kiss_host);
    show_text(kiss_port_field_, options.kiss_port);
    show_text(kiss_device_field_, options.kiss_device);
    show_text(kiss_baud_field_, options.kiss_baud);
    server_box_->setChecked(options.server);
    auto_start_box_->setChecked(options.monitor_on_startup);
    trace_box_->setChecked(options.trace);
    // The port field is not among these controls, so it stays visible in both modes.
    const bool client_mode = !station_.server_layout();
    for (QWidget* control : client_mode_controls())
        control->setVisible(client_mode);
    refresh_kiss_controls();
    if (map_window_ != nullptr)
        map_window_->update();  // its title names the own locator
}

void Form1::refresh_monitor_state() {
    const link::Monitor& monitor = station_.monitor();
    start_button_->setText(start_caption());
    // The auto start and trace boxes are not in the locked list, so they stay usable while
    // monitoring runs.
    const bool enabled = monitor.fields_enabled();
    for (QWidget* field : locked_while_monitoring())
        field->setEnabled(enabled);
    // The KISS and address rows depend on the options as well as on the monitor's lock, so both
    // refresh_fields() and this method must update them.
    refresh_kiss_controls();
}

// build_controls() uses this for the button's first text, so it must read only the station and no
// control.
QString Form1::start_caption() const {
    return display_text(app::start_button_caption(station_.monitor().state()));
}

// build_options_frame() reserves space for the same four controls that refresh_fields() hides, so
// a control added here gets both treatments.
std::array<QWidget*, 4> Form1::client_mode_controls() const {
    return {address_label_, address_field_, conn_string_label_, conn_string_field_};
}

// The address row follows the KISS box as well: refresh_kiss_controls() locks it.
std::array<QWidget*, 4> Form1::locked_while_monitoring() const {
    return {callsign_field_, locator_field_, qrg_field_, server_box_};
}

void Form1::refresh_best_dx(const std::string& caption) {
    best_dx_label_->setText(display_text(caption));
}

void Form1::refresh_spot_counter(const std::string& caption) {
    spot_counter_label_->setText(display_text(caption));
}

// Tray (QSystemTrayIcon stands in for the notification-area icon).

void Form1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Without a tray the icon would be no way back: minimising stays an ordinary minimise.
    if (isMinimized() && QSystemTrayIcon::isSystemTrayAvailable()) {
        // Hiding inside the state change confuses some window managers: do it just after.
        QTimer::singleShot(0, this, [this] {
            // Checked again because the window may have been restored before the timer fired.
            if (isMinimized())
                minimize_to_tray();
        });
    }
}

// Does not test for a tray itself; changeEvent() does so before calling. Without a tray, a direct
// call would hide the window and leave no icon to click.
void Form1::minimize_to_tray() {
    hide();
    // Created on first use and connected once; a connection made on each minimise would run the
    // handler several times per click.
    if (tray_icon_ == nullptr) {
        tray_icon_ = new QSystemTrayIcon(app_icon(), this);
        tray_icon_->setObjectName(QStringLiteral("TrayIcon"));
        tray_icon_->setToolTip(display_text(kAppTitle));
        connect(tray_icon_, &QSystemTrayIcon::activated, this, &Form1::on_tray_activated);
    }
    tray_icon_->show();
}

void Form1::on_tray_activated(QSystemTrayIcon::ActivationReason reason) {
    if (isVisible())
        return;
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) {
        return_from_tray();
    }
}

void Form1::return_from_tray() {
    // Clears only the minimised bit and keeps the other states. The window was hidden while
    // minimised, so show() alone would bring it back still minimised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // Lines may have arrived while the window was hidden, so these two panes are moved to their
    // end.
    spots_pane_view_->scroll_to_end();
    dx_pane_view_->scroll_to_end();
    if (tray_icon_ != nullptr)
        tray_icon_->hide();
}

void Form1::closeEvent(QCloseEvent* event) {
    // The icon is a child object but not a child widget, so closing the window would not hide it.
    if (tray_icon_ != nullptr)
        tray_icon_->hide();
    QWidget::closeEvent(event);
}

}  // namespace quorvane::gui

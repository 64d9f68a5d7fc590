// The main window: the station's option fields, start button, panes, best DX and spot counter.
#pragma once

#include <QSystemTrayIcon>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/station.h"
#include "dx/heard_stations.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane::gui {

class LinkLabel;
class MapWindow;
class PaneView;

// Shows the station's state and hands every user action to it. Each control's objectName is
// its name in the user's documentation (TBCallsign, CStart, LBestDX ...).
class Form1 : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kWidth = 683;
    static constexpr int kHeight = 566;

    explicit Form1(app::Station& station, QWidget* parent = nullptr);

    // The startup sequence of the station, then the fields, captions and title it left.
    void load();

    // Hides the window and shows the tray icon, its only way back.
    void minimize_to_tray();
    // The tray icon's click: a left click (Trigger) or a right click (Context) brings the
    // window back; anything else is ignored.
    void on_tray_activated(QSystemTrayIcon::ActivationReason reason);
    // The tray icon while one was ever shown (at most one, kept and hidden on return).
    QSystemTrayIcon* tray_icon() const { return tray_icon_; }
    // CBMap: the receptions map in its own window (made on the first click, then raised).
    void open_map();
    MapWindow* map_window() const { return map_window_; }

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Building the controls (form1_layout.cpp).
    void build_controls();
    QGroupBox* build_options_frame();
    QLayout* build_best_dx_row();
    QLayout* build_spots_row();
    // The KISS TNC's row of the options frame, its wiring and its state (form1_kiss.cpp).
    QLayout* build_kiss_row();
    void connect_kiss_controls();
    void refresh_kiss_controls();

    // Wiring the controls to the station (form1.cpp).
    void connect_text_field(QLineEdit* field, std::string Options::*value,
                            std::function<void()> left);
    void connect_check_box(QCheckBox* box, bool Options::*value, std::function<void()> clicked);
    void observe_station();

    // Showing the station's state.
    void refresh_fields();
    void refresh_monitor_state();
    // The caption the start button shows now.
    QString start_caption() const;
    // The address and connection string with their labels, hidden in server mode.
    std::array<QWidget*, 4> client_mode_controls() const;
    // The four option fields that monitoring locks here (the KISS row locks its own).
    std::array<QWidget*, 4> locked_while_monitoring() const;
    void refresh_best_dx(const std::string& caption);
    void refresh_spot_counter(const std::string& caption);
    void return_from_tray();

    app::Station& station_;
    Subscription best_dx_caption_;
    Subscription spot_counter_caption_;
    // The stations heard directly since the window opened, for the receptions map.
    dx::HeardStations heard_stations_;
    dx::TrackerFeed heard_feed_;
    MapWindow* map_window_ = nullptr;

    QGroupBox* options_frame_ = nullptr;
    QLabel* port_label_ = nullptr;
    QLabel* callsign_label_ = nullptr;
    QLabel* qrg_label_ = nullptr;
    QLabel* locator_label_ = nullptr;
    QLabel* raw_pane_label_ = nullptr;
    QLabel* address_label_ = nullptr;
    QLabel* conn_string_label_ = nullptr;
    QLabel* dx_pane_label_ = nullptr;
    QLabel* spots_pane_label_ = nullptr;
    QLineEdit* callsign_field_ = nullptr;
    QLineEdit* locator_field_ = nullptr;
    QLineEdit* qrg_field_ = nullptr;
    QLineEdit* address_field_ = nullptr;
    QLineEdit* port_field_ = nullptr;
    QLineEdit* conn_string_field_ = nullptr;
    QPushButton* callsign_help_ = nullptr;
    QPushButton* locator_help_ = nullptr;
    QPushButton* qrg_help_ = nullptr;
    QCheckBox* server_box_ = nullptr;
    QCheckBox* auto_start_box_ = nullptr;
    QCheckBox* trace_box_ = nullptr;
    QCheckBox* kiss_box_ = nullptr;
    QComboBox* kiss_link_choice_ = nullptr;
    QLabel* kiss_host_label_ = nullptr;
    QLineEdit* kiss_host_field_ = nullptr;
    QLabel* kiss_port_label_ = nullptr;
    QLineEdit* kiss_port_field_ = nullptr;
    QLabel* kiss_device_label_ = nullptr;
    QLineEdit* kiss_device_field_ = nullptr;
    QLabel* kiss_baud_label_ = nullptr;
    QLineEdit* kiss_baud_field_ = nullptr;
    LinkLabel* view_trace_link_ = nullptr;
    QPushButton* start_button_ = nullptr;
    PaneView* raw_pane_view_ = nullptr;
    QLabel* best_dx_label_ = nullptr;
    QPushButton* reset_dx_button_ = nullptr;
    QPushButton* map_button_ = nullptr;
    PaneView* dx_pane_view_ = nullptr;
    QLabel* spot_counter_label_ = nullptr;
    QPushButton* reset_spots_button_ = nullptr;
    PaneView* spots_pane_view_ = nullptr;

    QSystemTrayIcon* tray_icon_ = nullptr;
};

}  // namespace quorvane::gui

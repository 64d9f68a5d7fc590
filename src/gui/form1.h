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
    // The seven option fields that monitoring locks.
    std::array<QWidget*, 7> locked_while_monitoring() const;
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

    QGroupBox* frame1_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* label5_ = nullptr;
    QLabel* label6_ = nullptr;
    QLabel* label7_ = nullptr;
    QLabel* label8_ = nullptr;
    QLabel* label9_ = nullptr;
    QLineEdit* tb_callsign_ = nullptr;
    QLineEdit* tb_locator_ = nullptr;
    QLineEdit* tb_qrg_ = nullptr;
    QLineEdit* tb_ip_ = nullptr;
    QLineEdit* tb_udp_port_ = nullptr;
    QLineEdit* tb_conn_string_ = nullptr;
    QPushButton* cb_help_callsign_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command1_ = nullptr;
    QCheckBox* cb_server_ = nullptr;
    QCheckBox* cb_auto_mon_ = nullptr;
    QCheckBox* cb_trace_ = nullptr;
    LinkLabel* l_view_trace_ = nullptr;
    QPushButton* c_start_ = nullptr;
    PaneView* tb_log_ = nullptr;
    QLabel* l_best_dx_ = nullptr;
    QPushButton* cb_reset_dx_ = nullptr;
    QPushButton* cb_map_ = nullptr;
    PaneView* tb_dx_ = nullptr;
    QLabel* l_num_spots_ = nullptr;
    QPushButton* cb_reset_spots_ = nullptr;
    PaneView* tb_spots_ = nullptr;

    QSystemTrayIcon* tray_icon_ = nullptr;
};

}  // namespace quorvane::gui

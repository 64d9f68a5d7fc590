// The KISS TNC's controls of the main window: wired to the station like the other option
// fields, locked while monitoring, and usable only while the KISS box is ticked (the client
// mode's address, port and connection string then rest).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "gui/form1.h"

namespace quorvane::gui {
namespace {

// Positions of the entries in kiss_link_choice_, in the order build_kiss_row() adds them: "over
// TCP" is 0, "on a serial port" is 1. Reordering the entries means changing these too.
constexpr int kOverTcp = 0;
constexpr int kOnSerialPort = 1;

void set_enabled(std::initializer_list<QWidget*> widgets, bool enabled) {
    for (QWidget* widget : widgets)
        widget->setEnabled(enabled);
}

void set_visible(std::initializer_list<QWidget*> widgets, bool visible) {
    for (QWidget* widget : widgets)
        widget->setVisible(visible);
}

}  // namespace

void Form1::connect_kiss_controls() {
    connect_check_box(kiss_box_, &Options::kiss, [this] { station_.kiss_clicked(); });
    // activated is emitted for the user's choice only, so the setCurrentIndex() in
    // refresh_kiss_controls() does not come back here.
    connect(kiss_link_choice_, &QComboBox::activated, this, [this](int index) {
        station_.options().kiss_serial = index == kOnSerialPort;
        station_.kiss_link_chosen();
        refresh_fields();
    });
    connect_text_field(kiss_host_field_, &Options::kiss_host,
                       [this] { station_.kiss_host_left(); });
    connect_text_field(kiss_port_field_, &Options::kiss_port,
                       [this] { station_.kiss_port_left(); });
    connect_text_field(kiss_device_field_, &Options::kiss_device,
                       [this] { station_.kiss_device_left(); });
    connect_text_field(kiss_baud_field_, &Options::kiss_baud,
                       [this] { station_.kiss_baud_left(); });
}

void Form1::refresh_kiss_controls() {
    const Options& options = station_.options();
    kiss_box_->setChecked(options.kiss);
    kiss_link_choice_->setCurrentIndex(options.kiss_serial ? kOnSerialPort : kOverTcp);
    // The two calls get opposite flags, so exactly one pair of fields is shown, whether or not the
    // KISS box is ticked.
    set_visible({kiss_host_label_, kiss_host_field_, kiss_port_label_, kiss_port_field_},
                !options.kiss_serial);
    set_visible({kiss_device_label_, kiss_device_field_, kiss_baud_label_, kiss_baud_field_},
                options.kiss_serial);

    const bool unlocked = station_.monitor().fields_enabled();
    // The box follows the monitor's lock alone. If it also depended on options.kiss, an unticked
    // box would be disabled and could not be ticked again.
    kiss_box_->setEnabled(unlocked);
    set_enabled(
        {kiss_link_choice_, kiss_host_label_, kiss_host_field_, kiss_port_label_, kiss_port_field_,
         kiss_device_label_, kiss_device_field_, kiss_baud_label_, kiss_baud_field_},
        unlocked && options.kiss);
    // The opposite condition to the KISS fields above: with monitoring stopped, one group is
    // enabled and the other disabled; while the monitor locks the fields, both are disabled.
    set_enabled({address_label_, address_field_, port_label_, port_field_, conn_string_label_,
                 conn_string_field_},
                unlocked && !options.kiss);
}

}  // namespace quorvane::gui

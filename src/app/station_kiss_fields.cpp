// What the KISS TNC's option fields do when left or clicked.
#include "app/station.h"

namespace quorvane::app {

void Station::kiss_clicked() {
    if (loading_)
        return;
    if (options_.kiss && options_.server) {
        options_.server = false;
        save_option(&Options::server);
    }
    tell_fields_changed();  // the layout follows the box
    save_option(&Options::kiss);
}

void Station::kiss_link_chosen() {
    if (loading_)
        return;
    tell_fields_changed();
    save_option(&Options::kiss_serial);
}

void Station::kiss_host_left() {
    save_option(&Options::kiss_host);
}
void Station::kiss_port_left() {
    save_option(&Options::kiss_port);
}
void Station::kiss_device_left() {
    save_option(&Options::kiss_device);
}
void Station::kiss_baud_left() {
    save_option(&Options::kiss_baud);
}

void Station::keep_one_source() {
    if (options_.kiss)
        options_.server = false;
}

}  // namespace quorvane::app

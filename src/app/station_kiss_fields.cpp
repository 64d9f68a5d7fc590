// What the KISS TNC's option fields do when left or clicked.
#include "app/station.h"

#include "link/kiss_target.h"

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
// The port and speed are checked as they are left: a slip is told at once, naming the field,
// and config.ini keeps the value before it.
void Station::kiss_port_left() {
    save_checked(&Options::kiss_port, link::kiss_port_problem(options_.kiss_port));
}
void Station::kiss_device_left() {
    save_option(&Options::kiss_device);
}
void Station::kiss_baud_left() {
    save_checked(&Options::kiss_baud, link::kiss_speed_typing_problem(options_.kiss_baud));
}

void Station::save_checked(std::string Options::*field, const std::string& problem) {
    if (problem.empty()) {
        save_option(field);
    } else {
        prompt_.inform(problem);
    }
}

void Station::keep_one_source() {
    if (options_.kiss)
        options_.server = false;
}

}  // namespace quorvane::app

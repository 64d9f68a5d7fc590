// What the KISS TNC's option fields do when left or clicked, and how the command line's KISS
// values reach them.
#include "app/station.h"

namespace quorvane::app {

void Station::kiss_clicked() {
    if (loading_)
        return;
    if (options_.kiss && options_.server) {
        options_.server = false;
        save_flag("Server", false);
    }
    tell_fields_changed();  // the layout follows the box
    save_flag("KissMode", options_.kiss);
}

void Station::kiss_link_chosen() {
    if (loading_)
        return;
    tell_fields_changed();
    save_flag("KissSerial", options_.kiss_serial);
}

void Station::kiss_host_left() {
    settings_->write_option("KissHost", options_.kiss_host);
}
void Station::kiss_port_left() {
    settings_->write_option("KissPort", options_.kiss_port);
}
void Station::kiss_device_left() {
    settings_->write_option("KissDevice", options_.kiss_device);
}
void Station::kiss_baud_left() {
    settings_->write_option("KissBaud", options_.kiss_baud);
}

void Station::apply_kiss_overrides() {
    const OptionOverrides& o = config_.overrides;
    if (o.kiss)
        options_.kiss = *o.kiss;
    if (o.kiss_serial)
        options_.kiss_serial = *o.kiss_serial;
    for (const auto& [value, field] : {
             std::pair{&o.kiss_host, &Options::kiss_host},
             std::pair{&o.kiss_port, &Options::kiss_port},
             std::pair{&o.kiss_device, &Options::kiss_device},
             std::pair{&o.kiss_baud, &Options::kiss_baud},
         }) {
        if (*value)
            options_.*field = **value;
    }
}

void Station::keep_one_source() {
    if (options_.kiss)
        options_.server = false;
}

}  // namespace quorvane::app

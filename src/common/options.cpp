/*
 * Looks option keys up by name, ignoring case: one function gives the text a missing key reads as,
 * the other puts a stored text into the field its key stands for.
 */
#include "common/options.h"

#include <span>

#include "common/text.h"

namespace quorvane {

std::string_view missing_value_of(std::string_view key) {
    // Spans give tables of different lengths one type, so a single loop walks both; a key found in
    // kOptionKeys is answered before the later table is looked at.
    for (const std::span<const OptionKey> table :
         {std::span<const OptionKey>(kOptionKeys), std::span<const OptionKey>(kLaterOptionKeys)}) {
        for (const OptionKey& k : table) {
            if (equals_ignore_case(k.key, key))
                return k.missing_value;
        }
    }
    // Read as a flag, "?" is off, since it does not begin with "1".
    return "?";
}

void set_option_from_text(Options& options, std::string_view key, std::string_view value) {
    struct TextField {
        std::string_view key;
        std::string Options::*field;
    };
    struct FlagField {
        std::string_view key;
        bool Options::*field;
    };
    static constexpr TextField kTexts[] = {
        {"IpAddress", &Options::ip_address},
        {"IpPort", &Options::port},
        {"ConnString", &Options::conn_string},
        {"MyStationId", &Options::callsign},
        {"MyLocator", &Options::locator},
        {"MyQRG", &Options::qrg},
        {"ListenAddress", &Options::listen_address},
        {"KissHost", &Options::kiss_host},
        {"KissPort", &Options::kiss_port},
        {"KissDevice", &Options::kiss_device},
        {"KissBaud", &Options::kiss_baud},
        {"HttpListen", &Options::http_listen},
    };
    static constexpr FlagField kFlags[] = {
        {"Server", &Options::server},
        {"MonitorOnStarup", &Options::monitor_on_startup},
        {"Trace", &Options::trace},
        {"KissMode", &Options::kiss},
        {"KissSerial", &Options::kiss_serial},
    };
    for (const TextField& t : kTexts) {
        if (equals_ignore_case(t.key, key))
            options.*(t.field) = std::string(value);
    }
    for (const FlagField& f : kFlags) {
        // Only the first character counts: "1" and "10" switch the flag on; "0", "true" and an
        // empty value switch it off.
        if (equals_ignore_case(f.key, key))
            options.*(f.field) = flag_is_on(value);
    }
}

}  // namespace quorvane

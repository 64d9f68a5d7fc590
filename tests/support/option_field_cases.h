// One table of what leaving an option field does, for the station's tests (the fields driven
// through the station) and the window's (the fields typed into with keyboard and mouse).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvane::test {

struct OptionFieldCase {
    const char* name;
    const char* field;  // the control's name: TBCallsign, TBLocator ...
    const char* key;    // its option in config.ini
    const char* typed;
    const char* shown;                 // the field's text after leaving it
    std::optional<std::string> saved;  // nothing: config.ini keeps its earlier value
    std::string message = {};          // the notice shown on leaving; empty: none
    bool typing_limit = false;         // the window's limit on typing cuts what was typed
    const char* kiss_link = nullptr;   // the KISS TNC's link the window must show: "tcp", "serial"
};

inline void PrintTo(const OptionFieldCase& c, std::ostream* out) {
    *out << c.name;
}

inline constexpr const char* kWrongFrequency =
    "Wrong frequency format. Enter it as MHz dot kHz, like 144.800 or 144.390";
inline constexpr const char* kKissPortRange =
    "The KISS TNC port must be a whole number from 1 to 65535, not ";
inline constexpr const char* kKissStandardSpeed =
    "The KISS TNC speed must be a standard serial speed in baud (1200, 4800, 9600, 19200, "
    "38400, 57600, 115200...), not ";

inline const std::vector<OptionFieldCase> kOptionFieldCases = {
    {"callsign_upper_cased", "TBCallsign", "MyStationId", "dl1abc-9", "DL1ABC-9", "DL1ABC-9"},
    {"callsign_two_digit_ssid", "TBCallsign", "MyStationId", "n0call-15", "N0CALL-15", "N0CALL-15"},
    {"callsign_typing_stops_at_9", "TBCallsign", "MyStationId", "dl1abcd-10", "DL1ABCD-1",
     "DL1ABCD-1", "", true},
    {"callsign_too_short_saved_anyway", "TBCallsign", "MyStationId", "n0", "N0", "N0"},
    {"locator_upper_cased", "TBLocator", "MyLocator", "jm19hn", "JM19HN", "JM19HN"},
    {"locator_typing_stops_at_6", "TBLocator", "MyLocator", "jm19hnx", "JM19HN", "JM19HN", "",
     true},
    {"locator_bad_subsquare_silent", "TBLocator", "MyLocator", "jm19hz", "JM19HZ", std::nullopt},
    {"locator_short_silent", "TBLocator", "MyLocator", "jm19h", "JM19H", std::nullopt},
    {"qrg_comma_made_point", "TBQRG", "MyQRG", "144,800", "144.800", "144.800"},
    {"qrg_letters_refused", "TBQRG", "MyQRG", "144.8 MHz", "144.8 MHz", std::nullopt,
     kWrongFrequency},
    {"qrg_empty_refused", "TBQRG", "MyQRG", "", "", std::nullopt, kWrongFrequency},
    {"qrg_two_points_refused", "TBQRG", "MyQRG", "144,800,5", "144.800.5", std::nullopt,
     kWrongFrequency},
    {"qrg_exponent", "TBQRG", "MyQRG", "1.448e2", "1.448e2", "1.448e2"},
    {"ip_unchecked", "TBIP", "IpAddress", "aprs.local", "aprs.local", "aprs.local"},
    {"ip_typing_stops_at_15", "TBIP", "IpAddress", "192.168.100.200x", "192.168.100.200",
     "192.168.100.200", "", true},
    {"ip_empty_saved", "TBIP", "IpAddress", "", "", ""},
    {"port_unchecked", "TBUdpPort", "IpPort", "14580x", "14580x", "14580x"},
    {"conn_string_exact", "TBConnString", "ConnString", "user N0CALL pass -1 vers Quorvane",
     "user N0CALL pass -1 vers Quorvane", "user N0CALL pass -1 vers Quorvane"},
    {"kiss_host_unchecked", "TBKissHost", "KissHost", "direwolf.local", "direwolf.local",
     "direwolf.local", "", false, "tcp"},
    // The KISS TNC's port and speed are checked on leaving: a slip is told and not saved.
    {"kiss_port_lowest", "TBKissPort", "KissPort", "1", "1", "1", "", false, "tcp"},
    {"kiss_port_highest", "TBKissPort", "KissPort", "65535", "65535", "65535", "", false, "tcp"},
    {"kiss_port_zero_refused", "TBKissPort", "KissPort", "0", "0", std::nullopt,
     std::string(kKissPortRange) + "\"0\".", false, "tcp"},
    {"kiss_port_65536_refused", "TBKissPort", "KissPort", "65536", "65536", std::nullopt,
     std::string(kKissPortRange) + "\"65536\".", false, "tcp"},
    {"kiss_port_70000_refused", "TBKissPort", "KissPort", "70000", "70000", std::nullopt,
     std::string(kKissPortRange) + "\"70000\".", false, "tcp"},
    {"kiss_port_text_refused", "TBKissPort", "KissPort", "80x1", "80x1", std::nullopt,
     std::string(kKissPortRange) + "\"80x1\".", false, "tcp"},
    {"kiss_device_path", "TBKissDevice", "KissDevice",
     "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1XYZ-if00-port0",
     "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1XYZ-if00-port0",
     "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1XYZ-if00-port0", "", false, "serial"},
    {"kiss_device_empty", "TBKissDevice", "KissDevice", "", "", "", "", false, "serial"},
    {"kiss_baud_standard", "TBKissBaud", "KissBaud", "19200", "19200", "19200", "", false,
     "serial"},
    {"kiss_baud_nonstandard_refused", "TBKissBaud", "KissBaud", "12345", "12345", std::nullopt,
     std::string(kKissStandardSpeed) + "\"12345\".", false, "serial"},
    {"kiss_baud_text_refused", "TBKissBaud", "KissBaud", "1200 bd", "1200 bd", std::nullopt,
     std::string(kKissStandardSpeed) + "\"1200 bd\".", false, "serial"},
};

// The cases the station meets whatever front end: no window cuts the typing.
inline std::vector<OptionFieldCase> option_field_cases_without_typing_limit() {
    std::vector<OptionFieldCase> cases;
    for (const OptionFieldCase& c : kOptionFieldCases) {
        if (!c.typing_limit)
            cases.push_back(c);
    }
    return cases;
}

}  // namespace quorvane::test

// The working option values (what the window's fields hold) and the one table of their INI keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// Where a KISS TNC is when nothing says otherwise: Dire Wolf's KISS port on this host, or the
// first USB serial adapter at the speed most TNCs start with.
inline constexpr std::string_view kDefaultKissHost = "127.0.0.1";
inline constexpr std::string_view kDefaultKissPort = "8001";
inline constexpr std::string_view kDefaultKissDevice = "/dev/ttyUSB0";
inline constexpr std::string_view kDefaultKissBaud = "9600";

// The fields of the options frame. Every component reads them here at the moment of use.
struct Options {
    std::string callsign;             // TBCallsign
    std::string locator;              // TBLocator
    std::string qrg;                  // TBQRG, MHz as typed
    std::string ip_address;           // TBIP
    std::string port;                 // TBUdpPort
    std::string conn_string;          // TBConnString
    std::string listen_address;       // server mode listens here only; empty: every address
    bool server = false;              // CBServer: simulate an APRS server
    bool monitor_on_startup = false;  // CBAutoMon
    bool trace = false;               // CBTrace: write Trace.txt
    // The KISS TNC, the third source beside client and server mode. Defaults: the missing
    // values of their keys below.
    bool kiss = false;                            // CBKiss: read a KISS TNC instead of APRS-IS text
    bool kiss_serial = false;                     // CmbKissLink: on a serial device, else over TCP
    std::string kiss_host{kDefaultKissHost};      // TBKissHost
    std::string kiss_port{kDefaultKissPort};      // TBKissPort
    std::string kiss_device{kDefaultKissDevice};  // TBKissDevice
    std::string kiss_baud{kDefaultKissBaud};      // TBKissBaud: bits per second
    // The monitor's browser dashboard: "[ADDRESS:]PORT" it serves on; empty: none. Not a field
    // of the window.
    std::string http_listen;
    // The map window's choices, kept for the next run: the period its coverage is drawn over
    // ("day", "week", "month", "all"; empty: the last 24 hours) and how far it reaches
    // (kilometres; empty or "0": as far as the farthest station).
    std::string map_period;
    std::string map_range;
};

// The UDP port of the spot collector, unless a setting names another.
inline constexpr std::uint16_t kSpotPort = 7350;

// Where the spot datagrams go: a setting the window does not show.
struct SpotDestination {
    std::string host;
    std::uint16_t port = kSpotPort;
};

// The field of Options that a key fills: a text, or a flag (on when its value begins with "1").
struct OptionField {
    constexpr OptionField(std::string Options::*field) : text(field) {}
    constexpr OptionField(bool Options::*field) : flag(field) {}
    std::string Options::*text = nullptr;
    bool Options::*flag = nullptr;
};

// How a value typed or given on the command line is cleaned before it is used and saved.
enum class OptionCleaning { kAsTyped, kUpperCase, kPointsForCommas };

// One key of [OPTIONS]: what the first run writes (none for keys that came later: a config.ini
// without one behaves as before it existed), what a missing key reads as, and its field.
struct OptionKey {
    std::string_view key;
    std::optional<std::string_view> first_run_value;
    std::string_view missing_value;
    OptionField field;
    OptionCleaning cleaning = OptionCleaning::kAsTyped;
};

// Every key, the first run's in the order it writes them. Adding an option: a row here and its
// field in Options.
inline constexpr std::array<OptionKey, 19> kOptionKeys{{
    {"Server", "0", "?", &Options::server},
    {"IpAddress", "127.0.0.1", "?", &Options::ip_address},
    {"IpPort", "1448", "?", &Options::port},
    {"ConnString", "", "", &Options::conn_string},
    {"MonitorOnStarup", "0", "?", &Options::monitor_on_startup},
    {"Trace", "0", "?", &Options::trace},
    {"MyStationId", "", "?", &Options::callsign, OptionCleaning::kUpperCase},
    {"MyLocator", "", "?", &Options::locator, OptionCleaning::kUpperCase},
    {"MyQRG", "", "?", &Options::qrg, OptionCleaning::kPointsForCommas},
    // Server mode: the one address to listen on; empty: every one.
    {"ListenAddress", std::nullopt, "", &Options::listen_address},
    // "1": packets come from a KISS TNC (Server is then 0).
    {"KissMode", std::nullopt, "0", &Options::kiss},
    // "1": the TNC is on a serial device; "0": over TCP.
    {"KissSerial", std::nullopt, "0", &Options::kiss_serial},
    {"KissHost", std::nullopt, kDefaultKissHost, &Options::kiss_host},
    {"KissPort", std::nullopt, kDefaultKissPort, &Options::kiss_port},
    {"KissDevice", std::nullopt, kDefaultKissDevice, &Options::kiss_device},
    {"KissBaud", std::nullopt, kDefaultKissBaud, &Options::kiss_baud},
    // The monitor's dashboard, "[ADDRESS:]PORT"; empty: none.
    {"HttpListen", std::nullopt, "", &Options::http_listen},
    // The map window's period and range, as last chosen; empty: the last 24 hours, automatic.
    {"MapPeriod", std::nullopt, "", &Options::map_period},
    {"MapRange", std::nullopt, "", &Options::map_range},
}};

// The row of a key, matched without regard to case; none for a key not in the table.
const OptionKey* option_key_named(std::string_view key);

// The row whose field this is.
const OptionKey& option_key_of(std::string Options::*field);
const OptionKey& option_key_of(bool Options::*field);

// The position of a row in kOptionKeys.
std::size_t index_of(const OptionKey& row);

// The value read when `key` is missing ("?" for most first-run keys).
std::string_view missing_value_of(std::string_view key);

// A flag value is on when its first character is "1".
inline bool flag_is_on(std::string_view value) {
    return !value.empty() && value.front() == '1';
}

// Puts a stored value into the row's field (flags: first character "1").
void set_option_from_text(Options& options, const OptionKey& row, std::string_view value);
// The same by key name; keys not in the table are ignored.
void set_option_from_text(Options& options, std::string_view key, std::string_view value);

// What the row's field holds, as it is saved (flags: "1" or "0").
std::string option_text(const Options& options, const OptionKey& row);

// Cleans the row's text field as leaving its field does (upper case, points for commas).
void clean_option(Options& options, const OptionKey& row);

// Copies the row's field from one set of options to another.
void copy_option(const Options& from, Options& to, const OptionKey& row);

}  // namespace quorvane

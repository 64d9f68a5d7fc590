// The working option values (what the window's fields hold) and the table of their INI keys.
#pragma once

#include <array>
#include <cstdint>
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
};

// The UDP port of the spot collector, unless a setting names another.
inline constexpr std::uint16_t kSpotPort = 7350;

// Where the spot datagrams go: a setting the window does not show.
struct SpotDestination {
    std::string host;
    std::uint16_t port = kSpotPort;
};

// One option key of [OPTIONS] with its first-run value and the value read when it is missing.
struct OptionKey {
    std::string_view key;
    std::string_view first_run_value;
    std::string_view missing_value;
};

// The nine keys in the order the first run writes them.
inline constexpr std::array<OptionKey, 9> kOptionKeys{{
    {"Server", "0", "?"},
    {"IpAddress", "127.0.0.1", "?"},
    {"IpPort", "1448", "?"},
    {"ConnString", "", ""},
    {"MonitorOnStarup", "0", "?"},
    {"Trace", "0", "?"},
    {"MyStationId", "", "?"},
    {"MyLocator", "", "?"},
    {"MyQRG", "", "?"},
}};

// Keys that came later: the first run does not write them, and a config.ini without one
// behaves as before it existed.
inline constexpr std::array<OptionKey, 8> kLaterOptionKeys{{
    {"ListenAddress", "", ""},  // server mode: the one address to listen on; empty: every one
    {"KissMode", "", "0"},      // "1": packets come from a KISS TNC (Server is then 0)
    {"KissSerial", "", "0"},    // "1": the TNC is on a serial device; "0": over TCP
    {"KissHost", "", kDefaultKissHost},
    {"KissPort", "", kDefaultKissPort},
    {"KissDevice", "", kDefaultKissDevice},
    {"KissBaud", "", kDefaultKissBaud},
    {"HttpListen", "", ""},  // the monitor's dashboard, "[ADDRESS:]PORT"; empty: none
}};

// The value read when `key` is missing ("?" for all but ConnString).
std::string_view missing_value_of(std::string_view key);

// A flag value is on when its first character is "1".
inline bool flag_is_on(std::string_view value) {
    return !value.empty() && value.front() == '1';
}

// Puts a stored value into the field its key names (flags: first character "1"); other keys
// are ignored.
void set_option_from_text(Options& options, std::string_view key, std::string_view value);

}  // namespace quorvane

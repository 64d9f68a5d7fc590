// Cross-checks our position decoding against Dire Wolf's decode_aprs, a decoder written
// elsewhere, over the shared captures: wherever both read a position the locators agree, and
// every line where only one of them reads one falls into a named class.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "aprs/packet_parser.h"
#include "aprs/packet_position.h"
#include "dx/locator_conversion.h"
#include "support/temp_dir.h"
#include "support/test_environment.h"

namespace quorvane::aprs {
namespace {

constexpr double kEdgeTolerance = 1e-5;   // degrees; Dire Wolf prints 1/10000 of a minute
constexpr double kSamePoint = 0.01 / 60;  // degrees: the most Dire Wolf's DAO digits add

// decode_aprs echoes every packet line after this colour code and a newline.
constexpr std::string_view kEchoMarker = "\x1b[38;2;0;192;0m\n";
constexpr std::string_view kRefused = "Could not parse monitoring format input";

struct LatLon {
    double latitude;
    double longitude;
};

// What Dire Wolf made of one line.
struct DireWolfReport {
    bool refused = false;
    std::optional<LatLon> position;
};

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(test::read_file(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::optional<std::string> find_in_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/" + program;
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

std::string strip_colours(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            i += 2;
            while (i < text.size() && !(text[i] >= '@' && text[i] <= '~'))
                ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// "N 49 03.5000, W 072 01.7500" at the start of a line; "Invalid Longitude" and the like are no
// position.
std::optional<LatLon> read_position_line(const std::string& line) {
    char ns = 0, ew = 0;
    int lat_degrees = 0, lon_degrees = 0;
    double lat_minutes = 0, lon_minutes = 0;
    if (std::sscanf(line.c_str(), "%c %d %lf, %c %d %lf", &ns, &lat_degrees, &lat_minutes, &ew,
                    &lon_degrees, &lon_minutes) != 6) {
        return std::nullopt;
    }
    if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W'))
        return std::nullopt;
    const double latitude = lat_degrees + lat_minutes / 60.0;
    const double longitude = lon_degrees + lon_minutes / 60.0;
    return LatLon{ns == 'S' ? -latitude : latitude, ew == 'W' ? -longitude : longitude};
}

// One report: the echoed line first (never read as a position), then Dire Wolf's findings.
DireWolfReport read_report(std::string_view raw) {
    DireWolfReport report;
    report.refused = raw.find(kRefused) != std::string_view::npos;
    std::istringstream in(strip_colours(raw));
    std::string line;
    std::getline(in, line);
    while (!report.position && std::getline(in, line))
        report.position = read_position_line(line);
    return report;
}

// Runs decode_aprs once over all lines and returns one report per line, in order.
std::vector<DireWolfReport> ask_dire_wolf(const std::string& program,
                                          const std::vector<std::string>& lines) {
    test::TempDir dir;
    std::string input;
    for (const std::string& line : lines)
        input += line + "\n";
    const std::string input_path = dir.file("packets.txt");
    EXPECT_TRUE(test::write_file(input_path, input));
    const std::string command = "'" + program + "' '" + input_path + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        pclose(pipe);
    }
    std::vector<DireWolfReport> reports;
    std::size_t at = output.find(kEchoMarker);
    while (at != std::string::npos) {
        const std::size_t start = at + kEchoMarker.size();
        const std::size_t next = output.find(kEchoMarker, start);
        reports.push_back(read_report(std::string_view(output).substr(
            start, next == std::string::npos ? std::string::npos : next - start)));
        at = next;
    }
    EXPECT_EQ(reports.size(), lines.size()) << "decode_aprs reports do not match its input lines";
    reports.resize(lines.size());
    return reports;
}

// Dire Wolf refuses a whole line for an address it does not take (longer than six characters,
// letters in an SSID, a q-construct's server name). The addresses have no bearing on the
// position, so the line is asked again with a plain sender, no path and, unless the packet is
// Mic-E (whose destination carries the latitude), a plain destination.
std::string with_plain_addresses(const std::string& line) {
    const std::size_t colon = line.find(':');
    const std::size_t gt = line.find('>');
    if (colon == std::string::npos || gt == std::string::npos || gt > colon)
        return line;
    const char dti = colon + 1 < line.size() ? line[colon + 1] : '\0';
    if (dti != '`' && dti != '\'')
        return "N0CALL>APRS" + line.substr(colon);
    const std::size_t comma = line.find(',', gt);
    const std::size_t destination_end =
        (comma != std::string::npos && comma < colon) ? comma : colon;
    return "N0CALL>" + line.substr(gt + 1, destination_end - gt - 1) + line.substr(colon);
}

std::vector<DireWolfReport> ask_dire_wolf_twice(const std::string& program,
                                                const std::vector<std::string>& lines) {
    std::vector<DireWolfReport> reports = ask_dire_wolf(program, lines);
    std::vector<std::size_t> refused;
    std::vector<std::string> repaired;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!reports[i].refused)
            continue;
        refused.push_back(i);
        repaired.push_back(with_plain_addresses(lines[i]));
    }
    const std::vector<DireWolfReport> second = ask_dire_wolf(program, repaired);
    for (std::size_t k = 0; k < refused.size(); ++k)
        reports[refused[k]] = second[k];
    return reports;
}

// Within the tolerance of a subsquare edge (2.5' of latitude, 5' of longitude).
bool near_subsquare_edge(const LatLon& p) {
    const auto near_grid = [](double value, double cells_per_degree) {
        const double cells = value * cells_per_degree;
        return std::fabs(cells - std::round(cells)) / cells_per_degree < kEdgeTolerance;
    };
    return near_grid(p.latitude + 90.0, 24.0) || near_grid(p.longitude + 180.0, 12.0);
}

// The same point but for Dire Wolf's extra digits (DAO "!W37!" adds up to 0.01 minute).
bool same_point(const LatLon& a, const LatLon& b) {
    return std::fabs(a.latitude - b.latitude) <= kSamePoint &&
           std::fabs(a.longitude - b.longitude) <= kSamePoint;
}

// Mic-E longitude bytes outside the ranges the format encodes (degrees "&" to DEL, minutes "&" to
// "a"): Dire Wolf refuses them; the arithmetic reads them as minutes 0 to 9 or small degrees.
bool mic_e_longitude_outside_encoding(std::string_view payload) {
    if (payload.size() < 3)
        return false;
    const auto degrees = static_cast<unsigned char>(payload[1]);
    const auto minutes = static_cast<unsigned char>(payload[2]);
    return degrees < 38 || degrees > 127 || minutes < 38 || minutes > 97;
}

// Where the position field of a position report begins: after the DTI, and after the
// timestamp of "/" and "@"; npos for other reports.
std::size_t position_field_start(std::string_view payload) {
    const char dti = payload.empty() ? '\0' : payload[0];
    if (dti == '!' || dti == '=')
        return 1;
    if (dti == '/' || dti == '@')
        return 8;
    return std::string_view::npos;
}

// A field of neither layout: its first character is no digit (uncompressed) and no symbol table
// id ("/", "\\", "A" to "Z", "a" to "j": compressed).
bool field_of_no_layout(std::string_view payload) {
    const std::size_t start = position_field_start(payload);
    if (start == std::string_view::npos || start >= payload.size())
        return false;
    const char c = payload[start];
    const bool digit = c >= '0' && c <= '9';
    const bool table = c == '/' || c == '\\' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'j');
    return !digit && !table;
}

bool off_the_globe(const LatLon& p) {
    return std::fabs(p.latitude) > 90.0 || std::fabs(p.longitude) > 180.0;
}

// Why Dire Wolf reads a position where we read none; empty when there is no known reason. Each
// class checks its claim against the line or Dire Wolf's reading, not only our refusal.
std::string only_dire_wolf_class(const ParsedPacket& packet, PositionRefusal ours,
                                 const LatLon& theirs) {
    const std::string_view payload = packet.payload;
    const std::string_view head = payload.substr(0, 27);  // DTI, timestamp and position field
    const char dti = payload.empty() ? '\0' : payload[0];
    const bool blank_digits =
        ours == PositionRefusal::kAmbiguous && head.find(' ') != std::string_view::npos;
    const bool mic_e_ambiguity = ours == PositionRefusal::kDestinationNotDigits &&
                                 packet.destination.find_first_of("KLZ") != std::string::npos;
    if (blank_digits || mic_e_ambiguity)
        return "ambiguity (blanks or K, L, Z for digits)";
    const bool mic_e_foreign = ours == PositionRefusal::kDestinationNotDigits &&
                               packet.destination.find_first_not_of(
                                   "0123456789ABCDEFGHIJKLPQRSTUVWXYZ") != std::string::npos;
    if (mic_e_foreign)
        return "Mic-E destination character not in the digit table";
    if (ours == PositionRefusal::kLayoutUnknown && field_of_no_layout(payload)) {
        return "refused on purpose: field begins with neither digit nor table id";
    }
    if (ours == PositionRefusal::kOffTheGlobe && off_the_globe(theirs)) {
        return "refused on purpose: off the globe";
    }
    if (ours == PositionRefusal::kNoFix && theirs.latitude == 0.0 && theirs.longitude == 0.0) {
        return "refused on purpose: 0 N 0 E, a tracker without a fix";
    }
    if (ours == PositionRefusal::kDestinationNotSix && packet.destination.size() != 6) {
        return "Mic-E destination not six characters";
    }
    if (dti == ';' && ours == PositionRefusal::kDtiWithoutPosition) {
        return "object (not the sender's position)";
    }
    if (ours != PositionRefusal::kDtiUnsupported)
        return "";
    if (dti == ')')
        return "item (not the sender's position)";
    if (dti == '$')
        return "raw NMEA ($GPRMC, $GPGGA ...)";
    return "";
}

// Why we read a position where Dire Wolf reads none; empty when there is no known reason.
std::string only_ours_class(std::string_view payload, const DireWolfReport& dw) {
    if (dw.refused)
        return "Dire Wolf refuses the Mic-E destination";
    const char dti = payload.empty() ? '\0' : payload[0];
    if ((dti == '`' || dti == '\'') && mic_e_longitude_outside_encoding(payload)) {
        return "Mic-E longitude byte outside its encoding, still in range";
    }
    return "";
}

std::string printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            out.push_back(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        }
    }
    return out;
}

struct Tally {
    std::map<std::string, int> classes;
    std::map<std::string, std::string> examples;
    std::vector<std::string> unexplained;

    // An empty name is a disagreement nobody has explained.
    void count(const std::string& name, const std::string& what, const std::string& line) {
        if (name.empty()) {
            unexplained.push_back(what + ": " + printable(line));
        } else if (classes[name]++ == 0) {
            examples[name] = printable(line);
        }
    }
};

// "side: class", or empty (unexplained) when the class is.
std::string on_one_side(const std::string& side, const std::string& name) {
    return name.empty() ? name : side + ": " + name;
}

void compare_line(const std::string& line, const DireWolfReport& dw, Tally& tally) {
    const std::optional<ParsedPacket> packet = parse_packet(line, ParseContext{});
    ASSERT_TRUE(packet) << "not a packet line: " << printable(line);
    const std::string_view payload = packet->payload;
    const PacketPosition ours = decode_packet_position(packet->destination, payload);
    const std::string_view why_not = refusal_name(ours.reading.refusal);

    if (!ours.reading.has_position()) {
        if (!dw.position)
            return tally.count("neither reads a position", "", line);
        return tally.count(
            on_one_side("only Dire Wolf",
                        only_dire_wolf_class(*packet, ours.reading.refusal, *dw.position)),
            "only Dire Wolf reads it, ours " + std::string(why_not), line);
    }
    if (!dw.position) {
        return tally.count(on_one_side("only ours", only_ours_class(payload, dw)),
                           "only ours reads it, " + ours.locator, line);
    }
    const LatLon mine{ours.reading.latitude, ours.reading.longitude};
    const std::string theirs =
        dx::position_to_locator(dw.position->latitude, dw.position->longitude);
    std::string name;
    if (theirs == ours.locator) {
        name = "both read, locators agree";
    } else if (same_point(mine, *dw.position) &&
               (near_subsquare_edge(mine) || near_subsquare_edge(*dw.position))) {
        name = "both read, either side of a subsquare edge";
    }
    tally.count(name, "ours " + ours.locator + ", Dire Wolf " + theirs, line);
}

TEST(DireWolfCrossCheck, LocatorsAgreeOrDifferForANamedReason) {
    const std::optional<std::string> decode_aprs = find_in_path("decode_aprs");
    if (!decode_aprs)
        GTEST_SKIP() << "decode_aprs (Debian package direwolf) is not installed";
    QUORVANE_REQUIRE_SHARED_DATA(real, "aprs-real.txt");
    QUORVANE_REQUIRE_SHARED_DATA(fixtures, "aprs-fixtures.txt");

    Tally tally;
    for (const std::string& path : {real, fixtures}) {
        const std::vector<std::string> lines = read_lines(path);
        ASSERT_FALSE(lines.empty()) << path;
        const std::vector<DireWolfReport> reports = ask_dire_wolf_twice(*decode_aprs, lines);
        for (std::size_t i = 0; i < lines.size(); ++i)
            compare_line(lines[i], reports[i], tally);
    }

    std::printf("%-72s %6s  %s\n", "class", "lines", "first example");
    for (const auto& [name, count] : tally.classes) {
        std::printf("%-72s %6d  %.90s\n", name.c_str(), count, tally.examples[name].c_str());
    }
    for (std::size_t i = 0; i < tally.unexplained.size() && i < 40; ++i) {
        ADD_FAILURE() << tally.unexplained[i];
    }
    EXPECT_EQ(tally.unexplained.size(), 0u) << "lines where the two disagree without a reason";
}

}  // namespace
}  // namespace quorvane::aprs

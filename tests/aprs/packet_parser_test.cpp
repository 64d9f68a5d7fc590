/*
 * Runs parse_packet over made-up and real lines and compares what it reads from the header with a
 * hand-written verdict. Each ParserCase pairs a line with a Link, because the same path can give a
 * different repeater depending on client or server mode and on whose gateway passed it on.
 * edge_cases and real_lines feed the ParserVerdict suite, whose one test body turns the Link into
 * a ParseContext and checks field by field. A separate test parses a shared capture file in both
 * modes and asks for a known destination and a valid sender.
 */
#include "aprs/packet_parser.h"

#include "common/callsign.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace quorvane::aprs {
namespace {

// The link as a case sees it: client mode, or server mode with the own and device callsigns.
struct Link {
    // In client mode a q-construct in the path is enough to give INET. In server mode the callsign
    // after qAR or qAO is compared with the two below, and the starred hop counts if one matches.
    bool server = false;
    // Compared without regard to case or SSID: "mycall" matches MYCALL-10 and "SQ5SUI-1" matches
    // itself, but MYCALLX and the shorter "SQ5SU" are strangers.
    std::string own;
    // The device's login callsign, matched by its base as well, so "igate-10" accepts IGATE-1.
    // Empty means no device, and must not match a gateway such as "-1", whose base is empty too.
    std::string device;
};

const Link kClient{false, "MYCALL", ""};
const Link kServer{true, "mycall", ""};  // typed in lower case on purpose

// The verdict on one line. `aprs` false: "Not an APRS message", nothing else is checked.
struct Verdict {
    bool aprs = true;
    std::string sender;
    std::string destination;
    // Takes the last starred path element without its star, "INET" for internet traffic, or "?"
    // when a star has no comma before it. It is empty when no hop is starred, and also when a
    // stranger's gateway passed the packet on in server mode.
    std::string repeater;
    // The first payload character as a string, case kept; empty for an empty payload, and " " when
    // the payload begins with a blank.
    std::string dti;
    // The three flags tell a "?" put in by the parser from text that was really in the header, so
    // they are checked beside the strings.
    bool origin_unknown = false;
    bool destination_unknown = false;
    bool repeater_origin_unknown = false;
};

struct ParserCase {
    // Serves both as the printed form of the case and, through case_name, as part of the test
    // name.
    std::string name;
    std::string line;
    Link link;
    Verdict expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ParserCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const ParserCase& c, std::ostream* os) {
    *os << c.name;
}

// The empty strings and false flags are fillers: the test returns before comparing them.
Verdict not_aprs() {
    return Verdict{false, "", "", "", "", false, false, false};
}
// Leaves the three flags false; a case that expects one sets it on the returned value, as the top
// of edge_cases does.
Verdict packet(std::string sender, std::string destination, std::string repeater, std::string dti) {
    return Verdict{true,
                   std::move(sender),
                   std::move(destination),
                   std::move(repeater),
                   std::move(dti),
                   false,
                   false,
                   false};
}

// A line whose first ":" stands at the given 1-based position.
std::string line_with_colon_at(std::size_t position) {
    // These 12 characters are the shortest start the helper can build on, so position must be at
    // least 13; below that the unsigned subtraction wraps round to a huge length. For 32767 it
    // adds 32754 X's, which puts the colon after 32766 characters.
    const std::string start = "N0CALL>APRS,";
    return start + std::string(position - 1 - start.size(), 'X') + ":!payload";
}

std::vector<ParserCase> edge_cases() {
    // In "ABC:DEF>GHI" the arrow in the payload is enough to make the line a packet, but the
    // header "ABC" has none, so both sender and destination are unknown.
    Verdict no_header_arrow = packet("?", "?", "", "D");
    no_header_arrow.origin_unknown = true;
    no_header_arrow.destination_unknown = true;
    // With a comma in the header the text before it still serves as destination, so "ABC,XYZ"
    // loses the sender alone.
    Verdict comma_without_arrow = packet("?", "ABC", "", "D");
    comma_without_arrow.origin_unknown = true;
    // The destination ends at a comma or at the end of the header, so here the star stays part of
    // "APRS*". A star marks a used hop, but with no comma there is no path element to name, which
    // gives "?" and the flag. The next case does the same with the star in the sender.
    Verdict star_without_comma = packet("N0CALL", "APRS*", "?", "x");
    star_without_comma.repeater_origin_unknown = true;
    Verdict star_in_sender = packet("N0CALL*", "APRS", "?", "x");
    star_in_sender.repeater_origin_unknown = true;

    // The server rows vary one thing at a time around "DIGI1*,qAR,MYCALL": the q-construct, the
    // SSID, the base callsign and the device. DIGI1 is expected where the gateway is the own one
    // and the q-construct is qAR or qAO; a stranger or qAS gives an empty repeater. The pair at
    // 32767 and 32768 fixes the last colon position that is still accepted.
    return {
        {"empty line", "", kClient, not_aprs()},
        {"no colon", "N0CALL>APRS,WIDE1-1", kClient, not_aprs()},
        {"no arrow anywhere", "N0CALL,APRS:!4903.50N/07201.75W-", kClient, not_aprs()},
        {"server comment", "# logresp N0CALL verified, server T2TEST", kClient, not_aprs()},
        {"hash first even with a packet after it", "#N0CALL>APRS:>status", kClient, not_aprs()},
        {"arrow only in the payload", "ABC:DEF>GHI", kClient, no_header_arrow},
        {"arrow only in the payload, comma in header", "ABC,XYZ:DEF>GHI", kClient,
         comma_without_arrow},
        {"no path keeps its destination", "N0CALL>APRS:!4903.50N/07201.75W-", kClient,
         packet("N0CALL", "APRS", "", "!")},
        {"no path, empty destination", "N0CALL>:>hi", kClient, packet("N0CALL", "", "", ">")},
        {"empty payload has empty dti", "N0CALL>APRS,WIDE1-1:", kClient,
         packet("N0CALL", "APRS", "", "")},
        {"header upper-cased", "n0call-9>aprs,digi1*:t", kClient,
         packet("N0CALL-9", "APRS", "DIGI1", "t")},
        {"empty sender", ">APRS,WIDE1*:x", kClient, packet("", "APRS", "WIDE1", "x")},
        {"last star counts", "N0CALL>APRS,DIGI1*,DIGI2*:x", kClient,
         packet("N0CALL", "APRS", "DIGI2", "x")},
        {"alias repeated", "N0CALL>APRS,DIGI1,WIDE1*,WIDE2-1:x", kClient,
         packet("N0CALL", "APRS", "WIDE1", "x")},
        {"star with no comma before it", "N0CALL>APRS*:x", kClient, star_without_comma},
        {"star in the sender", "N0CALL*>APRS:x", kClient, star_in_sender},
        {"tcpip in any case", "N0CALL>APRS,tcpip*:x", kServer,
         packet("N0CALL", "APRS", "INET", "x")},
        {"client: any q-construct is internet", "N0CALL>APRS,DIGI1*,qAR,MYCALL:x", kClient,
         packet("N0CALL", "APRS", "INET", "x")},
        {"server: own gateway judged by its star", "N0CALL>APRS,DIGI1*,qAR,MYCALL:x", kServer,
         packet("N0CALL", "APRS", "DIGI1", "x")},
        {"server: stranger gateway, sender heard", "N0CALL>APRS,DIGI1*,qAR,OTHER:x", kServer,
         packet("N0CALL", "APRS", "", "x")},
        {"colon at 32767 still fits", line_with_colon_at(32767), kClient,
         packet("N0CALL", "APRS", "", "!")},
        {"colon beyond 32767", line_with_colon_at(32768), kClient, not_aprs()},
        {"server: own receive-only device", "N0CALL>APRS,DIGI1*,qAO,MYCALL:x", kServer,
         packet("N0CALL", "APRS", "DIGI1", "x")},
        {"server: own device under its own SSID", "N0CALL>APRS,DIGI1*,WIDE2-1,qAO,MYCALL-10:x",
         kServer, packet("N0CALL", "APRS", "DIGI1", "x")},
        {"server: qAR under another SSID", "N0CALL>APRS,DIGI1*,qAR,mycall-3:x", kServer,
         packet("N0CALL", "APRS", "DIGI1", "x")},
        {"server: device's login callsign", "N0CALL>APRS,DIGI1*,qAO,IGATE-1:x",
         Link{true, "MYCALL", "igate-10"}, packet("N0CALL", "APRS", "DIGI1", "x")},
        {"server: a longer callsign is not the own base", "N0CALL>APRS,DIGI1*,qAO,MYCALLX:x",
         kServer, packet("N0CALL", "APRS", "", "x")},
        {"server: qAO of a stranger", "N0CALL>APRS,DIGI1*,qAO,OTHER-10:x", kServer,
         packet("N0CALL", "APRS", "", "x")},
        {"server: other q-constructs are not the device's", "N0CALL>APRS,DIGI1*,qAS,MYCALL:x",
         kServer, packet("N0CALL", "APRS", "", "x")},
        {"server: without a device no empty base matches", "N0CALL>APRS,DIGI1*,qAO,-1:x",
         Link{true, "MYCALL", ""}, packet("N0CALL", "APRS", "", "x")},
    };
}

// Real traffic: RF frames heard directly or digipeated, frames gated with qAR/qAO, APRS-IS lines.
std::vector<ParserCase> real_lines() {
    // One SR9POD line appears below under three links: kClient expects INET, this link SR5DRK, and
    // kServer an empty repeater, because SR7NWL is a stranger to MYCALL.
    const Link sr7nwl{true, "SR7NWL", ""};
    // Several payloads hold characters that also have a meaning in the header, such as the star in
    // "439.425MO*111111z", the word TCPiP or further colons. They must not affect the result,
    // since the header ends at the first colon. Hops count from the last star, so "SR9KFZ*,WIDE2*"
    // gives the alias WIDE2 and not the station before it.
    return {
        {"rf, no path", "SR9NSK-1>AKLPRZ:!4941.15N/01901.90E_225/027g037t030r...p...P...b08614h94",
         kClient, packet("SR9NSK-1", "AKLPRZ", "", "!")},
        {"rf, mic-e without path", "SQ9RHZ-9>UP1Y62:`/>+l \x1c>/` SR9DX  Michal_(", kClient,
         packet("SQ9RHZ-9", "UP1Y62", "", "`")},
        {"rf, mic-e without path 2", "SP9EO>TYTW14:`/'Al \x1c[/`_3", kClient,
         packet("SP9EO", "TYTW14", "", "`")},
        {"rf, path not used",
         "SP9INZ-10>APDW16,WIDE2-2:!5017.52N/01910.85E#PHG4330Raspberry Pi Digi test "
         "(sp9inz@gmail.com) //73!",
         kClient, packet("SP9INZ-10", "APDW16", "", "!")},
        {"rf, status with colon in payload",
         "SR9NWC>APMI03,WIDE2-2:>PLXDigi: Digi SR9NWC na Luboniu Wielkim kolo Rabki", kClient,
         packet("SR9NWC", "APMI03", "", ">")},
        {"rf, digipeated once",
         "SP9INZ-10>APDW16,SP9UVG-13*,WIDE2-1:!5017.52N/01910.85E#PHG4330Raspberry Pi Digi "
         "test (sp9inz@gmail.com) //73!",
         kClient, packet("SP9INZ-10", "APDW16", "SP9UVG-13", "!")},
        {"rf, digipeated, star in payload",
         "OK0BDL-2>APOT21,SR9KFZ*,WIDE2-1:;439.425MO*111111z4932.78N/01826.86Er439.425MHz T082 "
         "-760 OK0BDL Lysa hora Meteo, FM + DMR CC2",
         kClient, packet("OK0BDL-2", "APOT21", "SR9KFZ", ";")},
        {"rf, telemetry digipeated",
         "SR9GM-2>APMI04,SP9DLM*,WIDE2-1:T#203,159,038,010,044,000,00000000", kClient,
         packet("SR9GM-2", "APMI04", "SP9DLM", "T")},
        {"rf, last hop an alias",
         "OK0BDL-2>APOT21,SR9KFZ*,SR9GM-2*,WIDE2*:;439.425MO*111111z4932.78N/01826.86Er439.425MHz "
         "T082 -760 OK0BDL Lysa hora Meteo, FM + DMR CC2",
         kClient, packet("OK0BDL-2", "APOT21", "WIDE2", ";")},
        {"rf, WIDE1 repeated", "SP8OBQ-14>APRSLK,SP9MOA-3*,WIDE1*:!4957.58N/02024.30Ek", kClient,
         packet("SP8OBQ-14", "APRSLK", "WIDE1", "!")},
        {"rf, four hops",
         "SP5XMD-7>APAT81,SR5NWA*,WIDE1*,SR5DRK*,SR9KFZ*,WIDE2*:!5207.88N/02103.45Ek091/000/"
         "A=000447Maciek z KABAT",
         kClient, packet("SP5XMD-7", "APAT81", "WIDE2", "!")},
        {"tcpip object",
         "SR6NWS>APMI06,TCPIP*,qAC,T2POLC:;145.7875S*241207z5040.82N/01629.14Er145.7875MHz c094 "
         "-060 R60k SR6S Wielka Sowa 0.1C",
         kServer, packet("SR6NWS", "APMI06", "INET", ";")},
        {"tcpip, lower-case sender",
         "db0sda>APRS,TCPIP*,qAC,SECOND:;P-AF6FB  *150702z3343.20NP11718.00W#PHG0010DAPNET "
         "POCSAG Transmitter(37BF)(ONLINE)",
         kClient, packet("DB0SDA", "APRS", "INET", ";")},
        {"tcpip with qAS", "SR7BKI-1>APRX29,TCPIP*,qAS,SR7BKI:T#088,2.2,2.2,7.0,0.0,7.0,00000000",
         kServer, packet("SR7BKI-1", "APRX29", "INET", "T")},
        {"tcpip only in the payload",
         "VK1KW>APZ200,VK1RGI-1,WIDE2-1,qAR,VK2YYZ-5:=3511.89SI14902.50E- APRS BBS JNOS2 TCPiP "
         "Node/Digi 147.575MHz",
         Link{true, "VK2YYZ", ""}, packet("VK1KW", "APZ200", "", "=")},
        {"client: qAR is internet",
         "SR9POD>APMI06,SR9NWC*,SR5DRK*,qAR,SR7NWL::SR9POD   :B ITS.11111111,WX3in1", kClient,
         packet("SR9POD", "APMI06", "INET", ":")},
        {"server: own qAR, digipeated twice",
         "SR9POD>APMI06,SR9NWC*,SR5DRK*,qAR,SR7NWL::SR9POD   :B ITS.11111111,WX3in1", sr7nwl,
         packet("SR9POD", "APMI06", "SR5DRK", ":")},
        {"server: stranger's qAR",
         "SR9POD>APMI06,SR9NWC*,SR5DRK*,qAR,SR7NWL::SR9POD   :B ITS.11111111,WX3in1", kServer,
         packet("SR9POD", "APMI06", "", ":")},
        {"server: own qAR, typed lower case",
         "SR7EOP>APMI06,SR5DRK*,WIDE2-1,qAR,SR7NWL::SR7EOP   : BITS.11111111,WX3in1Plus20 "
         "Telemetry",
         Link{true, "sr7nwl", ""}, packet("SR7EOP", "APMI06", "SR5DRK", ":")},
        {"server: own qAR, heard directly",
         "SR9POD>APMI06,WIDE2-2,qAR,SR9NH:=5000.28ND02014.59E#PHG1440/WX3in1Plus2.0: op. "
         "Mariusz SP9HSQ Andrzej SQ9MUP",
         Link{true, "SR9NH", ""}, packet("SR9POD", "APMI06", "", "=")},
        {"server: own qAR, gateway with SSID, own without",
         "SR9GM-2>APMI04,SR9KFZ,SR5DRK*,qAR,SQ5SUI-1::SR9GM-2 M :UNIT.Volt,Pkt,Pkt,Pcnt,None,On,"
         "On,On,On,Hi,Hi,Hi,Hi",
         Link{true, "SQ5SUI", ""}, packet("SR9GM-2", "APMI04", "SR5DRK", ":")},
        {"server: own qAR, same SSID",
         "SR9GM-2>APMI04,SR9KFZ,SR5DRK*,qAR,SQ5SUI-1::SR9GM-2 M :UNIT.Volt,Pkt,Pkt,Pcnt,None,On,"
         "On,On,On,Hi,Hi,Hi,Hi",
         Link{true, "SQ5SUI-1", ""}, packet("SR9GM-2", "APMI04", "SR5DRK", ":")},
        {"server: gateway is a prefix of the own call",
         "SR9GM-2>APMI04,SR9KFZ,SR5DRK*,qAR,SQ5SUI-1::SR9GM-2 M :UNIT.Volt,Pkt,Pkt,Pcnt,None,On,"
         "On,On,On,Hi,Hi,Hi,Hi",
         Link{true, "SQ5SU", ""}, packet("SR9GM-2", "APMI04", "", ":")},
        {"server: own receive-only gateway",
         "SR9GM-2>APMI04,SR9KFZ,SR5DRK*,qAO,SP7ELC::SR9GM-2  -:PARM.Vin,Rx1h,Dg1h,Eff1h,A5,O1,O2,"
         "O3,O4,I1,I2,I3,I4",
         Link{true, "SP7ELC", ""}, packet("SR9GM-2", "APMI04", "SR5DRK", ":")},
        {"server: stranger's receive-only gateway",
         "SR9GM-2>APMI04,SR9KFZ,SR5DRK*,qAO,SP7ELC::SR9GM-2  -:PARM.Vin,Rx1h,Dg1h,Eff1h,A5,O1,O2,"
         "O3,O4,I1,I2,I3,I4",
         kServer, packet("SR9GM-2", "APMI04", "", ":")},
        {"server: device's login callsign under another SSID",
         "SR9GM-2>APMI04,SR9KFZ,SR5DRK*,qAO,SP7ELC::SR9GM-2  -:PARM.Vin,Rx1h,Dg1h,Eff1h,A5,O1,O2,"
         "O3,O4,I1,I2,I3,I4",
         Link{true, "MYCALL", "sp7elc-5"}, packet("SR9GM-2", "APMI04", "SR5DRK", ":")},
        {"client: qAO is internet",
         "KN6RBP-10>APDW17,qAO,KO6AVX:!3344.52NT11656.75W#PHG3160LDARC Hemet iGateDigi", kClient,
         packet("KN6RBP-10", "APDW17", "INET", "!")},
        {"server: lower-case qAr of own gateway",
         "ko6avx-2>KITTY,qAr,VE9QLE-2:=3342.95N/11708.77Wy[https://cats.radio] 430.6MHz Super "
         "Cool IGate | RPi | RTL-SDR /A=001444",
         Link{true, "ve9qle", ""}, packet("KO6AVX-2", "KITTY", "", "=")},
        {"server: mic-e gated by own qAR",
         "SQ9FQJ>UP0S66,WIDE1-1,WIDE2-2,qAR,SR9NSK:`0,Cmq;>/]\"5v}=", Link{true, "SR9NSK", ""},
         packet("SQ9FQJ", "UP0S66", "", "`")},
        {"server: qAS is never the own device",
         "SQ9FQJ>UP0S16,WIDE1-1,WIDE2-2,qAS,SQ9ZAY-3:`0,Yl w>/]\"6%}=", Link{true, "SQ9ZAY", ""},
         packet("SQ9FQJ", "UP0S16", "", "`")},
        {"client: qAS is internet",
         "AF6FB-D>APDG03,qAS,AF6FB:>Powered by WPSD (https://wpsd.radio)", kClient,
         packet("AF6FB-D", "APDG03", "INET", ">")},
        {"server: ogn tracker via a named receiver",
         "FLRDDA5BA>APRS,qAS,LFMX:/165829h4415.41N/00600.03E'342/049/A=005524 id0ADDA5BA -454fpm "
         "-1.1rot 8.8dB 0e +51.2kHz gps4x5",
         kServer, packet("FLRDDA5BA", "APRS", "", "/")},
        {"server: digipeated, blank dti", "KO9R-2>APN391,BOTHWL*,WIDE2-1,qAS,KA0GFC-3: <UI>:",
         Link{true, "KA0GFC", ""}, packet("KO9R-2", "APN391", "", " ")},
        {"server: starred gateway element is no callsign",
         "F6KSM>APFD12,WIDE1-1,WIDE2-2,qAR,F0EYF*:>182043zDX: F5ZXP-3 43.10.49N 3.07.48E 102,8km "
         "178\xF8 20:37Serge Ste Nantes dpt 44 {UIV32N}",
         Link{true, "F0EYF", ""}, packet("F6KSM", "APFD12", "", ">")},
    };
}

class ParserVerdict : public testing::TestWithParam<ParserCase> {};

TEST_P(ParserVerdict, MatchesExpected) {
    const ParserCase& c = GetParam();
    // The initialiser is positional: the mode, then the own callsign, then the device's.
    const ParseContext context{c.link.server, c.link.own, c.link.device};
    const std::optional<ParsedPacket> parsed = parse_packet(c.line, context);
    // ASSERT ends the test on a mismatch, so the code below cannot dereference an empty result,
    // and an empty one that gets past here was expected.
    ASSERT_EQ(parsed.has_value(), c.expected.aprs);
    if (!parsed)
        return;
    EXPECT_EQ(parsed->sender, c.expected.sender);
    EXPECT_EQ(parsed->destination, c.expected.destination);
    EXPECT_EQ(parsed->repeater, c.expected.repeater);
    EXPECT_EQ(parsed->dti, c.expected.dti);
    // Checked even where the strings agree: a "?" without its flag is a failure.
    EXPECT_EQ(parsed->origin_unknown, c.expected.origin_unknown);
    EXPECT_EQ(parsed->destination_unknown, c.expected.destination_unknown);
    EXPECT_EQ(parsed->repeater_origin_unknown, c.expected.repeater_origin_unknown);
    // The payload is everything after the first ":", case kept.
    EXPECT_EQ(parsed->payload, std::string_view(c.line).substr(c.line.find(':') + 1));
}

// GoogleTest takes only ASCII letters, digits and underscores in parameterised test names and
// needs them unique within a suite. "rf, no path", the first real line, becomes "rf__no_path_0".
std::string case_name(const testing::TestParamInfo<ParserCase>& info) {
    std::string name;
    for (char ch : info.param.name) {
        // Explicit ranges keep the test independent of the locale and well defined for negative
        // char values, unlike std::isalnum.
        const bool word =
            (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        name += word ? ch : '_';
    }
    // The index keeps names apart when two descriptions differ only in characters that turn into
    // underscores.
    return name + "_" + std::to_string(info.index);
}

// The prefix becomes part of the full test name, so the made-up and the real cases can be filtered
// separately and their indexes may both start at 0.
INSTANTIATE_TEST_SUITE_P(EdgeCases, ParserVerdict, testing::ValuesIn(edge_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(RealTraffic, ParserVerdict, testing::ValuesIn(real_lines()), case_name);

// Every captured line has the form sender>destination[,path]:payload; none may lose its sender or
// destination, and every sender is a callsign the learning step accepts.
TEST(ParserOnCapture, EveryRealLineHasSenderAndDestination) {
    QUORVANE_REQUIRE_SHARED_DATA(path, "aprs-real.txt");
    // Binary mode passes the bytes on without newline translation, so a carriage return before a
    // line feed would stay at the end of the line.
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int lines = 0;
    // The file is read twice, once for each mode, since neither result checked here may depend on
    // the link.
    for (const Link& link : {kClient, kServer}) {
        // The first pass ends with the eof and fail bits set, and seekg does nothing while the
        // fail bit stands. Without clear() first, the server pass would read no lines, and the
        // count from the client pass would hide it.
        in.clear();
        in.seekg(0);
        const ParseContext context{link.server, link.own, link.device};
        while (std::getline(in, line)) {
            ++lines;
            const std::optional<ParsedPacket> parsed = parse_packet(line, context);
            // Stops the whole test at the first rejected line, as the checks below dereference the
            // result. A blank line in the capture would fail here, because an empty line is not a
            // packet.
            ASSERT_TRUE(parsed.has_value()) << line;
            EXPECT_FALSE(parsed->origin_unknown || parsed->destination_unknown) << line;
            EXPECT_TRUE(is_valid_callsign(parsed->sender)) << line;
        }
    }
    // Without this, a file that is empty or did not open would pass with nothing checked. The
    // count covers both passes, so it is twice the number of lines in the file.
    EXPECT_GT(lines, 0);
}

}  // namespace
}  // namespace quorvane::aprs

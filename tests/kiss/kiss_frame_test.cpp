// The KISS TNC's decoding core: KISS deframing over any cut of the stream, AX.25 UI decoding with
// its refusals, and the monitor line of each frame.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kiss/ax25_builder.h"
#include "kiss/ax25_frame.h"
#include "kiss/ax25_monitor_line.h"
#include "kiss/kiss_deframer.h"
#include "support/test_environment.h"

namespace quorvane::kiss {
namespace {

using test::ax25_callsign_bytes;
using test::ax25_digipeater_ssid_byte;
using test::ax25_station_ssid_byte;
using test::ax25_ui_frame;
using test::kiss_frame;

// N0CALL>APRS,DIGI1-3*,WIDE2-1:!4903.50N/07201.75W-Test as Dire Wolf's KISS TCP port sends it,
// written out byte for byte rather than built, so that the builder cannot share a fault with
// the decoder.
constexpr char kDireWolfBytes[] =
    "\xC0\x00"
    "\x82\xA0\xA4\xA6\x40\x40\xE0"  // APRS, SSID byte 0xE0
    "\x9C\x60\x86\x82\x98\x98\xE0"  // N0CALL
    "\x88\x92\x8E\x92\x62\x40\xE6"  // DIGI1-3, repeated: 0x60 | 3 << 1 | 0x80
    "\xAE\x92\x88\x8A\x64\x40\x63"  // WIDE2-1, last: 0x60 | 1 << 1 | 0x01
    "\x03\xF0"
    "!4903.50N/07201.75W-Test"
    "\xC0";
// The length is passed because the command byte is a NUL: built from the bare pointer, the string
// would stop after the first FEND. The - 1 leaves out the literal's own terminator.
const std::string kDireWolfKiss(kDireWolfBytes, sizeof kDireWolfBytes - 1);
constexpr std::string_view kDireWolfLine = "N0CALL>APRS,DIGI1-3*,WIDE2-1:!4903.50N/07201.75W-Test";

// ---- AX.25 decoding and the monitor line ----

struct DecodeCase {
    // Shown by SCOPED_TRACE when a row fails.
    const char* name;
    // The bare frame, with no FENDs, command byte or escapes.
    std::string ax25;
    Ax25Status status;
    Ax25Reason reason;
    std::string line;  // when decoded
};

// A frame that must decode has no reason to give, so the reason is fixed at kNone.
DecodeCase decoded(const char* name, std::string ax25, std::string line) {
    return {name, std::move(ax25), Ax25Status::kDecoded, Ax25Reason::kNone, std::move(line)};
}

// The expected line is empty, so each refused row also checks that the decoder clears what the
// caller's string held before.
DecodeCase refused(const char* name, std::string ax25, Ax25Status status, Ax25Reason reason) {
    return {name, std::move(ax25), status, reason, ""};
}

DecodeCase malformed(const char* name, std::string ax25, Ax25Reason reason) {
    return refused(name, std::move(ax25), Ax25Status::kMalformed, reason);
}

// Destination and source addresses without the extension bit: digipeaters must follow.
std::string open_addresses(std::string_view destination, std::string_view source) {
    // Fourteen bytes, two addresses of seven, both with bit 0 of the SSID byte clear. A decoder
    // has to go on reading addresses after them, which lets the callers put missing ends and
    // surplus digipeaters behind.
    return ax25_callsign_bytes(destination) + ax25_station_ssid_byte(0, false) +
           ax25_callsign_bytes(source) + ax25_station_ssid_byte(0, false);
}

// DIGI1 to DIGIn, not repeated; the last one ends the addresses or not.
std::string digipeaters(int count, bool last_ends_addresses) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) {
        // The callsign has six places, so counts up to 99 fit; "DIGI100" would make the builder
        // throw.
        bytes += ax25_callsign_bytes("DIGI" + std::to_string(i));
        // Without last_ends_addresses no address carries the extension bit, and the bytes that
        // follow are read as yet another address.
        bytes += ax25_digipeater_ssid_byte(0, false, i == count && last_ends_addresses);
    }
    return bytes;
}

// The rows come in three groups: frames that decode, sound frames of other kinds that are skipped,
// and malformed ones. Most are built with ax25_ui_frame; those it cannot express, such as clear C
// bits or a missing end of addresses, are put together from single address bytes.
std::vector<DecodeCase> decode_cases() {
    const std::string info = "!4903.50N/07201.75W-";
    // Control and PID of a plain UI frame, for rows that assemble their bytes by hand.
    const std::string ui_aprs("\x03\xF0", 2);
    // The cut lengths follow the layout: two addresses take 14 bytes, control is the 15th and PID
    // the 16th, so 13 ends inside the source, 14 lacks control and 15 lacks PID. With one
    // digipeater the addresses take 21, and 22 again lacks the PID. The captured frame loses three
    // bytes: FEND and command in front, FEND behind. SSID byte 0x9B is 0x80 | 13 << 1 | 0x01, a
    // repeated "-13" that ends the addresses.
    return {
        decoded("Dire Wolf's frame", kDireWolfKiss.substr(2, kDireWolfKiss.size() - 3),
                std::string(kDireWolfLine)),
        decoded("no digipeaters", ax25_ui_frame("N0CALL>APRS", info), "N0CALL>APRS:" + info),
        decoded("empty info", ax25_ui_frame("N0CALL>APRS", ""), "N0CALL>APRS:"),
        decoded("SSID 15 everywhere, 1 to 9 without a leading zero",
                ax25_ui_frame("N0CALL-15>APRS-15,WIDE7-15*,WIDE2-1,RELAY-9", "x"),
                "N0CALL-15>APRS-15,WIDE7-15*,WIDE2-1,RELAY-9:x"),
        decoded("SSID 10", ax25_ui_frame("N0CALL-10>APRS", "x"), "N0CALL-10>APRS:x"),
        decoded("one-character callsigns", ax25_ui_frame("A>B,C", "x"), "A>B,C:x"),
        decoded("eight digipeaters, the last repeated",
                ax25_ui_frame("N0CALL>APRS,D1,D2,D3,D4,D5,D6,D7,D8*", "x"),
                "N0CALL>APRS,D1,D2,D3,D4,D5,D6,D7,D8*:x"),
        decoded("H bit on one digipeater", ax25_ui_frame("N0CALL>APRS,DIGI1*,WIDE2-1", "x"),
                "N0CALL>APRS,DIGI1*,WIDE2-1:x"),
        decoded("H bit on several: only the last gets the star",
                ax25_ui_frame("N0CALL>APRS,DIGI1*,DIGI2-2*,WIDE2-1", "x"),
                "N0CALL>APRS,DIGI1,DIGI2-2*,WIDE2-1:x"),
        decoded("H bits with a gap", ax25_ui_frame("N0CALL>APRS,D1*,D2,D3*,D4", "x"),
                "N0CALL>APRS,D1,D2,D3*,D4:x"),
        decoded("no H bit", ax25_ui_frame("N0CALL>APRS,WIDE1-1,WIDE2-1", "x"),
                "N0CALL>APRS,WIDE1-1,WIDE2-1:x"),
        decoded("C bits clear instead of set",
                ax25_callsign_bytes("APRS") + "\x60" + ax25_callsign_bytes("N0CALL") + "\x61" +
                    ui_aprs + "x",
                "N0CALL>APRS:x"),
        decoded(
            "reserved bits clear on a repeated digipeater",
            open_addresses("APRS", "N0CALL") + ax25_callsign_bytes("WIDE") + "\x9B" + ui_aprs + "x",
            "N0CALL>APRS,WIDE-13*:x"),
        decoded("UI with the poll bit", ax25_ui_frame("N0CALL>APRS", "x", '\x13'), "N0CALL>APRS:x"),
        decoded("CR LF at the end dropped", ax25_ui_frame("N0CALL>APRS", info + "\r\n"),
                "N0CALL>APRS:" + info),
        decoded("any run of CR and LF at the end dropped",
                ax25_ui_frame("N0CALL>APRS", "x\n\r\r\n\n"), "N0CALL>APRS:x"),
        decoded("info only line ends", ax25_ui_frame("N0CALL>APRS", "\r\n"), "N0CALL>APRS:"),
        decoded("CR and LF inside become blanks", ax25_ui_frame("N0CALL>APRS", ">a\rb\nc\r\nd \r"),
                "N0CALL>APRS:>a b c  d "),
        decoded("other bytes stay as they came",
                ax25_ui_frame("N0CALL>APRS", std::string("x\0\t\xC0\xDB\xFF\xC2\xB0", 8)),
                "N0CALL>APRS:" + std::string("x\0\t\xC0\xDB\xFF\xC2\xB0", 8)),

        refused("I frame", ax25_ui_frame("N0CALL>APRS", "x", '\x00'), Ax25Status::kSkipped,
                Ax25Reason::kNotUi),
        refused("SABM", ax25_ui_frame("N0CALL>APRS", "", '\x3F'), Ax25Status::kSkipped,
                Ax25Reason::kNotUi),
        refused("RR: control only, no PID",
                ax25_callsign_bytes("APRS") + ax25_station_ssid_byte(0, false) +
                    ax25_callsign_bytes("N0CALL") + ax25_station_ssid_byte(0, true) + "\x01",
                Ax25Status::kSkipped, Ax25Reason::kNotUi),
        refused("NET/ROM PID", ax25_ui_frame("N0CALL>APRS", "x", '\x03', '\xCF'),
                Ax25Status::kSkipped, Ax25Reason::kOtherPid),
        refused("PID 0xF1", ax25_ui_frame("N0CALL>APRS", "x", '\x03', '\xF1'), Ax25Status::kSkipped,
                Ax25Reason::kOtherPid),

        malformed("empty", "", Ax25Reason::kTooShort),
        malformed("shorter than two addresses", ax25_ui_frame("N0CALL>APRS", "").substr(0, 13),
                  Ax25Reason::kTooShort),
        malformed("no control byte", ax25_ui_frame("N0CALL>APRS", "").substr(0, 14),
                  Ax25Reason::kTooShort),
        malformed("no PID byte", ax25_ui_frame("N0CALL>APRS", "").substr(0, 15),
                  Ax25Reason::kTooShort),
        malformed("no PID after digipeaters",
                  ax25_ui_frame("N0CALL>APRS,WIDE1-1", "").substr(0, 22), Ax25Reason::kTooShort),
        malformed("no end of addresses: ends at an address boundary",
                  open_addresses("APRS", "N0CALL"), Ax25Reason::kAddressesUnterminated),
        malformed("no end of addresses: ends inside one",
                  open_addresses("APRS", "N0CALL") + ui_aprs + "!49",
                  Ax25Reason::kAddressesUnterminated),
        malformed("end of addresses on the destination",
                  ax25_callsign_bytes("APRS") + ax25_station_ssid_byte(0, true) + ui_aprs +
                      "a long enough info field",
                  Ax25Reason::kDestinationOnly),
        malformed("nine digipeaters",
                  open_addresses("APRS", "N0CALL") + digipeaters(9, true) + ui_aprs + "x",
                  Ax25Reason::kTooManyDigipeaters),
        malformed("eight digipeaters and no end",
                  open_addresses("APRS", "N0CALL") + digipeaters(8, false) + ui_aprs + "x",
                  Ax25Reason::kTooManyDigipeaters),
        malformed("lower-case callsign", ax25_ui_frame("n0call>APRS", "x"),
                  Ax25Reason::kAddressBadCharacter),
        malformed("dash in a callsign", ax25_ui_frame("N0-CAL>APRS", "x"),
                  Ax25Reason::kAddressBadCharacter),
        malformed("bad character in a digipeater", ax25_ui_frame("N0CALL>APRS,WIDE/1", "x"),
                  Ax25Reason::kAddressBadCharacter),
        malformed("a callsign byte with bit 0 set",
                  "\x83" + ax25_ui_frame("N0CALL>APRS", "x").substr(1),
                  Ax25Reason::kAddressBadCharacter),
        malformed("leading space", ax25_ui_frame(" N0CAL>APRS", "x"),
                  Ax25Reason::kAddressInnerSpace),
        malformed("space inside", ax25_ui_frame("N0 CAL>APRS", "x"),
                  Ax25Reason::kAddressInnerSpace),
        malformed("empty callsign", ax25_ui_frame("N0CALL>APRS,", "x"), Ax25Reason::kAddressEmpty),
        malformed("empty destination", ax25_ui_frame("N0CALL>", "x"), Ax25Reason::kAddressEmpty),
    };
}

TEST(Ax25Decoding, TableOfFrames) {
    for (const DecodeCase& c : decode_cases()) {
        SCOPED_TRACE(c.name);
        // Filled beforehand, so a decoder that appends to the line, or leaves it alone on a
        // refusal, fails the comparison below.
        std::string line = "left over from the last frame";
        const Ax25Result result = decode_monitor_line(c.ax25, line);
        EXPECT_EQ(result.status, c.status);
        // Compared by name so that a failure prints words. This is as strict as comparing the
        // values as long as no two reasons share a name, which the ReasonNames table shows.
        EXPECT_EQ(ax25_reason_name(result.reason), ax25_reason_name(c.reason));
        EXPECT_EQ(line, c.line);
    }
}

// Looks at the decoded fields themselves, which the monitor line can hide: it stars only the last
// repeated digipeater and drops line ends.
TEST(Ax25Decoding, FieldsOfAUiFrame) {
    const std::string bytes = ax25_ui_frame("N0CALL-9>APRS,DIGI1-3*,WIDE2-1", "info\r");
    Ax25UiFrame frame;
    const Ax25Result result = read_ax25_ui_frame(bytes, frame);
    // Fatal, since the fields checked below have a meaning only after a successful decode.
    ASSERT_EQ(result.status, Ax25Status::kDecoded);
    EXPECT_EQ(frame.source.callsign(), "N0CALL");
    // The SSID byte is 0xE0 | 9 << 1 = 0xF2, so the decoder has to mask out both the bits above
    // and the extension bit below.
    EXPECT_EQ(frame.source.ssid, 9);
    EXPECT_FALSE(frame.source.repeated);  // the C bit is not the H bit
    EXPECT_EQ(frame.destination.callsign(), "APRS");
    // Fatal, because the next checks index the first two digipeaters.
    ASSERT_EQ(frame.digipeater_count, 2u);
    EXPECT_EQ(frame.digipeaters[0].callsign(), "DIGI1");
    EXPECT_EQ(frame.digipeaters[0].ssid, 3);
    EXPECT_TRUE(frame.digipeaters[0].repeated);
    EXPECT_FALSE(frame.digipeaters[1].repeated);
    EXPECT_EQ(frame.info, "info\r");  // as sent: the line is where it is cleaned
    // info is a view into the caller's bytes, not a copy: "info\r" is the last five bytes of the
    // frame. The bytes must therefore outlive the decoded frame.
    EXPECT_EQ(frame.info.data(), bytes.data() + bytes.size() - 5);
}

// The integration traces these texts: they stay as they are, one per reason.
TEST(Ax25Decoding, ReasonNames) {
    const std::pair<Ax25Reason, std::string_view> names[] = {
        {Ax25Reason::kNone, "none"},
        {Ax25Reason::kNotUi, "not a UI frame"},
        {Ax25Reason::kOtherPid, "other protocol"},
        {Ax25Reason::kTooShort, "frame too short"},
        {Ax25Reason::kAddressBadCharacter, "bad address character"},
        {Ax25Reason::kAddressInnerSpace, "space inside an address"},
        {Ax25Reason::kAddressEmpty, "empty address"},
        {Ax25Reason::kAddressesUnterminated, "no end of addresses"},
        {Ax25Reason::kDestinationOnly, "no source address"},
        {Ax25Reason::kTooManyDigipeaters, "more than 8 digipeaters"},
    };
    for (const auto& [reason, name] : names)
        EXPECT_EQ(ax25_reason_name(reason), name);
}

// ---- KISS deframing ----

// What the deframer handed on, one text per event, so that whole runs compare at once.
std::vector<std::string> deframe(std::string_view stream, std::size_t chunk) {
    // Events are built as text inside the callbacks, so they do not depend on how long the
    // deframer keeps a frame's bytes. Frames and drops go into one list, which keeps their order
    // relative to each other. Each call starts with a fresh deframer, and chunk must not be 0 or
    // the loop would not advance.
    std::vector<std::string> events;
    KissDeframer deframer(
        [&](const KissFrame& frame) {
            events.push_back("port " + std::to_string(frame.port) + ": " + std::string(frame.ax25));
        },
        [&](KissDrop drop) { events.push_back("drop: " + std::string(kiss_drop_name(drop))); });
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        // substr shortens the last read when the stream is no multiple of chunk.
        deframer.push(stream.substr(at, chunk));
        // Checked after each read, not only at the end, so a buffer that swells in the middle of a
        // frame and shrinks again is caught as well. The capacity may be up to twice the limit,
        // the contents may not exceed it.
        EXPECT_LE(deframer.held_bytes(), KissDeframer::kMaxFrameLength);
        EXPECT_LE(deframer.held_capacity(), 2 * KissDeframer::kMaxFrameLength);
    }
    return events;
}

// Must build the same text as the frame callback in deframe, or no table row would match.
std::string frame_event(std::string_view ax25, int port = 0) {
    return "port " + std::to_string(port) + ": " + std::string(ax25);
}

struct DeframeCase {
    const char* name;
    std::string stream;
    // What must come out, in stream order, drops included. Bytes that should vanish silently have
    // no entry.
    std::vector<std::string> events;
};

// Most faulty streams end with a good frame, so a row shows not only that the fault is reported
// once but also that the deframer finds its way back at the next FEND.
std::vector<DeframeCase> deframe_cases() {
    // Neither a nor b contains a FEND or FESC byte, so rows may also place them between FENDs by
    // hand without escaping.
    const std::string a = ax25_ui_frame("N0CALL>APRS", "first");
    const std::string b = ax25_ui_frame("N0CALL-9>APRS,WIDE1-1", "second");
    // The two bytes that need escaping. In the frame below they stand both in the middle and at
    // the very end, where an escape touches the closing FEND.
    const std::string fend_fesc("\xC0\xDB", 2);
    const std::string escaped = ax25_ui_frame("N0CALL>APRS", "a" + fend_fesc + "b" + fend_fesc);
    const std::string longest(KissDeframer::kMaxFrameLength - 1, 'x');  // with the command byte
    // One byte past the limit: the command byte counts towards the length too.
    const std::string too_long(KissDeframer::kMaxFrameLength, 'x');
    // With the command byte this is 1501 bytes once unescaped, which fits, although the 3000 on
    // the wire would not. The row fails if the limit is applied to escaped bytes.
    const std::string escaped_half(1500, '\xC0');  // 3000 bytes on the wire
    const std::string good = kiss_frame(b);
    const std::string fend("\xC0", 1);
    // In rows joined by hand, '\0' is the command byte for data on port 0. Whatever stands between
    // two FENDs counts as a frame: "garbage" starts with 'g', 0x67, whose low half is command 7
    // and not data, while "\0junk" passes as a frame and is left for the AX.25 decoder to refuse.
    // Two FENDs in a row give nothing, but a lone command byte gives a frame with no bytes. An
    // escape is broken when FESC is followed by anything but 0xDC or 0xDD, be it 'x', another FESC
    // or the closing FEND.
    return {
        {"Dire Wolf's frame",
         kDireWolfKiss,
         {frame_event(kDireWolfKiss.substr(2, kDireWolfKiss.size() - 3))}},
        {"two frames, each with its own FENDs",
         kiss_frame(a) + kiss_frame(b),
         {frame_event(a), frame_event(b)}},
        {"back-to-back frames sharing one FEND",
         fend + '\0' + a + fend + '\0' + b + fend,
         {frame_event(a), frame_event(b)}},
        {"empty frames are nothing",
         fend + fend + fend + kiss_frame(a) + fend + fend,
         {frame_event(a)}},
        {"escapes unescaped", kiss_frame(escaped), {frame_event(escaped)}},
        {"an escaped FEND as the last byte",
         kiss_frame(a + fend_fesc.substr(0, 1)),
         {frame_event(a + fend_fesc.substr(0, 1))}},
        {"noise before the first FEND is ignored",
         "connected\r\n" + kiss_frame(a),
         {frame_event(a)}},
        {"garbage between frames: not a data frame",
         kiss_frame(a) + "garbage" + kiss_frame(b),
         {frame_event(a), "drop: not a data frame", frame_event(b)}},
        {"garbage between frames that starts like a data frame",
         kiss_frame(a) + std::string("\0junk", 5) + kiss_frame(b),
         {frame_event(a), frame_event("junk"), frame_event(b)}},
        {"other KISS ports",
         kiss_frame(a, 1) + kiss_frame(b, 15) + kiss_frame(a, 12),
         {frame_event(a, 1), frame_event(b, 15), frame_event(a, 12)}},  // 12: command 0xC0
        {"non-data commands",
         kiss_frame("\x32", 0, 1) + kiss_frame("", 2, 6) + std::string("\xC0\xFF\xC0", 3) +
             kiss_frame(a),
         {"drop: not a data frame", "drop: not a data frame", "drop: not a data frame",
          frame_event(a)}},
        {"a data frame with no AX.25 bytes", kiss_frame(""), {frame_event("")}},
        {"the longest frame", kiss_frame(longest) + good, {frame_event(longest), frame_event(b)}},
        {"an over-long frame, then a good one",
         kiss_frame(too_long) + good,
         {"drop: frame too long", frame_event(b)}},
        {"an over-long frame that shares its FEND with the next",
         fend + '\0' + too_long + fend + '\0' + b + fend,
         {"drop: frame too long", frame_event(b)}},
        {"escapes count once unescaped",
         kiss_frame(escaped_half) + good,
         {frame_event(escaped_half), frame_event(b)}},
        {"over-long once unescaped",
         kiss_frame(std::string(2048, '\xDB')) + good,
         {"drop: frame too long", frame_event(b)}},
        {"a very long frame is dropped once",
         kiss_frame(std::string(100000, 'x')) + good,
         {"drop: frame too long", frame_event(b)}},
        {"a broken escape, then a good one",
         fend + '\0' + "ab\xDB" + "x" + "cd" + fend + good,
         {"drop: broken escape", frame_event(b)}},
        {"a broken escape that shares its FEND with the next",
         fend + '\0' + "ab\xDB" + "x" + "cd" + fend + '\0' + b + fend,
         {"drop: broken escape", frame_event(b)}},
        {"FESC right before FEND",
         fend + '\0' + "ab\xDB" + fend + '\0' + b + fend,
         {"drop: broken escape", frame_event(b)}},
        {"FESC FESC",
         fend + '\0' + "ab\xDB\xDB\xDD" + fend + good,
         {"drop: broken escape", frame_event(b)}},
        {"an unfinished frame is held back", good + fend + '\0' + "half a fr", {frame_event(b)}},
    };
}

// The events must not depend on where reads end, so each stream is replayed in several read sizes,
// the last being the whole stream in one push.
TEST(KissDeframing, TableOfStreamsCutEveryWay) {
    for (const DeframeCase& c : deframe_cases()) {
        // 1: byte by byte, so every escape is split from its second byte somewhere.
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3},
                                        std::size_t{7}, std::size_t{64}, c.stream.size()}) {
            // Names both the row and the read size, since a fault in carrying state over shows up
            // at some sizes only.
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(chunk));
            EXPECT_EQ(deframe(c.stream, chunk), c.events);
        }
    }
}

// A read ends right after a FESC, the next one holds the rest of the frame with its FEND: in the
// command byte of port 12 (0xC0), and in the info field.
TEST(KissDeframing, EscapeSplitRightAfterFesc) {
    const std::string plain = ax25_ui_frame("N0CALL>APRS", "x");
    const std::string escapes = ax25_ui_frame("N0CALL>APRS", std::string("\xC0\xDB", 2));
    // In the first stream the escape comes right after the opening FEND: 0xC0, 0xDB, 0xDC. The
    // second has two escapes side by side in the info field, 0xDB 0xDC 0xDB 0xDD.
    const std::pair<std::string, std::string> streams[] = {
        {kiss_frame(plain, 12), frame_event(plain, 12)},
        {kiss_frame(escapes), frame_event(escapes)},
    };
    for (const auto& [stream, event] : streams) {
        for (std::size_t cut = 1; cut < stream.size(); ++cut) {
            // Only cuts whose first read ends in FESC are of interest, which makes one for the
            // first stream and two for the second.
            if (stream[cut - 1] != '\xDB')
                continue;
            std::vector<std::string> events;
            // A new deframer for each cut, so that nothing is carried over from the one before.
            KissDeframer deframer(
                [&](const KissFrame& f) { events.push_back(frame_event(f.ax25, f.port)); },
                [&](KissDrop d) { events.emplace_back(kiss_drop_name(d)); });
            deframer.push(std::string_view(stream).substr(0, cut));
            // The closing FEND is still to come, so neither a frame nor a drop may be reported
            // yet.
            EXPECT_TRUE(events.empty());
            deframer.push(std::string_view(stream).substr(cut));
            EXPECT_EQ(events, std::vector<std::string>{event}) << "cut after " << cut;
        }
    }
}

TEST(KissDeframing, MemoryStaysBoundedWhateverTheTncSends) {
    std::size_t drops = 0;
    KissDeframer deframer([](const KissFrame&) { FAIL() << "nothing complete was sent"; },
                          [&](KissDrop) { ++drops; });
    // Taken before the first byte, so the equality at the end means that the buffer never had to
    // grow, not merely that it stayed under the limit.
    const std::size_t capacity = deframer.held_capacity();
    // Opens a frame; without it the run would be noise before the first FEND and would exercise
    // nothing.
    deframer.push("\xC0");
    const std::string run(4096, 'x');
    for (int i = 0; i < 256; ++i) {  // a MiB without an end
        deframer.push(run);
        // Once the frame is given up its bytes are let go, and the rest of it is passed over
        // without being stored.
        EXPECT_EQ(deframer.held_bytes(), 0u);
    }
    // The drop is reported while the frame is still open, as no closing FEND is ever sent, and is
    // not repeated for the 255 pushes that follow.
    EXPECT_EQ(drops, 1u);
    EXPECT_EQ(deframer.held_capacity(), capacity);
    EXPECT_LE(capacity, 2 * KissDeframer::kMaxFrameLength);
}

// After a reset the deframer must behave like a new one: the half frame is gone, and it waits for
// a FEND again before it takes anything as a frame.
TEST(KissDeframing, ResetForgetsTheOpenFrame) {
    std::vector<std::string> frames;
    KissDeframer deframer([&](const KissFrame& f) { frames.emplace_back(f.ax25); }, {});
    const std::string a = ax25_ui_frame("N0CALL>APRS", "a");
    // The explicit length keeps the NUL command byte, which a plain literal would end at.
    deframer.push(std::string("\xC0\x00", 2) + "half of a frame");
    // Makes sure there is something to forget; otherwise the check after the reset would prove
    // nothing.
    EXPECT_GT(deframer.held_bytes(), 0u);
    deframer.reset();
    EXPECT_EQ(deframer.held_bytes(), 0u);
    // The new connection's first bytes, before its first FEND, are not a frame.
    deframer.push("rest of it\xC0");
    deframer.push(kiss_frame(a));
    // Had the half frame or the waiting state survived wrongly, an extra frame or a missing one
    // would show here.
    EXPECT_EQ(frames, std::vector<std::string>{a});
}

// The deframing tables above spell out these texts in their expected events, so a changed name has
// to be changed there too.
TEST(KissDeframing, DropNames) {
    EXPECT_EQ(kiss_drop_name(KissDrop::kFrameTooLong), "frame too long");
    EXPECT_EQ(kiss_drop_name(KissDrop::kBrokenEscape), "broken escape");
    EXPECT_EQ(kiss_drop_name(KissDrop::kNotData), "not a data frame");
}

// ---- the whole road: bytes from the TNC to lines ----

TEST(KissToLines, DireWolfStreamCutAnywhereGivesItsLines) {
    // Six bytes of info: both special bytes, which KISS must carry through, and a CR LF that the
    // monitor line must lose.
    const std::string escaped =
        ax25_ui_frame("N0CALL>APRS,DIGI1*", std::string("a\xC0z\xDB\r\n", 6));
    // Assembled by hand because the builder sets both reserved bits in a digipeater's SSID byte
    // and so cannot produce these two. 0xC0 is the H bit with SSID 0 and more addresses to follow;
    // 0xDB is 0xC0 | 13 << 1 | 0x01, a repeated "-13" that ends the addresses.
    const std::string digi_fend = ax25_callsign_bytes("APRS") + ax25_station_ssid_byte(0, false) +
                                  ax25_callsign_bytes("N0CALL") + "\x60" +
                                  ax25_callsign_bytes("DIGI1") + "\xC0" +
                                  ax25_callsign_bytes("WIDE") + "\xDB" + "\x03\xF0" + "x";
    // Five frames in one stream: three that decode, one with a lower-case callsign and one with a
    // control byte that is not UI. The refused ones must not disturb their neighbours.
    const std::string stream = kDireWolfKiss + kiss_frame(escaped) + kiss_frame(digi_fend) +
                               kiss_frame(ax25_ui_frame("n0call>APRS", "x")) +
                               kiss_frame(ax25_ui_frame("N0CALL>APRS", "x", '\x3F'));
    // One entry per frame, in order. In the third, DIGI1 has its H bit set as well but shows no
    // star, because WIDE-13 after it was repeated too.
    const std::vector<std::string> expected = {
        std::string(kDireWolfLine),         "N0CALL>APRS,DIGI1*:a\xC0z\xDB",
        "N0CALL>APRS,DIGI1,WIDE-13*:x",  // SSID bytes 0xC0 and 0xDB, escaped inside the addresses
        "malformed: bad address character", "skipped: not a UI frame",
    };
    // Read sizes 1, 6, 11 and so on: the step of five saves runs, while the cuts still move
    // through the frames from one size to the next.
    for (std::size_t chunk = 1; chunk <= stream.size(); chunk += 5) {
        SCOPED_TRACE("reads of " + std::to_string(chunk));
        std::vector<std::string> lines;
        // One string serves all frames, as a long-running reader would use it, so text left by one
        // frame would show up in the next. A copy goes into lines.
        std::string line;
        KissDeframer deframer(
            [&](const KissFrame& frame) {
                const Ax25Result result = decode_monitor_line(frame.ax25, line);
                if (result.status == Ax25Status::kDecoded) {
                    lines.push_back(line);
                } else {
                    // Decoded has been ruled out, so whatever is not skipped is malformed.
                    lines.push_back(
                        (result.status == Ax25Status::kSkipped ? "skipped: " : "malformed: ") +
                        std::string(ax25_reason_name(result.reason)));
                }
            },
            [&](KissDrop drop) { lines.push_back(std::string(kiss_drop_name(drop))); });
        for (std::size_t at = 0; at < stream.size(); at += chunk)
            deframer.push(std::string_view(stream).substr(at, chunk));
        EXPECT_EQ(lines, expected);
    }
}

// The monitor form of a captured header: an SSID of 0 is not written ("VK5RSC-0" is VK5RSC on
// the air), and of several stars only the last one stays.
std::string monitor_form(std::string_view header) {
    // Found once in the whole header, so that each element can tell whether its own star is the
    // last. Without any star this is npos and goes unused.
    const std::size_t last_star = header.rfind('*');
    std::string kept;
    for (std::size_t start = 0; start < header.size();) {
        // Elements end at '>' or ','; the separator itself is copied as found, so the source and
        // the path need no separate handling.
        std::size_t end = header.find_first_of(">,", start);
        if (end == std::string_view::npos)
            end = header.size();
        std::string_view element = header.substr(start, end - start);
        const bool star = element.ends_with('*');
        // The star has to go before the SSID is looked at: "DIGI-0*" ends in "-0" only once it is
        // removed.
        if (star)
            element.remove_suffix(1);
        // "N0CALL-10" is left alone, since it ends in "10" and not in "-0".
        if (element.ends_with("-0"))
            element.remove_suffix(2);
        kept.append(element);
        // The star is the element's last character, so it sits at end - 1. "A>B-0*,C*" becomes
        // "A>B,C*".
        if (star && end - 1 == last_star)
            kept += '*';
        if (end < header.size())
            kept += header[end];
        // After the last element this passes the header's size, which ends the loop.
        start = end + 1;
    }
    return kept;
}

// A round trip over real traffic: each line that fits AX.25 is built into a frame, all frames are
// joined into one stream, and the decoder must give the lines back. What it must give is derived
// from the text alone, through monitor_form, and not from the frames.
TEST(KissToLines, CapturedTrafficComesBackAsItsRfLines) {
    QUORVANE_REQUIRE_SHARED_DATA(path, "aprs-real.txt");
    // Binary, so that the captured bytes arrive unchanged by any line-end translation.
    std::ifstream in(path, std::ios::binary);
    std::string stream;
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line) && expected.size() < 20000;) {
        // Lines that could not have been sent as an AX.25 frame are passed over and do not count
        // towards the 20000.
        if (const auto packet = test::rf_packet_of(line)) {
            stream += kiss_frame(ax25_ui_frame(packet->header, packet->info));
            // The info is copied because it points into line, which the next getline overwrites.
            expected.push_back(monitor_form(packet->header) + ':' + std::string(packet->info));
        }
    }
    // A file that is nearly empty, or whose lines almost all fail to fit, would otherwise let the
    // test pass with little or nothing compared.
    ASSERT_GT(expected.size(), 1000u);

    std::vector<std::string> lines;
    std::string line;
    KissDeframer deframer(
        [&](const KissFrame& frame) {
            const Ax25Result result = decode_monitor_line(frame.ax25, line);
            // A refused frame still adds an entry, its reason, so later lines keep the index of
            // their expected text and the mismatch names its own cause.
            lines.push_back(result.status == Ax25Status::kDecoded
                                ? line
                                : std::string(ax25_reason_name(result.reason)));
        },
        [&](KissDrop drop) { lines.push_back(std::string(kiss_drop_name(drop))); });
    // The reads take no notice of frame borders, so frames are cut across two pushes and several
    // can end within one.
    for (std::size_t at = 0; at < stream.size(); at += 1460)
        deframer.push(std::string_view(stream).substr(at, 1460));
    // Checked first and fatally, since the loop below uses one index for both lists.
    ASSERT_EQ(lines.size(), expected.size());
    // Stops at the first difference, rather than printing thousands of lines after a single fault.
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], expected[i]) << "frame " << i;
}

}  // namespace
}  // namespace quorvane::kiss

// The link's small text rules: hex dump, port text, login lines and the passcode mask.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <cerrno>

#include "link/hex_dump.h"
#include "link/link_timing.h"
#include "link/login_line.h"
#include "link/port_text.h"
#include "link/qt_socket_error.h"
#include "link/tcp_endpoint.h"

namespace quorvane::link {
namespace {

TEST(HexDump, TwoUpperCaseDigitsPerCharacterBlankSeparated) {
    EXPECT_EQ(hex_dump("abc\r\n"), "61 62 63 0D 0A");
    EXPECT_EQ(hex_dump(" x"), "20 78");
    // The length is given because a NUL would end the literal early; FF shows that a byte above 7F
    // is not sign-extended into more digits.
    EXPECT_EQ(hex_dump(std::string("\x00\xff", 2)), "00 FF");
    EXPECT_EQ(hex_dump(""), "");
}

struct PortCase {
    std::string text;
    int port;    // -1: fails
    int number;  // error number when it fails
};

TEST(PortFromText, ConvertsLikeTheFieldAndFailsWithTheRightError) {
    // The text is read as a number first and rounded before the range is checked. Halves go to the
    // even neighbour, so "2.5" gives 2 and "3.5" gives 4, while "65535.5" rounds to 65536 and
    // fails with 380. Text that is no number at all, the empty text included, fails with 13.
    const PortCase cases[] = {
        {"1448", 1448, 0},        {" 14580 ", 14580, 0}, {"0", 0, 0},
        {"65535", 65535, 0},      {"2.5", 2, 0},         {"3.5", 4, 0},
        {"1448.49", 1448, 0},     {"1e3", 1000, 0},      {"+80", 80, 0},
        {"65536", -1, 380},       {"-1", -1, 380},       {"65535.5", -1, 380},
        {"99999999999", -1, 380}, {"abc", -1, 13},       {"", -1, 13},
        {"14 58", -1, 13},        {"1448x", -1, 13},     {"0x10", -1, 13},
    };
    for (const PortCase& c : cases) {
        SCOPED_TRACE("port text \"" + c.text + "\"");
        const PortConversion result = port_from_text(c.text);
        if (c.port >= 0) {
            EXPECT_FALSE(result.error);
            EXPECT_EQ(result.port, c.port);
        } else {
            // Asserted, not just expected: the next line reads through the optional, which must
            // hold an error.
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->number, c.number);
        }
    }
    EXPECT_EQ(port_from_text("x").error->description, "Type mismatch");
    EXPECT_EQ(port_from_text("70000").error->description, "Invalid property value");
}

TEST(LoginLine, RecognisedByItsFirstFiveCharactersInAnyCase) {
    EXPECT_TRUE(is_login_line("USER N0CALL pass 13023"));
    EXPECT_TRUE(is_login_line("user n0call pass -1 vers Dire-Wolf 1.6"));
    EXPECT_TRUE(is_login_line("User "));
    EXPECT_FALSE(is_login_line("USERN0CALL"));
    EXPECT_FALSE(is_login_line(" USER N0CALL"));
    EXPECT_FALSE(is_login_line("N0CALL>APRS:USER "));
}

TEST(LoginLine, CallsignRunsToTheFirstBlankWithinPositionsSixToThirty) {
    // The callsign comes back as it was typed; upper case and the base without "-10" matter only
    // when the passcode is compared.
    EXPECT_EQ(login_callsign("user n0Call-10 pass 1"), "n0Call-10");
    EXPECT_EQ(login_callsign("USER  N0CALL"), "");  // position 6 is the blank
    // No blank after the callsign means no result at all, which differs from the empty callsign
    // above, where the blank was found at once.
    EXPECT_EQ(login_callsign("USER N0CALL"), std::nullopt);
    // "USER " fills positions 1 to 5, so 24 letters end at 29 and their blank is at 30, the last
    // place looked at. With 25 letters the blank moves to 31 and there is no callsign.
    EXPECT_EQ(login_callsign("USER " + std::string(24, 'A') + " pass"), std::string(24, 'A'));
    EXPECT_EQ(login_callsign("USER " + std::string(25, 'A') + " pass"), std::nullopt);
}

TEST(LoginLine, PasscodeMustMatchTheCallsignBase) {
    EXPECT_TRUE(login_passcode_matches("USER N0CALL pass 13023 vers x", "N0CALL"));
    // The comparison ignores case in the callsign and in the word "pass", drops "-10" before
    // working out the passcode, and accepts a line end straight after the number.
    EXPECT_TRUE(login_passcode_matches("user n0call-10 PASS 13023\r\n", "n0call-10"));
    EXPECT_TRUE(login_passcode_matches("USER N0CALL  pass   13023", "N0CALL"));
    EXPECT_FALSE(login_passcode_matches("USER N0CALL pass 13024", "N0CALL"));
    EXPECT_FALSE(login_passcode_matches("USER N0CALL pass -1", "N0CALL"));
    // The whole word has to be the number; leading digits that happen to match are not enough.
    EXPECT_FALSE(login_passcode_matches("USER N0CALL pass 13023x", "N0CALL"));
    EXPECT_FALSE(login_passcode_matches("USER N0CALL vers 13023", "N0CALL"));
    EXPECT_FALSE(login_passcode_matches("USER N0CALL pass", "N0CALL"));
    // 29666 is what the APRS-IS passcode calculation starts from, so an empty callsign would match
    // it by arithmetic alone; it has to be refused for being empty.
    EXPECT_FALSE(login_passcode_matches("USER  pass 29666", ""));  // empty callsign
    // N0CALL's number does not pass for a callsign with an underscore in it.
    EXPECT_FALSE(login_passcode_matches("USER N0_CALL pass 13023", "N0_CALL"));
}

TEST(LoginLine, MaskHidesTheWordAfterEachPassOnly) {
    EXPECT_EQ(mask_passcode("user N0CALL pass 13023 vers Q 1 filter r/1/2/3\r\n"),
              "user N0CALL pass ***** vers Q 1 filter r/1/2/3\r\n");
    // The mask is five asterisks whatever the length of the passcode, so one digit becomes five
    // and the length is not given away.
    EXPECT_EQ(mask_passcode("USER X PASS 1\r\n"), "USER X PASS *****\r\n");
    EXPECT_EQ(mask_passcode("user X pass"), "user X pass");
    // "pass" counts only as a whole word, so the word after "passport" stays readable.
    EXPECT_EQ(mask_passcode("user X passport 1"), "user X passport 1");
    EXPECT_EQ(mask_passcode(" user X pass 1 pass 2"), " user X pass ***** pass *****");
    EXPECT_EQ(mask_passcode(""), "");
}

TEST(LoginLine, ReceivedTextIsMaskedOnlyInItsLoginLines) {
    // The text is judged line by line: the first line begins as a login and is masked, while "pass
    // 42" in the packet below it is ordinary content and must reach the log unchanged.
    EXPECT_EQ(mask_login_passcodes("user N0CALL-10 pass 13023 vers D\r\nA>B:pass 42\r\n"),
              "user N0CALL-10 pass ***** vers D\r\nA>B:pass 42\r\n");
    // A bare LF also ends a line, and a login line is masked even when its own line end has not
    // come yet.
    EXPECT_EQ(mask_login_passcodes("A>B:x\nUSER N0CALL pass 13023"),
              "A>B:x\nUSER N0CALL pass *****");
    EXPECT_EQ(mask_login_passcodes("A>B:you shall not pass 1"), "A>B:you shall not pass 1");
    EXPECT_EQ(mask_login_passcodes(""), "");
}

TEST(SocketError, SystemErrorsBecomeWinsockNumbersWithPlainDescriptions) {
    const struct {
        int error_number;
        int number;
        std::string description;
    } cases[] = {
        {ECONNREFUSED, 10061, "Connection refused"},
        {ETIMEDOUT, 10060, "Connection timed out"},
        {ENETUNREACH, 10051, "Network is unreachable"},
        {EHOSTUNREACH, 10065, "No route to host"},
        {ECONNRESET, 10054, "Connection reset by peer"},
        {EMFILE, 10024, "Too many open files"},
        {EIO, 10050, "Network is down"},  // anything not named
    };
    for (const auto& c : cases) {
        // The error number alone decides. EIO has no entry of its own and shows the fallback,
        // 10050.
        const SocketError e = socket_error_from_errno(c.error_number);
        EXPECT_EQ(e.number, c.number) << c.error_number;
        EXPECT_EQ(e.description, c.description);
    }
    // A number without a description still gives a usable text, so messages built from it are
    // never blank.
    EXPECT_EQ(socket_error(12345).description, "Unknown socket error");
}

TEST(SocketError, QtErrorsBecomeWinsockNumbersByTheirCodeAlone) {
    using E = QAbstractSocket::SocketError;
    const struct {
        E qt;
        int number;
        std::string description;
    } cases[] = {
        {E::ConnectionRefusedError, 10061, "Connection refused"},
        {E::SocketTimeoutError, 10060, "Connection timed out"},
        {E::NetworkError, 10050, "Network is down"},
        {E::RemoteHostClosedError, 10054, "Connection reset by peer"},
        {E::AddressInUseError, 10048, "Address in use"},
        {E::SocketAddressNotAvailableError, 10049, "Address not available"},
        {E::SocketAccessError, 10013, "Permission denied"},
        {E::SocketResourceError, 10055, "No buffer space available"},
        {E::HostNotFoundError, 11001, "Host not found"},
        {E::UnknownSocketError, 10053, "Connection aborted"},
    };
    for (const auto& c : cases) {
        // Only Qt's code is passed here, so a broad code such as NetworkError can give no more
        // than the general 10050; the finer numbers need the description as well, as
        // connection_end_error takes it.
        const SocketError e = socket_error_from_qt(c.qt);
        EXPECT_EQ(e.number, c.number) << c.description;
        EXPECT_EQ(e.description, c.description);
    }
}

// A live connection that Qt reports as disconnected raises Close only when the peer closed (Qt
// cannot tell a reset from a close); any other failure raises Error with its number.
TEST(SocketError, ALiveConnectionEndsInCloseOnlyWhenThePeerClosed) {
    using E = QAbstractSocket::SocketError;
    EXPECT_FALSE(disconnect_is_error(E::RemoteHostClosedError));
    // Qt's unknown error counts as a close here, though the same code becomes 10053 when it is
    // turned into a number.
    EXPECT_FALSE(disconnect_is_error(E::UnknownSocketError));
    for (const E error : {E::NetworkError, E::SocketTimeoutError, E::SocketResourceError,
                          E::ConnectionRefusedError}) {
        EXPECT_TRUE(disconnect_is_error(error)) << error;
    }
}

// Qt files an abort and other failures of a live connection under NetworkError and keeps the
// system's words for them: the number follows the words. Without a second descriptor to look
// at, the peer's close stays a close.
TEST(SocketError, ALiveConnectionsEndIsNumberedByTheSystemsWords) {
    using E = QAbstractSocket::SocketError;
    // The words are taken from the running system, so the cases hold whatever wording its C
    // library uses.
    const auto words = [](int number) { return QString::fromLocal8Bit(std::strerror(number)); };
    const struct {
        E qt;
        QString description;
        int number;  // 0: the Close event
    } cases[] = {
        {E::RemoteHostClosedError, QStringLiteral("The remote host closed the connection"), 0},
        {E::UnknownSocketError, QStringLiteral("Unknown error"), 0},
        {E::NetworkError, words(ECONNABORTED), 10053},
        {E::NetworkError, words(ECONNRESET), 10054},
        {E::NetworkError, words(ETIMEDOUT), 10060},
        {E::NetworkError, words(EHOSTUNREACH), 10065},
        {E::NetworkError, words(ENETUNREACH), 10051},
        {E::NetworkError, QStringLiteral("Unable to read"), 10050},
        {E::SocketResourceError, words(ENOBUFS), 10055},
        {E::SocketTimeoutError, QStringLiteral("Socket operation timed out"), 10060},
    };
    for (const auto& c : cases) {
        // The last argument is the descriptor to look at; -1 says there is none, which leaves the
        // code and the words to decide. NetworkError with unfamiliar words, such as "Unable to
        // read", falls back to 10050.
        const std::optional<SocketError> e = connection_end_error(c.qt, c.description, -1);
        if (c.number == 0) {
            EXPECT_FALSE(e) << c.description.toStdString();
        } else {
            ASSERT_TRUE(e) << c.description.toStdString();
            EXPECT_EQ(e->number, c.number) << c.description.toStdString();
        }
    }
}

TEST(LinkTiming, TestsShortenTheNamedDelaysOnly) {
    // Each entry stands alone: an unknown name, a value that is no number, a negative value, an
    // empty entry and one without a name are passed over, and the good entries beside them still
    // count. What is passed over keeps its default.
    const LinkTiming timing = with_test_timing(
        {}, "login_deadline_ms=1500,retry_ms=250,unknown_ms=1,quiet_ms=x,greeting_ms=-5,,=3");
    EXPECT_EQ(timing.login_deadline_ms, 1500);
    EXPECT_EQ(timing.retry_ms, 250);
    EXPECT_EQ(timing.quiet_ms, LinkTiming{}.quiet_ms);
    EXPECT_EQ(timing.greeting_ms, LinkTiming{}.greeting_ms);
    EXPECT_EQ(with_test_timing({}, "").keepalive_ms, LinkTiming{}.keepalive_ms);
}

}  // namespace
}  // namespace quorvane::link

/*
 * Checks the reading of request heads and of listen addresses on literal text, with no connection
 * involved. A head goes through read_request_head, which finds it complete, incomplete or refused
 * with a status. Only a complete one has its request looked at further, for its target, its
 * fields, and whether the connection stays open or a body follows.
 */
#include "web/http_request.h"

#include <gtest/gtest.h>

#include <string>

#include "web/listen_address.h"

namespace quorvane::web {
namespace {

using Outcome = HeadReading::Outcome;
constexpr std::size_t kMax = 8192;

TEST(ReadRequestHead, RefusesWhatIsNotAnHttp1HeadWithinTheLimits) {
    struct Case {
        const char* name;
        std::string head;
        Outcome outcome;
        int status;
    };
    // The target alone is 8193 bytes, one over the limit, so the request line is too long whatever
    // surrounds it.
    const std::string long_target = "/" + std::string(kMax, 'a');
    const std::string big_field = "X-Big: " + std::string(kMax, 'b') + "\r\n";
    // A head past the limit is refused even when unfinished, since waiting for its end would let
    // it grow without bound. Status 0 goes with the outcomes that refuse nothing.
    const Case cases[] = {
        {"complete", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", Outcome::kComplete, 0},
        {"bare line feeds", "GET /a HTTP/1.0\nHost: x\n\n", Outcome::kComplete, 0},
        {"waits for the empty line", "GET / HTTP/1.1\r\nHost: x\r\n", Outcome::kIncomplete, 0},
        {"waits for the line", "GET / HT", Outcome::kIncomplete, 0},
        {"request line too long, unfinished", "GET " + long_target, Outcome::kRefused, 414},
        {"request line too long", "GET " + long_target + " HTTP/1.1\r\n\r\n", Outcome::kRefused,
         414},
        {"headers too large", "GET / HTTP/1.1\r\n" + big_field + "\r\n", Outcome::kRefused, 431},
        {"headers too large, unfinished", "GET / HTTP/1.1\r\n" + big_field, Outcome::kRefused, 431},
        {"not a request line", "HELLO\r\n\r\n", Outcome::kRefused, 400},
        {"target not a path", "GET http://x/ HTTP/1.1\r\n\r\n", Outcome::kRefused, 400},
        {"field without a colon", "GET / HTTP/1.1\r\nbroken\r\n\r\n", Outcome::kRefused, 400},
        {"folded field", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", Outcome::kRefused, 400},
        {"HTTP/2", "GET / HTTP/2.0\r\n\r\n", Outcome::kRefused, 505},
    };
    for (const Case& c : cases) {
        const HeadReading reading = read_request_head(c.head, kMax);
        EXPECT_EQ(reading.outcome, c.outcome) << c.name;
        EXPECT_EQ(reading.refusal_status, c.status) << c.name;
    }
}

TEST(ReadRequestHead, SplitsTheTargetAndReadsTheFields) {
    const std::string head =
        "HEAD /map.svg?period=week&g=3 HTTP/1.1\r\nHost: a\r\nConnection: Close\r\n\r\nrest";
    const HeadReading reading = read_request_head(head, kMax);
    ASSERT_EQ(reading.outcome, Outcome::kComplete);
    // The four bytes of "rest" come after the empty line and belong to whatever follows the head.
    EXPECT_EQ(reading.head_bytes, head.size() - 4);
    const HttpRequest& r = reading.request;
    EXPECT_EQ(r.method, "HEAD");
    EXPECT_EQ(r.path, "/map.svg");
    EXPECT_EQ(r.query_value("period"), "week");
    EXPECT_EQ(r.query_value("g"), "3");
    // A name has to match in full; "peri" is only the beginning of one.
    EXPECT_FALSE(r.query_value("peri"));
    // Field names are looked up without regard to case, and so is the option "Close" below.
    EXPECT_EQ(r.header("host"), "a");
    EXPECT_FALSE(r.keep_alive());
}

TEST(HttpRequest, KeepsTheConnectionAsEachVersionSays) {
    struct Case {
        std::string head;
        bool keep_alive;
        bool body;
    };
    // HTTP/1.1 stays open unless close is among the options, even beside keep-alive; HTTP/1.0
    // closes unless asked to stay. A length of 0 announces no body, while a chunked transfer does.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", true, false},
        {"GET / HTTP/1.1\r\nConnection: keep-alive, close\r\n\r\n", false, false},
        {"GET / HTTP/1.0\r\n\r\n", false, false},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true, false},
        {"GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\n", true, true},
        {"GET / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", true, false},
        {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", true, true},
    };
    for (const Case& c : cases) {
        const HeadReading reading = read_request_head(c.head, kMax);
        ASSERT_EQ(reading.outcome, Outcome::kComplete) << c.head;
        EXPECT_EQ(reading.request.keep_alive(), c.keep_alive) << c.head;
        EXPECT_EQ(reading.request.has_body(), c.body) << c.head;
    }
}

TEST(ParseListenAddress, TakesAPortWithAnOptionalIpAddress) {
    struct Case {
        const char* text;
        bool ok;
        const char* address;
        quint16 port;
    };
    // A port alone means the loopback address. An IPv6 address needs brackets, because in
    // "::1:8073" the port could be one more group of the address, and brackets around IPv4 are
    // refused. Host names are not looked up, and 65536 is one more than a port can hold.
    const Case cases[] = {
        {"8073", true, "127.0.0.1", 8073},
        {"0", true, "127.0.0.1", 0},
        {"0.0.0.0:8073", true, "0.0.0.0", 8073},
        {"192.0.2.7:80", true, "192.0.2.7", 80},
        {"[::1]:8073", true, "::1", 8073},
        {"[::]:0", true, "::", 0},
        {"", false, "", 0},
        {"65536", false, "", 0},
        {"-1", false, "", 0},
        {"80x", false, "", 0},
        {"localhost:8073", false, "", 0},
        {"::1:8073", false, "", 0},
        {"[127.0.0.1]:80", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"[::1]8073", false, "", 0},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_listen_address(c.text);
        // Stops on a disagreement, so the skip below only passes over texts that were meant to be
        // refused.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->address, QHostAddress(QString::fromLatin1(c.address))) << c.text;
        EXPECT_EQ(parsed->port, c.port) << c.text;
    }
    // The text form puts the brackets back, so it can be parsed again.
    EXPECT_EQ(listen_address_text(QHostAddress("::1"), 8073), "[::1]:8073");
    EXPECT_EQ(listen_address_text(QHostAddress::LocalHost, 0), "127.0.0.1:0");
}

}  // namespace
}  // namespace quorvane::web

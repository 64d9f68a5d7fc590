// The dashboard's server on 127.0.0.1, with clients played by the test: its answers and every
// bound (clients, head sizes, waits, bytes queued for a client that does not read).
#include "web/http_server.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

#include <memory>
#include <string>
#include <vector>

#include "support/event_loop.h"

namespace quorvane::web {
namespace {

using test::wait_for;

// An array rather than a pointer, so that sizeof gives its length: 12 characters and the closing
// zero.
constexpr char kPageBody[] = "<p>hello</p>";

// Stands in for the dashboard's own routes with one answer of each kind: a page of known length,
// an event stream whose body is its first event, and a plain status for any other path.
HttpResponse test_route(const HttpRequest& request) {
    if (request.path == "/") {
        HttpResponse page;
        page.content_type = "text/html; charset=utf-8";
        page.body = kPageBody;
        return page;
    }
    if (request.path == "/events") {
        HttpResponse stream;
        stream.content_type = "text/event-stream";
        stream.event_stream = true;
        stream.body = "event: state\ndata: {}\n\n";
        return stream;
    }
    return status_response(404);
}

// The server is handed the limits when start() builds it, so a test that wants other bounds sets
// them before that call.
struct HttpServerTest : ::testing::Test {
    HttpLimits limits;
    std::unique_ptr<HttpServer> server;

    void start() {
        server = std::make_unique<HttpServer>(test_route, limits);
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0))
            << server->error_text().toStdString();
    }
    // The kernel can complete the connection before the server has accepted it. Tests that depend
    // on the server knowing a client therefore wait for its count as well.
    std::unique_ptr<QTcpSocket> connect_client() {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server->port());
        EXPECT_TRUE(socket->waitForConnected(5000));
        return socket;
    }
    // Sends `request` on a new connection and reads until the server closes it or `done` holds.
    std::string exchange(const std::string& request,
                         const std::function<bool(const std::string&)>& done = nullptr) {
        auto socket = connect_client();
        socket->write(request.data(), static_cast<qint64>(request.size()));
        std::string answer;
        wait_for(
            [&] {
                // Reading comes first, so the last bytes before a close are still in the answer
                // when the wait ends.
                answer += socket->readAll().toStdString();
                return socket->state() == QAbstractSocket::UnconnectedState ||
                       (done && done(answer));
            },
            5000);
        return answer;
    }
};

// An answer without a line break is returned whole, so an empty or cut one shows up in the failed
// comparison.
std::string status_line(const std::string& answer) {
    return answer.substr(0, answer.find("\r\n"));
}

TEST_F(HttpServerTest, AnswersEachRequestWithItsStatusAndThePagesFieldsOnEveryAnswer) {
    start();
    struct Case {
        const char* name;
        std::string request;
        std::string status;
    };
    // The two oversized heads differ only in where the 9000 bytes stand: in the request line they
    // give 414, in a header field 431.
    const Case cases[] = {
        {"page", "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK"},
        {"unknown path", "GET /etc/passwd HTTP/1.1\r\nConnection: close\r\n\r\n",
         "HTTP/1.1 404 Not Found"},
        {"a change asked for", "POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\nab",
         "HTTP/1.1 405 Method Not Allowed"},
        {"delete", "DELETE / HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"request line too long", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n",
         "HTTP/1.1 414 URI Too Long"},
        {"headers too large",
         "GET / HTTP/1.1\r\n" + std::string(40, 'X') + ": " + std::string(9000, 'b') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"many small headers",
         "GET / HTTP/1.1\r\n" +
             [] {
                 std::string fields;
                 // No field is long, but together they come to 9790 bytes: 8 for each of the 900,
                 // and 2590 digits. A bound on single fields alone would let them through.
                 for (int i = 0; i < 900; ++i)
                     fields += "X-F" + std::to_string(i) + ": v\r\n";
                 return fields;
             }() +
             "\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"garbage", "\x16\x03\x01 hello\r\n\r\n", "HTTP/1.1 400 Bad Request"},
    };
    for (const Case& c : cases) {
        const std::string answer = exchange(c.request);
        EXPECT_EQ(status_line(answer), c.status) << c.name;
        // Errors must carry the policy too, not only the page. Only its first directive is fixed
        // here.
        EXPECT_NE(answer.find("\r\nContent-Security-Policy: default-src 'self'; "),
                  std::string::npos)
            << c.name << "\n"
            << answer;
        EXPECT_NE(answer.find("\r\nX-Content-Type-Options: nosniff\r\n"), std::string::npos)
            << c.name;
    }
    // HTTP requires a 405 to name the methods that are allowed.
    EXPECT_NE(exchange("PUT / HTTP/1.1\r\n\r\n").find("\r\nAllow: GET, HEAD\r\n"),
              std::string::npos);
    // Each exchange is over by now, so a client still counted would be a place that never comes
    // free.
    EXPECT_EQ(server->client_count(), 0);
}

TEST_F(HttpServerTest, HeadAnswersTheLengthWithoutTheBody) {
    start();
    const std::string answer = exchange("HEAD / HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
    // The length is the one a GET would be told, 12 bytes, although none of them are sent.
    EXPECT_NE(answer.find("\r\nContent-Length: " + std::to_string(sizeof kPageBody - 1) + "\r\n"),
              std::string::npos)
        << answer;
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "");
}

// Requests on one connection are answered in turn, also when the second came before the first
// answer left.
TEST_F(HttpServerTest, AnswersRequestsOneAfterTheOtherOnOneConnection) {
    start();
    // Both requests leave in one write. The first says nothing about closing, so HTTP/1.1 keeps
    // the connection for the second, whose close then ends the exchange.
    const std::string two =
        "GET / HTTP/1.1\r\n\r\nGET /nothing HTTP/1.1\r\nConnection: close\r\n\r\n";
    const std::string answer = exchange(two);
    // The page's body has to stand before the second status line, which shows that the answers
    // were neither swapped nor mixed.
    const std::size_t second = answer.find("HTTP/1.1 404");
    EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
    ASSERT_NE(second, std::string::npos) << answer;
    EXPECT_NE(answer.substr(0, second).find(kPageBody), std::string::npos);
}

TEST_F(HttpServerTest, TheClientOneTooManyIsAnswered503AndTheOthersStayServed) {
    start();
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    // These clients send nothing, as an open connection takes a place even before its first
    // request.
    for (int i = 0; i < limits.max_clients; ++i)
        clients.push_back(connect_client());
    // All places must be taken before the next client comes, or it would be served instead of
    // refused.
    ASSERT_TRUE(wait_for([&] { return server->client_count() == limits.max_clients; }));

    const std::string refused = exchange("GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(status_line(refused), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(server->refused_count(), 1);
    // The refused client is counted apart and takes no place from the others.
    EXPECT_EQ(server->client_count(), limits.max_clients);

    // One of the 32 is still answered; once one leaves, a newcomer is too.
    clients.front()->write("GET / HTTP/1.1\r\n\r\n");
    std::string answer;
    ASSERT_TRUE(wait_for([&] {
        answer += clients.front()->readAll().toStdString();
        return answer.find(kPageBody) != std::string::npos;
    }));
    clients.back()->abort();
    // The server learns of the abort only when it processes events, so the place is not free until
    // its count has dropped.
    ASSERT_TRUE(wait_for([&] { return server->client_count() == limits.max_clients - 1; }));
    EXPECT_EQ(status_line(exchange("GET / HTTP/1.1\r\nConnection: close\r\n\r\n")),
              "HTTP/1.1 200 OK");
}

TEST_F(HttpServerTest, AClientThatSendsNoWholeRequestInTimeIsDropped) {
    limits.request_wait_ms = 300;
    start();
    auto silent = connect_client();
    auto dripping = connect_client();
    // Some bytes but no whole request line, which must not count as a request that came in time.
    dripping->write("GET / HT");
    auto served = connect_client();  // after its answer, the wait for its next request starts
    served->write("GET / HTTP/1.1\r\n\r\n");
    // The three have to be known to the server first, as the count is also 0 before any of them is
    // accepted.
    ASSERT_TRUE(wait_for([&] { return server->client_count() == 3; }));
    for (QTcpSocket* socket : {silent.get(), dripping.get(), served.get()}) {
        EXPECT_TRUE(wait_for(
            [&] {
                // Takes the answer that the served client gets and throws it away; only the close
                // matters here.
                socket->readAll();
                return socket->state() == QAbstractSocket::UnconnectedState;
            },
            5000));
    }
    EXPECT_TRUE(wait_for([&] { return server->client_count() == 0; }));
}

TEST_F(HttpServerTest, AnEventStreamStaysOpenAndGetsWhatIsSentToStreams) {
    limits.request_wait_ms = 200;  // a stream owes no further request
    start();
    // A stream does not close after its first event, so the exchange needs a condition of its own
    // to end.
    const std::string first = exchange(
        "GET /events HTTP/1.1\r\n\r\n",
        [](const std::string& answer) { return answer.find("data: {}\n\n") != std::string::npos; });
    EXPECT_NE(first.find("Content-Type: text/event-stream"), std::string::npos) << first;
    // A stream's length is not known when its head is sent, so none may be stated.
    EXPECT_EQ(first.find("Content-Length"), std::string::npos) << first;

    auto reader = connect_client();
    reader->write("GET /events HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(wait_for([&] { return server->stream_count() == 1; }));
    // More than twice the 200 ms allowed for a request, so a stream held to that wait would be
    // gone before the event is sent.
    test::run_for(500);
    server->send_to_streams("event: pane\ndata: {\"x\":1}\n\n");
    std::string received;
    ASSERT_TRUE(wait_for([&] {
        received += reader->readAll().toStdString();
        return received.find("data: {\"x\":1}") != std::string::npos;
    }));
    EXPECT_EQ(server->stream_count(), 1);
}

// A client that never reads: what waits for it is capped, then it goes.
TEST_F(HttpServerTest, AStreamThatDoesNotReadIsDroppedOnceItsQueueIsFull) {
    limits.max_queued_bytes = 64 * 1024;
    start();
    auto sleeper = connect_client();
    sleeper->setReadBufferSize(1);  // takes one byte from the kernel, then nothing
    sleeper->write("GET /events HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(wait_for([&] { return server->stream_count() == 1; }));
    // An event is 16,406 bytes: 16,384 of filler and 22 around them. Three fit within the 65,536
    // allowed to wait, and four make 65,624, which is over.
    const QByteArray event = "event: pane\ndata: \"" + QByteArray(16 * 1024, 'x') + "\"\n\n";
    // The kernel's buffers on both sides take a few megabytes first.
    int sent = 0;
    // The count only ends the loop if the stream is never dropped, and the check after it tells
    // the two endings apart.
    for (; sent < 20000 && server->stream_count() == 1; ++sent) {
        server->send_to_streams(event);
        // Lets the sockets hand data to the kernel between events, so that its buffers fill and
        // the rest starts to queue up.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(server->stream_count(), 0) << "still there after " << sent << " events";
    EXPECT_LT(sent, 20000);
}

TEST_F(HttpServerTest, AStreamThatTakesNothingForTheStallTimeIsDropped) {
    limits.stalled_write_ms = 300;
    // Twice the 32 MiB sent below, so the full queue cannot be what drops the client and only the
    // stall time is left.
    limits.max_queued_bytes = 64 * 1024 * 1024;
    start();
    auto sleeper = connect_client();
    sleeper->setReadBufferSize(1);
    sleeper->write("GET /events HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(wait_for([&] { return server->stream_count() == 1; }));
    // More than the kernel's buffers hold, at once: the rest waits, and nothing is taken.
    server->send_to_streams(QByteArray(32 * 1024 * 1024, 'x'));
    // Far longer than the 300 ms stall time, which leaves room for the kernel to take its share
    // first.
    EXPECT_TRUE(wait_for([&] { return server->stream_count() == 0; }, 10000));
}

}  // namespace
}  // namespace quorvane::web

// The dashboard over a real station on 127.0.0.1: the first state, the live events with text a
// sender chose, the page's files, and answers shared by every client.
#include "web/dashboard.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/history_recorder.h"
#include "app/station_fixture.h"
#include "common/dx_distance.h"
#include "common/utf8_text.h"
#include "log/pane.h"
#include "support/event_loop.h"

namespace quorvane::test {
namespace {

// Heard directly from JO62QM (Berlin): Madrid is DX.
constexpr char kMadrid[] = "EA4ABC>APRS,WIDE1-1:!4025.00N/00342.00W-Madrid";
// What a sender may put in a packet, bytes not valid UTF-8 among them.
const std::string kHostile =
    "<script>alert(1)</script>\"><img src=x onerror=alert(2)> javascript:alert(3) M\xFCnchen";

// Gives each test a station of its own with a dashboard listening on it. Port 0 lets the system
// choose a free port, so clients must ask the dashboard for the real one.
struct DashboardTest : StationFixture {
    std::unique_ptr<web::Dashboard> dashboard;

    void SetUp() override {
        write_config(
            config_text({{"MyStationId", "OWN1"}, {"MyLocator", "JO62QM"}, {"MyQRG", "144.800"}}));
        config.send_spots = false;
        start();
        dashboard = std::make_unique<web::Dashboard>(*station);
        ASSERT_TRUE(dashboard->listen({QHostAddress::LocalHost, 0}));
    }

    // Returns as soon as the request is queued; the caller owns the socket and must run the event
    // loop to get an answer. The connect itself can finish before the dashboard accepts, as the
    // kernel completes it for a listening socket.
    std::unique_ptr<QTcpSocket> get(const std::string& target) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, dashboard->port());
        EXPECT_TRUE(socket->waitForConnected(5000));
        // The close asked for here lets answer() take the end of the connection as the end of the
        // answer. An event stream stays open all the same.
        const std::string request = "GET " + target + " HTTP/1.1\r\nConnection: close\r\n\r\n";
        socket->write(request.c_str());
        return socket;
    }
    // The whole answer to `target`, read until the server closes.
    std::string answer(const std::string& target) {
        auto socket = get(target);
        std::string received;
        // Each pass reads before it looks at the state, so bytes that arrived together with the
        // close are not lost.
        wait_for([&] {
            received += socket->readAll().toStdString();
            return socket->state() == QAbstractSocket::UnconnectedState;
        });
        return received;
    }
    // What follows the blank line that ends the head; its two line breaks are the four bytes
    // skipped.
    static std::string body(const std::string& answer) {
        return answer.substr(answer.find("\r\n\r\n") + 4);
    }
};

// Text that does not parse as an object gives an empty one, so a bad answer shows up as failed
// comparisons of its fields.
QJsonObject json_of(const std::string& text) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// The expected form of text such as kHostile, whose lone \xFC byte a JSON string cannot carry as
// it is.
std::string decoded(const std::string& bytes) {
    return display_utf8(bytes);
}

// The data of each event `name` received so far on a stream.
std::vector<QJsonObject> events(const std::string& stream, const std::string& name) {
    std::vector<QJsonObject> found;
    // Name and data must stand on adjoining lines, and the line break after the name keeps a
    // longer name with the same beginning from matching.
    const std::string marker = "event: " + name + "\ndata: ";
    for (std::size_t at = stream.find(marker); at != std::string::npos;
         at = stream.find(marker, at + 1)) {
        const std::size_t start = at + marker.size();
        const std::size_t end = stream.find("\n\n", start);
        // The last event may still be arriving. Without its closing blank line it is left out
        // rather than parsed in half; JSON escapes line breaks inside strings, so a blank line
        // cannot be part of the text.
        if (end == std::string::npos)
            break;
        found.push_back(json_of(stream.substr(start, end - start)));
    }
    return found;
}

TEST_F(DashboardTest, TheFirstStateShowsTheStationAndSendersTextAsItCame) {
    station->raw_pane().append_line(kHostile);
    const std::string state = answer("/state.json");
    EXPECT_NE(state.find("Content-Type: application/json\r\n"), std::string::npos) << state;
    const QJsonObject json = json_of(body(state));
    EXPECT_EQ(json["callsign"].toString(), "OWN1");
    EXPECT_EQ(json["locator"].toString(), "JO62QM");
    EXPECT_EQ(json["qrg"].toString(), "144.800");
    EXPECT_EQ(json["link"].toObject()["state"].toString(), "stopped");
    // Parsing undoes JSON's own escaping, so any further escaping of the markup would show here.
    // The pane's text starts with a line break even before its first line.
    EXPECT_EQ(json["panes"].toObject()["raw"].toString().toStdString(), "\n" + decoded(kHostile));
    EXPECT_EQ(json["periods"].toArray().size(), 4);
    // The page marks DX and caps its panes by the monitor's figures, not copies of its own.
    EXPECT_EQ(json["dx_above_km"].toInt(), kDxAboveKm);
    EXPECT_EQ(json["pane_chars"].toInteger(), static_cast<qint64>(log::Pane::kCap));
}

TEST_F(DashboardTest, AStreamGetsEachChangeAsItHappens) {
    auto stream = get("/events");
    std::string received;
    // Everything received is kept across calls, so a part that came during an earlier wait is
    // found at once and the order of the events does not matter.
    auto wait_for_text = [&](const std::string& part) {
        return wait_for([&] {
            received += stream->readAll().toStdString();
            return received.find(part) != std::string::npos;
        });
    };
    // The first state carries the panes' text, so a line added before it could arrive inside it
    // and not as a pane event.
    ASSERT_TRUE(wait_for_text("event: state\n"));

    station->raw_pane().append_line(kHostile);
    station->processor().process_message(kMadrid);
    ASSERT_TRUE(wait_for_text("event: receptions\n")) << received;
    ASSERT_TRUE(wait_for_text("event: captions\n")) << received;

    // A pane's text may come in several events, so the pieces are joined before the search. Any
    // pane other than dx is added to raw.
    std::string raw, dx;
    for (const QJsonObject& pane : events(received, "pane")) {
        (pane["pane"] == "raw"  ? raw
         : pane["pane"] == "dx" ? dx
                                : raw) += pane["text"].toString().toStdString();
    }
    EXPECT_NE(raw.find(decoded(kHostile)), std::string::npos) << raw;
    // The packet's 40 degrees 25 minutes north and 3 degrees 42 minutes west, shifted by 90 and
    // 180 degrees, are 130.42 and 176.3. That gives the field IN and the square 80.
    EXPECT_NE(dx.find(" - EA4ABC in IN80DJ. "), std::string::npos) << dx;
    const std::vector<QJsonObject> captions = events(received, "captions");
    ASSERT_FALSE(captions.empty());
    EXPECT_NE(captions.back()["best"].toString().indexOf("EA4ABC"), -1);
}

// A flood of lines costs each client at most what a pane holds, and ends with the newest line.
TEST_F(DashboardTest, AFloodSendsThePaneAsItStandsNotEveryLine) {
    auto stream = get("/events");
    std::string received;
    ASSERT_TRUE(wait_for([&] {
        received += stream->readAll().toStdString();
        return received.find("event: state\n") != std::string::npos;
    }));
    // Drops the first state, so that only what the flood causes is counted below.
    received.clear();
    const std::string filler(100, 'x');
    // No events are processed between the lines, so they form one burst: 2000 fillers of 100 bytes
    // and 6890 digits, over 200,000 bytes before line breaks.
    for (int i = 0; i < 2000; ++i)
        station->raw_pane().append_line(std::to_string(i) + filler);
    ASSERT_TRUE(wait_for([&] {
        received += stream->readAll().toStdString();
        return received.find("1999" + filler) != std::string::npos;
    })) << received.size();
    const std::vector<QJsonObject> panes = events(received, "pane");
    // One event replaces what the client shows, marked as cleared, where sending line by line
    // would have made 2000.
    ASSERT_EQ(panes.size(), 1u);
    EXPECT_TRUE(panes.front()["cleared"].toBool());
    const std::string text = panes.front()["text"].toString().toStdString();
    EXPECT_LE(text.size(), log::Pane::kCap);
    EXPECT_EQ(text.substr(0, 1), "\n");  // whole lines only
    // Nothing follows the newest line: its 4 digits and 100 filler bytes are the last 104 bytes of
    // the text.
    EXPECT_EQ(text.substr(text.size() - 4 - filler.size()), "1999" + filler);
}

TEST_F(DashboardTest, ServesThePagesOwnFilesAndNothingElse) {
    struct Case {
        const char* target;
        const char* status;
        const char* type;
    };
    // get() sends each target as written, without tidying the path, so both spellings of the
    // parent folder reach the server. An unknown period is a bad request, while an unknown path is
    // not found.
    const Case cases[] = {
        {"/", "HTTP/1.1 200 OK", "text/html; charset=utf-8"},
        {"/app.js", "HTTP/1.1 200 OK", "text/javascript; charset=utf-8"},
        {"/style.css", "HTTP/1.1 200 OK", "text/css; charset=utf-8"},
        {"/icon.svg", "HTTP/1.1 200 OK", "image/svg+xml"},
        {"/map.svg?period=week", "HTTP/1.1 200 OK", "image/svg+xml"},
        {"/openings.svg?period=all", "HTTP/1.1 200 OK", "image/svg+xml"},
        {"/best.json?period=month", "HTTP/1.1 200 OK", "application/json"},
        {"/map.svg?period=year", "HTTP/1.1 400 Bad Request", "text/plain; charset=utf-8"},
        {"/index.html", "HTTP/1.1 404 Not Found", "text/plain; charset=utf-8"},
        {"/../config.ini", "HTTP/1.1 404 Not Found", "text/plain; charset=utf-8"},
        {"/%2e%2e/config.ini", "HTTP/1.1 404 Not Found", "text/plain; charset=utf-8"},
        {"/config.ini", "HTTP/1.1 404 Not Found", "text/plain; charset=utf-8"},
    };
    for (const Case& c : cases) {
        const std::string got = answer(c.target);
        EXPECT_EQ(got.substr(0, got.find("\r\n")), c.status) << c.target;
        // The line breaks on both sides pin the whole value: a type with something added after it
        // would not match.
        EXPECT_NE(got.find(std::string("\r\nContent-Type: ") + c.type + "\r\n"), std::string::npos)
            << c.target;
        EXPECT_FALSE(body(got).empty()) << c.target;
    }
    // The page runs no script of its own inline: the policy would refuse it.
    EXPECT_EQ(body(answer("/")).find("<script>"), std::string::npos);
}

// The map of a period marks what the history holds of it, one mark per callsign at its
// farthest, with the stations heard since the start joining them.
TEST_F(DashboardTest, TheMapOfAPeriodMarksTheStationsOfTheHistory) {
    ASSERT_NE(station->history(), nullptr);
    history::History& store = station->history()->store();
    // DL1AAA appears twice, and its farther report is the older one, so a map that kept the newest
    // report would not show the station at its farthest.
    for (const auto& [callsign, km, day] :
         {std::tuple{"DL1AAA", 120, 15}, {"DL1AAA", 180, 14}, {"F5DX", 870, 10}})
        ASSERT_FALSE(store.add({{2026, 12, day, 9, 0, 0}, callsign, "JN03AA", km, 45, false}));
    ASSERT_TRUE(store.commit());
    station->processor().process_message(kMadrid);
    // The day leaves out F5DX, heard on the 10th, so only Madrid lies beyond 400 km. The week adds
    // F5DX at 870 km and makes that 2, while the two reports of DL1AAA still count as 1. Madrid is
    // farther than 870 km and stays the best in both.
    const struct {
        const char* period;
        const char* near;
        const char* dx;
        const char* best;
    } cases[] = {
        {"day", ">up to 400 km: 1<", ">beyond 400 km: 1<", ">Best DX: EA4ABC in IN80"},
        {"week", ">up to 400 km: 1<", ">beyond 400 km: 2<", ">Best DX: EA4ABC in IN80"},
    };
    for (const auto& c : cases) {
        const std::string svg = body(answer(std::string("/map.svg?period=") + c.period));
        EXPECT_NE(svg.find(c.near), std::string::npos) << c.period << svg;
        EXPECT_NE(svg.find(c.dx), std::string::npos) << c.period;
        EXPECT_NE(svg.find(c.best), std::string::npos) << c.period;
    }
}

TEST_F(DashboardTest, ManyClientsAskingForTheMapAtOnceCostOneDrawing) {
    const std::uint64_t before = dashboard->answers().computed();
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    // No events are processed between these calls, so the 20 requests are all waiting before the
    // first is answered.
    for (int i = 0; i < 20; ++i)
        clients.push_back(get("/map.svg?period=day"));
    std::vector<std::string> answers(clients.size());
    ASSERT_TRUE(wait_for([&] {
        bool all = true;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            answers[i] += clients[i]->readAll().toStdString();
            // Each client is read before this test of its state, so one that is still open does
            // not keep the others from being drained.
            all = all && clients[i]->state() == QAbstractSocket::UnconnectedState;
        }
        return all;
    }));
    for (const std::string& got : answers)
        EXPECT_EQ(body(got), body(answers.front()));
    EXPECT_NE(body(answers.front()).find("<svg"), std::string::npos);
    // The drawing is counted as a difference, so answers worked out earlier do not matter.
    EXPECT_EQ(dashboard->answers().computed(), before + 1);
}

}  // namespace
}  // namespace quorvane::test

/*
 * Checks how a History stores receptions: when the queue reaches the file, what is refused, what
 * counts as held already, and where a reception is placed within its second. A test adds
 * receptions, commits them or lets the object close, then compares the rows on disk with the
 * answers of the queries, so that the stored rows and the summaries are checked against each
 * other. Several tests close one History and open another on the same path, which shows what comes
 * from the file and not from memory. Two helpers read the write-ahead log byte by byte to count
 * transactions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "history/history.h"
#include "history/history_fixture.h"
#include "history/local_time.h"
#include "history/reception_id.h"

namespace quorvane::history::test {
namespace {

using quorvane::test::read_file;

// Puts together four bytes, the most significant first: 00 00 10 00 gives 4096. The caller must
// make sure that four bytes lie at the offset. Without the cast to unsigned char, a byte from 0x80
// up could be sign-extended and overwrite the higher bits.
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Transactions in the write-ahead log: frames of the log's current generation whose header
// marks the end of a commit (SQLite's WAL file format).
int committed_transactions(const std::string& wal_path) {
    const std::string wal = read_file(wal_path);
    constexpr std::size_t kHeader = 32, kFrameHeader = 24;
    // A log too short to hold its own header has no frames to count, and the reads at offsets 8
    // and 16 would run past its end.
    if (wal.size() < kHeader)
        return 0;
    const std::uint32_t page_size = big_endian(wal, 8);
    const std::string salts = wal.substr(16, 8);
    int commits = 0;
    // The step is one frame header plus one page. A frame cut off at the end of the file fails the
    // condition and is not counted.
    for (std::size_t at = kHeader; at + kFrameHeader + page_size <= wal.size();
         at += kFrameHeader + page_size) {
        // After SQLite restarts the log, it overwrites frames from the beginning under new salts.
        // The first frame whose salts differ from the header's is a leftover of an earlier
        // generation, so counting ends there.
        if (wal.compare(at + 8, 8, salts) != 0)
            break;
        // This field holds the database size in pages for the last frame of a transaction and zero
        // for its other frames, so a commit of many pages still counts once.
        if (big_endian(wal, at + 4) != 0)
            ++commits;
    }
    return commits;
}

// Gives the permission bits without the file type. A file that cannot be examined gives 0, which
// fails a comparison with 0600.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

TEST_F(HistoryFixture, NothingReachesTheFileBeforeCommitAndACommitIsOneTransaction) {
    History history(path(), problems.observer());
    ASSERT_TRUE(history.working());
    EXPECT_EQ(history.add(heard("EA3XYZ", 450, 30, 10, 0)), std::nullopt);
    EXPECT_EQ(history.add(heard("F4ABC-9", 120, 40, 10, 0, 20)), std::nullopt);
    EXPECT_EQ(history.add(heard("EA3XYZ", 455, 31, 10, 1)), std::nullopt);
    EXPECT_EQ(history.queued(), 3u);
    EXPECT_EQ(rows_on_disk(), 0);

    // Making the layout has left transactions in the log already, so the test compares against
    // this count and not against zero.
    const int before = committed_transactions(path() + "-wal");
    EXPECT_GE(before, 1);  // the layout was made in one
    EXPECT_TRUE(history.commit());
    EXPECT_EQ(committed_transactions(path() + "-wal"), before + 1);
    EXPECT_EQ(rows_on_disk(), 3);
    EXPECT_EQ(history.queued(), 0u);

    EXPECT_TRUE(history.commit());  // an empty queue writes nothing
    EXPECT_EQ(committed_transactions(path() + "-wal"), before + 1);
    EXPECT_TRUE(problems.told.empty());
}

TEST_F(HistoryFixture, AReopenedHistoryKeepsItsReceptionsAndAddsToThem) {
    {
        // The inner scope closes this History before the next one opens the file.
        History history(path(), problems.observer());
        history.add(heard("EA3XYZ", 450, 30, 10, 0));
        history.add(heard("F4ABC-9", 120, 40, 10, 5));
        ASSERT_TRUE(history.commit());
    }
    History history(path(), problems.observer());
    history.add(heard("EA3XYZ", 470, 30, 11, 0));
    ASSERT_TRUE(history.commit());

    const auto stations = history.best_per_station();
    ASSERT_TRUE(stations.ok()) << stations.failure();
    ASSERT_EQ(stations.value().size(), 2u);
    // The order is by distance, so the 470 km station comes before the 120 km one. Its two
    // receptions were written by different History objects and are counted together.
    EXPECT_EQ(stations.value()[0].farthest, heard("EA3XYZ", 470, 30, 11, 0));
    EXPECT_EQ(stations.value()[0].receptions, 2);
    EXPECT_EQ(stations.value()[1].farthest, heard("F4ABC-9", 120, 40, 10, 5));
    EXPECT_TRUE(problems.told.empty());
}

TEST_F(HistoryFixture, WhatIsStillQueuedIsWrittenWhenTheHistoryCloses) {
    {
        History history(path(), problems.observer());
        history.add(heard("EA3XYZ", 450, 30, 10, 0));
    }
    // No commit was called, so the row can only have come from closing the History at the end of
    // the scope above.
    EXPECT_EQ(rows_on_disk(), 1);
}

TEST_F(HistoryFixture, TheFileAndItsLogFilesAreReadableByTheUserOnly) {
    // This mask takes only the write permission from group and others. A result of 0600 therefore
    // cannot be owed to the mask of whoever runs the tests.
    const mode_t old_mask = ::umask(022);
    {
        History history(path(), problems.observer());
        history.add(heard("EA3XYZ", 450, 30, 10, 0));
        ASSERT_TRUE(history.commit());
        // The modes are read while the History is still open, because SQLite normally removes the
        // two companion files when the last connection closes.
        for (const std::string& file : {path(), path() + "-wal", path() + "-shm"})
            EXPECT_EQ(mode_of(file), 0600u) << file;
    }
    ::umask(old_mask);
}

TEST_F(HistoryFixture, AFullQueueIsWrittenByAddItself) {
    History history(path(), problems.observer());
    // Runs one time fewer than the capacity, so the queue is one short of full and nothing may be
    // on disk yet. The add after the loop fills it.
    for (std::size_t i = 0; i + 1 < History::kQueueCapacity; ++i)
        history.add(heard("DL" + std::to_string(i), 450, 30, 10, static_cast<int>(i % 60)));
    EXPECT_EQ(rows_on_disk(), 0);
    history.add(heard("EA3XYZ", 450, 30, 11, 0));
    EXPECT_EQ(history.queued(), 0u);
    EXPECT_EQ(rows_on_disk(), static_cast<std::int64_t>(History::kQueueCapacity));
    // Each its own station, though more than the writer keeps numbers of in memory.
    EXPECT_EQ(history.best_per_station().value().size(), History::kQueueCapacity);
}

TEST_F(HistoryFixture, ReceptionsItCannotKeepAreRefusedWithAReason) {
    struct Case {
        Reception reception;
        std::optional<Refusal> refusal;
    };
    // The limits are tried from both sides: bearing 359 is kept and 360 refused, distance 0 is
    // kept and -1 refused.
    const Case cases[] = {
        {heard("", 450, 30, 10, 0), Refusal::kEmptyCallsign},
        {heard("EA3XYZ", -1, 30, 10, 0), Refusal::kNegativeDistance},
        {heard("EA3XYZ", 450, -1, 10, 0), Refusal::kBearingOutOfRange},
        {heard("EA3XYZ", 450, 360, 10, 0), Refusal::kBearingOutOfRange},
        {heard("EA3XYZ", 0, 0, 10, 0), std::nullopt},
        {heard("EA3XYZ", 450, 359, 10, 0), std::nullopt},
    };
    History history(path(), problems.observer());
    std::size_t accepted = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(history.add(c.reception), c.refusal)
            << c.reception.callsign << " " << c.reception.km << " " << c.reception.bearing;
        accepted += c.refusal ? 0 : 1;
    }
    // Refused receptions must not take a place in the queue; here two of the six are accepted.
    EXPECT_EQ(history.queued(), accepted);
    EXPECT_EQ(refusal_name(Refusal::kBearingOutOfRange), "bearing outside 0..359");
}

TEST_F(HistoryFixture, TimesAreKeptToTheWholeSecond) {
    History history(path(), problems.observer());
    // The milliseconds are cut off, not rounded: 10:16:59.999 stays 10:16:59, where rounding would
    // give 10:17:00.
    Reception reception = heard("EA3XYZ", 450, 30, 10, 16, 59);
    reception.time.millisecond = 999;
    history.add(reception);
    ASSERT_TRUE(history.commit());
    const auto stations = history.best_per_station();
    ASSERT_EQ(stations.value().size(), 1u);
    EXPECT_EQ(stations.value()[0].farthest.time, at(15, 10, 16, 59));
}

}  // namespace
}  // namespace quorvane::history::test

namespace quorvane::history::test {
namespace {

// A batch written many rows to a statement: each summary still names its own reception, new
// callsigns and known ones mixed, and the rows after the last full statement too.
TEST_F(HistoryFixture, EveryReceptionOfALargeBatchKeepsItsOwnPlaceInTheSummaries) {
    History history(path(), problems.observer());
    history.add(heard("OLD0", 100, 5, 9, 0));  // known before the batch
    ASSERT_TRUE(history.commit());
    for (int i = 0; i < 75; ++i) {  // two statements of 32 rows and 11 single ones
        // Of the 75 receptions, the 25 whose number divides by 3 belong to the known station; the
        // other 50 each bring a new callsign.
        const std::string callsign = i % 3 == 0 ? "OLD0" : "NEW" + std::to_string(i);
        // Distance grows with i, so a later reception wins its sector. Minute and second together
        // keep the times apart: i = 0 is 10:00:00 and i = 60 is 10:00:01, so neither OLD0
        // reception is taken for one held already.
        history.add(heard(callsign, 1000 + i, (i % 36) * 10 + 3, 10, i % 60, i / 60));
    }
    ASSERT_TRUE(history.commit());

    const auto coverage = history.coverage();
    ASSERT_TRUE(coverage.ok()) << coverage.failure();
    for (int sector = 0; sector < kSectors; ++sector) {
        // The farthest of the sector is its last reception: i = sector + 36k, the largest k.
        const int i = sector + 36 * ((74 - sector) / 36);
        // Sector 2 gives i = 74, which is NEW74 at 1074 km and 10:14:01; sector 3 gives i = 39,
        // which is OLD0 at 1039 km.
        ASSERT_TRUE(coverage.value()[sector]) << sector;
        EXPECT_EQ(coverage.value()[sector]->km, 1000 + i) << sector;
        EXPECT_EQ(coverage.value()[sector]->callsign,
                  i % 3 == 0 ? "OLD0" : "NEW" + std::to_string(i))
            << sector;
        EXPECT_EQ(coverage.value()[sector]->time, at(15, 10, i % 60, i / 60)) << sector;
    }
    const auto stations = history.best_per_station();
    ASSERT_TRUE(stations.ok());
    ASSERT_EQ(stations.value().size(), 1u + 50u);
    EXPECT_EQ(stations.value()[0].farthest.callsign, "NEW74");
    const auto old =
        std::find_if(stations.value().begin(), stations.value().end(),
                     [](const StationBest& s) { return s.farthest.callsign == "OLD0"; });
    ASSERT_NE(old, stations.value().end());
    EXPECT_EQ(old->receptions, 1 + 25);
    // The largest multiple of 3 up to 74 is 72, hence 1072 km.
    EXPECT_EQ(old->farthest.km, 1072);
    EXPECT_EQ(rows_on_disk(), 76);
}

}  // namespace
}  // namespace quorvane::history::test

namespace quorvane::history::test {
namespace {

// A reception held already is not stored again: the same second (milliseconds aside), callsign
// and locator, whatever else it says; one that differs in any of the three is, and so is one
// kept as read (an unstamped replay's). Within one commit and across a reopening alike.
TEST_F(HistoryFixture, AReceptionHeldAlreadyIsNotStoredAgainAndOneThatDiffersIs) {
    const Reception first = heard("EA3XYZ", 450, 30, 10, 0, 5);
    // Copies the first reception and applies the given change, so a case differs from it only in
    // what the change sets.
    auto changed = [&first](const std::function<void(Reception&)>& change) {
        Reception reception = first;
        change(reception);
        return reception;
    };
    struct Case {
        std::string name;
        Reception again;
        bool held;
    };
    const Case cases[] = {
        {"the same again", first, true},
        {"another distance, bearing and spot flag", changed([](Reception& r) {
             r.km = 460;
             r.bearing = 31;
             r.spotted = true;
         }),
         true},
        {"later in the same second", changed([](Reception& r) { r.time.millisecond = 900; }), true},
        {"the next second", changed([](Reception& r) { r.time.second = 6; }), false},
        {"another callsign", changed([](Reception& r) { r.callsign = "EA3XYZ-1"; }), false},
        {"another locator", changed([](Reception& r) { r.locator = "JN03AB"; }), false},
        {"kept as read", changed([](Reception& r) { r.unique = false; }), false},
    };
    // In the first round both receptions wait in the same queue; in the second the first one is
    // already in the file when a new History meets its repetition.
    for (const bool reopened : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (reopened ? ", after reopening" : ", in one commit"));
            // Each case starts without a database. The log goes too, so that no frames of the
            // previous case lie beside the new file.
            std::filesystem::remove(path());
            std::filesystem::remove(path() + "-wal");
            auto history = std::make_unique<History>(path(), problems.observer());
            history->add(first);
            if (reopened) {
                ASSERT_TRUE(history->commit());
                // The new History is built before the assignment destroys the old one, so both are
                // briefly open on the file. The commit above has already emptied the old one's
                // queue.
                history = std::make_unique<History>(path(), problems.observer());
            }
            history->add(c.again);
            ASSERT_TRUE(history->commit());
            EXPECT_EQ(history->already_held(), c.held ? 1u : 0u);
            // The count belongs to the History object, not to the file: after reopening, the first
            // reception is no longer in it. A differing one gives 2 in one commit and 1 after
            // reopening.
            EXPECT_EQ(history->written(), (reopened ? 0u : 1u) + (c.held ? 0u : 1u));
            EXPECT_EQ(rows_on_disk(), c.held ? 1 : 2);
            const auto stations = history->best_per_station();
            ASSERT_TRUE(stations.ok()) << stations.failure();
            // The sum runs over the stations because the case with another callsign spreads its
            // two receptions over two of them.
            std::int64_t counted = 0;
            for (const StationBest& station : stations.value())
                counted += station.receptions;
            EXPECT_EQ(counted, c.held ? 1 : 2);
        }
    }
    EXPECT_TRUE(problems.told.empty());
}

// A second's places end at 2^20 receptions (a row another program put at its last place stands
// for them here). What comes after goes on in the next second's places, in time order, and is
// read, counted and pruned with its own second.
TEST_F(HistoryFixture, MoreReceptionsInOneSecondThanItHasPlacesAreAllKeptInTimeOrder) {
    const std::int64_t full = seconds_count(at(15, 10, 0, 0));
    {
        History history(path(), problems.observer());
        history.add(heard("A0", 450, 30, 10, 0, 0));
        ASSERT_TRUE(history.commit());
    }
    {
        OtherConnection other(path());
        // The summary tables point to receptions by id, so they must move along with the row;
        // otherwise they would name an id that no longer exists.
        const std::string moved = " = " + std::to_string(first_id_at(full) + kIdsPerSecond - 1) +
                                  " WHERE reception_id = " + std::to_string(first_id_at(full));
        ASSERT_TRUE(other.execute(
            "UPDATE receptions SET id = " + std::to_string(first_id_at(full) + kIdsPerSecond - 1) +
            " WHERE id = " + std::to_string(first_id_at(full)) +
            "; UPDATE hour_sectors SET reception_id" + moved + "; UPDATE hours SET reception_id" +
            moved + "; UPDATE day_stations SET reception_id" + moved))
            << other.last_error();
    }
    {
        History history(path(), problems.observer());
        // The last place of 10:00:00 is taken, so these three go into the places of 10:00:01,
        // ahead of C1, which has that time itself.
        history.add(heard("B1", 500, 40, 10, 0, 0));
        history.add(heard("B2", 510, 40, 10, 0, 0));
        history.add(heard("B3", 505, 40, 10, 0, 0));
        history.add(heard("C1", 600, 50, 10, 0, 1));
        ASSERT_TRUE(history.commit()) << problems.told[0].text;
    }
    // Opened once more, so that the receptions placed beyond their second must be recognised from
    // the file. Z9 is older than what is stored and is written after it.
    History history(path(), problems.observer());
    history.add(heard("D1", 650, 50, 10, 0, 1));
    history.add(heard("Z9", 100, 60, 9, 59, 59));
    history.add(heard("E1", 700, 70, 10, 0, 2));
    ASSERT_TRUE(history.commit()) << problems.told[0].text;
    EXPECT_TRUE(problems.told.empty());

    std::ostringstream csv;
    EXPECT_EQ(history.export_csv(csv).value(), 8);
    std::vector<std::string> order;
    std::istringstream lines(csv.str());
    std::string line;
    std::getline(lines, line);  // the header
    // A line begins like 2026-12-15T10:00:00,A0, so 9 characters from position 11 are the time and
    // its comma, and the callsign runs from position 20 to the next comma.
    while (std::getline(lines, line))
        order.push_back(line.substr(11, 9) + line.substr(20, line.find(',', 20) - 20));
    EXPECT_EQ(order, (std::vector<std::string>{"09:59:59,Z9", "10:00:00,A0", "10:00:00,B1",
                                               "10:00:00,B2", "10:00:00,B3", "10:00:01,C1",
                                               "10:00:01,D1", "10:00:02,E1"}))
        << csv.str();

    // The end of a range is exclusive. From 0 to 1 gives A0, B1, B2 and B3, although the last
    // three hold places of the next second; from 1 to 2 gives only C1 and D1.
    const auto count_in = [&](int from_second, int to_second) {
        std::ostringstream ignored;
        return history.export_csv(ignored, {at(15, 10, 0, from_second), at(15, 10, 0, to_second)})
            .value();
    };
    EXPECT_EQ(count_in(0, 1), 4);
    EXPECT_EQ(count_in(1, 2), 2);
    EXPECT_EQ(count_in(1, 3), 3);
    const auto second = history.best_per_station({at(15, 10, 0, 0), at(15, 10, 0, 1)});
    ASSERT_TRUE(second.ok()) << second.failure();
    ASSERT_EQ(second.value().size(), 4u);
    EXPECT_EQ(second.value()[0].farthest.callsign, "B2");
    // Bearing 50 is sector 5, where D1 at 650 km beats C1 at 600.
    EXPECT_EQ(history.coverage({at(15, 10, 0, 1), at(15, 10, 0, 2)}).value()[5]->callsign, "D1");

    const auto removed = history.prune_before(at(15, 10, 0, 1));
    ASSERT_TRUE(removed.ok()) << removed.failure();
    // Z9, A0 and the three B receptions go. Deleting by the first place of 10:00:01 alone would
    // leave the B ones behind.
    EXPECT_EQ(removed.value(), 5);
    EXPECT_EQ(rows_on_disk(), 3);
    // With Z9 gone, the first hour left is 10:00, and its farthest is E1 at 700 km.
    EXPECT_EQ(history.openings().value().at(0).farthest.callsign, "E1");
}

}  // namespace
}  // namespace quorvane::history::test

// The roll-ups against the plain definition: for random receptions committed in batches of
// many sizes and for random ranges, every query answers what a reading of each reception gives.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "history/history.h"
#include "history/history_fixture.h"
#include "history/local_time.h"

namespace quorvane::history::test {
namespace {

// A reception with its time also as a count of seconds, so that ranges, hours and days become
// plain integer arithmetic.
struct Stored {
    Reception reception;
    std::int64_t seconds;
    std::size_t order;  // stored in this order: the last tie-break
};

// Decides which reception stands for a group: the greater distance, then the earlier second, then
// the one stored first. Of two at 500 km, heard at seconds 20 and 10, the one at 10 wins. No two
// rows share an order, so there is always one winner, and the history must settle ties the same
// way to agree.
bool farther(const Stored& a, const Stored& b) {
    if (a.reception.km != b.reception.km)
        return a.reception.km > b.reception.km;
    if (a.seconds != b.seconds)
        return a.seconds < b.seconds;
    return a.order < b.order;
}

void keep(std::optional<Stored>& best, const Stored& candidate) {
    // An empty best takes the first candidate; after that only a strictly better one replaces it.
    if (!best || farther(candidate, *best))
        best = candidate;
}

// What each query must answer, worked out from every reception in the range.
struct Expected {
    // Keyed by bearing / 10. The other maps are keyed by seconds / kSecondsPerHour, by callsign
    // and by seconds / kSecondsPerDay.
    std::map<int, Reception> sectors;
    std::map<std::int64_t, std::pair<Reception, int>> hours;  // farthest, DX stations
    std::map<std::string, std::pair<Reception, std::int64_t>> stations;
    std::map<std::int64_t, Reception> days;
};

// Works the answers out in one pass over the rows, without any summary, so that it shares no
// shortcut with the queries it is compared to.
Expected expected_in(const std::vector<Stored>& all, std::int64_t from, std::int64_t to) {
    std::map<int, std::optional<Stored>> sectors;
    std::map<std::int64_t, std::optional<Stored>> hours, days;
    std::map<std::int64_t, std::set<std::string>> dx;
    std::map<std::string, std::optional<Stored>> stations;
    std::map<std::string, std::int64_t> counts;
    for (const Stored& row : all) {
        // The range is half open: a reception at exactly from counts, one at exactly to does not.
        if (row.seconds < from || row.seconds >= to)
            continue;
        const std::int64_t hour = row.seconds / kSecondsPerHour;
        // Bearings run from 0 to 359, so integer division gives sectors 0 to 35; 359 falls in 35.
        keep(sectors[row.reception.bearing / 10], row);
        keep(hours[hour], row);
        keep(days[row.seconds / kSecondsPerDay], row);
        keep(stations[row.reception.callsign], row);
        ++counts[row.reception.callsign];
        dx[hour];
        // Exactly 400 km is not DX; with the 25 km steps used here, 425 is the first that is. The
        // set counts a station once an hour however often it is heard.
        if (row.reception.km > 400)
            dx[hour].insert(row.reception.callsign);
    }
    Expected expected;
    // Each key in these maps was made by a call to keep, which leaves a value behind, so best can
    // be dereferenced without a test.
    for (const auto& [sector, best] : sectors)
        expected.sectors[sector] = best->reception;
    for (const auto& [hour, best] : hours)
        expected.hours[hour] = {best->reception, static_cast<int>(dx[hour].size())};
    for (const auto& [callsign, best] : stations)
        expected.stations[callsign] = {best->reception, counts[callsign]};
    for (const auto& [day, best] : days)
        expected.days[day] = best->reception;
    return expected;
}

// Brings the four query results into the shape of expected_in, with the same keys, so that whole
// maps can be compared.
Expected answered(History& history, const TimeRange& range) {
    Expected got;
    const auto coverage = history.coverage(range);
    EXPECT_TRUE(coverage.ok());
    for (int sector = 0; sector < kSectors; ++sector) {
        // A sector without receptions is left out here, as it is in the expected map.
        if (const auto& best = coverage.rows[static_cast<std::size_t>(sector)])
            got.sectors[sector] = *best;
    }
    for (const HourOpening& hour : history.openings(range).rows) {
        got.hours[seconds_count(hour.hour) / kSecondsPerHour] = {hour.farthest, hour.dx_stations};
        // The callsigns counted, each once.
        EXPECT_EQ(std::set<std::int64_t>(hour.dx_callsigns.begin(), hour.dx_callsigns.end()).size(),
                  static_cast<std::size_t>(hour.dx_stations))
            << iso_time_text(hour.hour);
    }
    for (const StationBest& station : history.best_per_station(range).rows)
        got.stations[station.farthest.callsign] = {station.farthest, station.receptions};
    for (const DayBest& day : history.best_per_day(range).rows)
        got.days[seconds_count(day.day) / kSecondsPerDay] = day.farthest;
    return got;
}

class Agreement : public HistoryFixture {
  protected:
    // Three days of receptions from 30 stations, ties in distance made likely, and one in twenty
    // heard again (the same second, callsign and locator), which is not kept twice.
    void record_random(std::mt19937& random) {
        const std::int64_t start = seconds_count(at(14, 0));
        // The distribution includes both ends, so the minus one keeps the last reception inside
        // the third day.
        std::uniform_int_distribution<std::int64_t> second(0, 3 * kSecondsPerDay - 1);
        std::uniform_int_distribution<int> station(0, 29), km(0, 40), bearing(0, 359);
        std::uniform_int_distribution<std::size_t> batch_size(1, 400);
        std::bernoulli_distribution heard_again(0.05);
        std::size_t left = 4000;
        while (left > 0) {
            // The last batch is cut to what is left, so 4000 receptions are offered in all;
            // repeats make the number kept smaller.
            const std::size_t batch = std::min(left, batch_size(random));
            for (std::size_t i = 0; i < batch; ++i) {
                Stored row;
                row.seconds = start + second(random);
                row.reception.time = from_seconds_count(row.seconds);
                row.reception.callsign = "ST" + std::to_string(station(random));
                row.reception.locator = "JN0" + std::to_string(station(random) % 10) + "AA";
                row.reception.km = km(random) * 25;  // steps of 25 km: many equal distances
                row.reception.bearing = bearing(random);
                if (!all.empty() && heard_again(random)) {  // in this batch or an earlier one
                    // Picks among the last 300 kept: with 1000 held, index 700 to 999. Only time,
                    // callsign and locator are copied. Distance and bearing stay freshly drawn, so
                    // a history that let the repeat replace the first would give different
                    // answers.
                    const Stored& earlier = all[std::uniform_int_distribution<std::size_t>(
                        all.size() > 300 ? all.size() - 300 : 0, all.size() - 1)(random)];
                    row.seconds = earlier.seconds;
                    row.reception.time = earlier.reception.time;
                    row.reception.callsign = earlier.reception.callsign;
                    row.reception.locator = earlier.reception.locator;
                }
                // A repeat is not pushed, so its number goes to the next row that is kept, and
                // order stays equal to the index in the list.
                row.order = all.size();
                ASSERT_EQ(history.add(row.reception), std::nullopt);
                // One held already (the same second, callsign and locator) is not kept again.
                if (kept.insert({row.seconds, row.reception.callsign, row.reception.locator})
                        .second)
                    all.push_back(row);
            }
            ASSERT_TRUE(history.commit());
            left -= batch;
        }
    }

    // Open sides, whole hours, whole days and odd seconds.
    TimeRange random_range(std::mt19937& random) {
        const std::int64_t start = seconds_count(at(14, 0));
        // Reaches an hour past both ends of the data, so some bounds lie before the first
        // reception or after the last.
        std::uniform_int_distribution<std::int64_t> second(-kSecondsPerHour,
                                                           3 * kSecondsPerDay + kSecondsPerHour);
        std::uniform_int_distribution<int> kind(0, 4);
        auto bound = [&]() -> std::optional<LocalDateTime> {
            std::int64_t at_second = start + second(random);
            // One bound in five is open, one falls on a whole hour, one on a whole day, and two (3
            // and 4) stay at the second drawn. Rounding 13:27:41 to the hour takes off 1661
            // seconds and gives 13:00:00.
            switch (kind(random)) {
                case 0:
                    return std::nullopt;
                case 1:
                    at_second -= at_second % kSecondsPerHour;
                    break;
                case 2:
                    at_second -= at_second % kSecondsPerDay;
                    break;
                default:
                    break;
            }
            return from_seconds_count(at_second);
        };
        // The bounds are drawn independently, so since may come after until; expected_in then
        // finds nothing, and the queries must do the same.
        return {bound(), bound()};
    }

    void expect_agreement(const TimeRange& range) {
        // An open side becomes the smallest or largest 64-bit number, which leaves no reception of
        // these three days out.
        const Expected want =
            expected_in(all, range.since ? seconds_count(*range.since) : INT64_MIN,
                        range.until ? seconds_count(*range.until) : INT64_MAX);
        const Expected got = answered(history, range);
        const std::string where = (range.since ? iso_time_text(*range.since) : "open") + " to " +
                                  (range.until ? iso_time_text(*range.until) : "open");
        EXPECT_EQ(got.sectors, want.sectors) << where;
        EXPECT_EQ(got.hours, want.hours) << where;
        EXPECT_EQ(got.stations, want.stations) << where;
        EXPECT_EQ(got.days, want.days) << where;
    }

    History history{path(), problems.observer()};
    std::vector<Stored> all;
    // Second, callsign and locator of each row in the list, which is what makes two receptions the
    // same one.
    std::set<std::tuple<std::int64_t, std::string, std::string>> kept;
};

TEST_F(Agreement, RangeQueriesAnswerWhatEveryReceptionSays) {
    // A fixed seed gives the same engine output in each run, so a disagreement can be met again.
    std::mt19937 random(20261215);
    record_random(random);
    expect_agreement({});
    for (int i = 0; i < 60; ++i)
        expect_agreement(random_range(random));
}

TEST_F(Agreement, AfterAPruneTheSummariesStillAnswerWhatIsLeft) {
    std::mt19937 random(4711);
    record_random(random);
    // The cut falls inside an hour and a day, so the summaries of 13:00 and of 15 December lose
    // only a part of their receptions and cannot just be dropped or kept whole.
    const LocalDateTime cut = at(15, 13, 27, 41);
    const std::int64_t cut_seconds = seconds_count(cut);
    const auto removed = history.prune_before(cut);
    ASSERT_TRUE(removed.ok()) << *removed.failure;
    // Moves the rows to be removed to the front and returns the first one that stays. The stable
    // form keeps the stored order on both sides; a row at exactly the cut stays.
    const auto kept_from = std::stable_partition(
        all.begin(), all.end(), [&](const Stored& row) { return row.seconds < cut_seconds; });
    EXPECT_EQ(removed.rows, kept_from - all.begin());
    all.erase(all.begin(), kept_from);
    expect_agreement({});
    for (int i = 0; i < 30; ++i)
        expect_agreement(random_range(random));
}

}  // namespace
}  // namespace quorvane::history::test

// The reception history's queries on a damaged file: a small valid history (of the current
// layout, or of the first, second or third, which opening it migrates), its cells changed by
// the fuzz input (the stations' last spots among them), then every query the commands and the
// window make, over the whole history and over a fuzz-chosen range, and the coverage map and
// openings chart drawn from the answers; first as the history commands read it, then as the
// window does while it records.
//
// Input: one byte choosing the layout, then two bytes placing the range; then records of 12
// bytes, each one UPDATE of one cell: table, column, row, kind of value, 8 bytes of value.
//
// Checked: nothing aborts or throws; reading leaves the file as it was; every reception an
// answer names has a distance of 0..32767 km and a bearing of 0..359; hours and days come in
// order; the export wrote a line for each reception it counted; recent spots lie in the range
// asked, earliest first, no more than asked.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "draw/history_map.h"
#include "draw/map_scene.h"
#include "draw/openings_chart.h"
#include "fuzz_support.h"
#include "history/history.h"
#include "history/local_time.h"
#include "history/old_layouts.h"
#include "history/sqlite_db.h"
#include "history/time_split.h"

namespace quorvane::fuzz {
namespace {

using history::Database;
using history::Reception;
using history::Statement;

constexpr std::size_t kRecordBytes = 12;
// The current layout and the three before it.
constexpr int kLayouts = 4;
constexpr int kChartSizePx = 400;

LocalDateTime at(int day, int hour, int minute, int second = 0) {
    return LocalDateTime{2026, 12, day, hour, minute, second, 0};
}

Reception heard(const char* callsign, const char* locator, int km, int bearing, LocalDateTime time,
                bool spotted) {
    return {time, callsign, locator, km, bearing, spotted};
}

// Two days of receptions: several hours, sectors and stations, some spotted, some near.
const std::vector<Reception> kReceptions{
    heard("A1", "JN03AA", 900, 95, at(15, 10, 20), true),
    heard("A1", "JN03AB", 910, 96, at(15, 10, 20), false),
    heard("C3", "IN80DK", 800, 5, at(15, 11, 0), true),
    heard("N4", "JN59AB", 120, 45, at(15, 11, 30), false),
    heard("=X", "JN12KQ", 450, 359, at(15, 23, 59, 59), true),
    heard("B2", "IO91AA", 300, 200, at(16, 9, 0), true),
    heard("A1", "JN03AA", 350, 95, at(16, 9, 10), false),
    heard("C3", "IN80DK", 1200, 0, at(16, 12, 45), false),
};

// A table as the UPDATEs see it: its columns, and what names one of its rows.
struct Table {
    std::string name;
    std::vector<std::string> columns;
    std::string key;  // "rowid", or the primary key's columns
};

// A layout's file as bytes, and its tables.
struct Template {
    std::string bytes;
    std::vector<Table> tables;
};

std::vector<Table> tables_of(Database& db) {
    std::vector<Table> tables;
    Statement names(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
    while (names.step()) {
        Table table{std::string(names.bytes(0)), {}, {}};
        Statement columns(db, "SELECT name, pk FROM pragma_table_info(?1) ORDER BY cid");
        columns.bind_bytes(1, table.name);
        std::vector<std::string> key;
        while (columns.step()) {
            table.columns.emplace_back(columns.bytes(0));
            if (columns.integer(1) > 0)
                key.push_back(table.columns.back());
        }
        table.key = key.empty() ? "rowid" : "";
        for (const std::string& column : key)
            table.key += (table.key.empty() ? "" : ", ") + column;
        tables.push_back(std::move(table));
    }
    return tables;
}

std::string path_in_scratch() {
    return scratch_folder() + "/history.sqlite";
}

void clear_scratch(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((path + suffix).c_str());
}

Template make_template(int layout) {
    const std::string path = path_in_scratch();
    clear_scratch(path);
    if (layout == 0) {
        history::History made(path, nullptr);
        for (const Reception& reception : kReceptions)
            require(!made.add(reception).has_value(), "a template reception was refused");
        require(made.commit(), "the template history was not written");
    } else {
        Database made(path, true);
        made.execute(layout == 1   ? std::string(history::test::kVersion1File)
                     : layout == 2 ? history::test::kVersion2File
                                   : history::test::kVersion3File);
    }
    Template result;
    {
        Database db(path, false);
        result.tables = tables_of(db);
    }
    result.bytes = read_whole_file(path);
    require(!result.bytes.empty(), "the template file is empty");
    return result;
}

const Template& template_of(int layout) {
    static const std::array<Template, kLayouts> templates{make_template(0), make_template(1),
                                                          make_template(2), make_template(3)};
    return templates[static_cast<std::size_t>(layout)];
}

// Values that sit on the edges of what a history holds, and far beyond them.
constexpr std::int64_t kEdgeValues[] = {
    // sectors and bearings, distances and counts
    0, -1, 1, -5, 9, 35, 36, 359, 360, 400, 720, 32767, 32768, INT32_MAX, 1LL << 31, 1LL << 30,
    (1LL << 30) + 1, 4'000'000'000'000,
    // a second of the data, its id, its hour and its day
    1797330000, 1797330000LL << 20, 499258, 20802,
    // the span a history holds, and the ends of 64 bits
    history::kEarliestSecond - 1, history::kEarliestSecond, history::kLatestSecond - 1,
    history::kLatestSecond, INT64_MIN, INT64_MAX};

// One UPDATE of one cell, as a record describes it; a refused one (a constraint) changes nothing.
void apply_record(Database& db, const std::vector<Table>& tables, const std::uint8_t* record) {
    const Table& table = tables[record[0] % tables.size()];
    const std::string& column = table.columns[record[1] % table.columns.size()];
    const int row = record[2] % 16;
    std::int64_t number = 0;
    std::memcpy(&number, record + 4, sizeof number);
    std::string set = "\"" + column + "\" = ?1";
    if (record[3] % 8 == 7)
        set = "\"" + column + "\" = \"" + column + "\" + ?1";
    Statement update(db, "UPDATE \"" + table.name + "\" SET " + set + " WHERE (" + table.key +
                             ") = (SELECT " + table.key + " FROM \"" + table.name +
                             "\" LIMIT 1 OFFSET ?2)");
    const std::string_view bytes(reinterpret_cast<const char*>(record + 4), 8);
    switch (record[3] % 8) {
        case 0:
            update.bind(1, static_cast<std::int8_t>(record[4]));
            break;
        case 1:
            update.bind(1, number);
            break;
        case 2:
            update.bind(1,
                        kEdgeValues[static_cast<std::uint64_t>(number) % std::size(kEdgeValues)]);
            break;
        case 3:
            update.bind_null(1);
            break;
        case 4:
            update.bind_bytes(1, bytes.substr(0, record[5] % 9));
            break;
        case 5: {
            // A number stored as text: how an edited file may hold it.
            const std::string text = std::to_string(static_cast<std::int16_t>(number));
            update.bind_bytes(1, text);
            break;
        }
        case 6:
            update.bind_bytes(1, bytes);
            break;
        default:
            update.bind(1, static_cast<std::int8_t>(record[4]));
            break;
    }
    update.bind(2, row);
    try {
        update.run();
    } catch (const history::SqlFailure&) {
        // a NOT NULL, UNIQUE or key constraint: the cell stays as it was
    }
}

void check_reception(const Reception& reception) {
    require(reception.km >= 0 && reception.km <= 32767, "an answer with a distance out of range");
    require(reception.bearing >= 0 && reception.bearing <= 359,
            "an answer with a bearing out of range");
}

// The spots a start reads back: within the range, earliest first, and no more than asked.
void check_recent_spots(const history::History& store, const history::TimeRange& range,
                        std::size_t most) {
    const auto spots = store.recent_spots(range, most).value_or({});
    const history::Window window = history::window_of(range);
    require(spots.size() <= most, "more recent spots than asked");
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const std::int64_t second = history::seconds_count(spots[i].last_spot);
        require(second >= window.from && second < window.to, "a recent spot out of the range");
        require(i == 0 || spots[i - 1].last_spot <= spots[i].last_spot,
                "recent spots out of order");
    }
}

// Every query, as `quorvane-cli history` and the window make them, and what is drawn from them.
void run_queries(const history::History& store, const history::TimeRange& range) {
    const auto coverage = store.coverage(range).value_or({});
    for (const auto& sector : coverage) {
        if (sector)
            check_reception(*sector);
    }
    draw::HistoryMap::read(store, range, "fuzz", "Coverage")
        .scene(dx::HeardStations{}, kChartSizePx, 0, "JN58TD");

    const auto openings = store.openings(range).value_or({});
    for (std::size_t i = 0; i < openings.size(); ++i) {
        check_reception(openings[i].farthest);
        require(i == 0 || openings[i - 1].hour < openings[i].hour, "hours out of order");
    }
    draw::build_openings_chart(openings, kChartSizePx, range);

    const auto days = store.best_per_day(range).value_or({});
    for (std::size_t i = 0; i < days.size(); ++i) {
        check_reception(days[i].farthest);
        require(i == 0 || days[i - 1].day < days[i].day, "days out of order");
    }
    for (const auto& station : store.best_per_station(range).value_or({}))
        check_reception(station.farthest);

    std::string csv;
    const auto exported =
        store.export_csv([&csv](std::string_view piece) { csv.append(piece); }, range);
    // Each line ends in CR LF; a damaged callsign may hold more of them.
    if (exported.ok()) {
        require(std::count(csv.begin(), csv.end(), '\n') >= exported.value() + 1,
                "the export counted more receptions than it wrote");
    }
    check_recent_spots(store, range, 3);
    check_recent_spots(store, {at(15, 0, 0), std::nullopt}, 100);
}

// The input's range: from 0 to 63 hours after the first day began, for 0 to 63 hours and a
// fuzz-chosen number of minutes; both sides partial hours in most inputs.
history::TimeRange range_of(std::uint8_t since_byte, std::uint8_t length_byte) {
    const std::int64_t first_day = history::seconds_count(at(15, 0, 0));
    const std::int64_t since = first_day + (since_byte % 64) * 3600 + (since_byte / 64) * 900;
    const std::int64_t until = since + (length_byte % 64) * 3600 + (length_byte / 64) * 1200;
    return {history::from_seconds_count(since), history::from_seconds_count(until)};
}

}  // namespace
}  // namespace quorvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvane;
    using namespace quorvane::fuzz;
    if (size < 3)
        return 0;
    const int layout = data[0] % kLayouts;
    const Template& original = template_of(layout);
    const std::string path = path_in_scratch();
    clear_scratch(path);
    write_whole_file(path, original.bytes);
    {
        history::Database db(path, false);
        for (std::size_t at_byte = 3; at_byte + kRecordBytes <= size; at_byte += kRecordBytes)
            apply_record(db, original.tables, data + at_byte);
    }
    const history::TimeRange range = range_of(data[1], data[2]);
    // As the history commands read it: the file stays as it was.
    const std::string damaged = read_whole_file(path);
    {
        const history::History reader = history::History::for_reading(path);
        run_queries(reader, {});
        run_queries(reader, range);
    }
    require(read_whole_file(path) == damaged, "reading changed the file");
    // As the window reads it while recording, after bringing an older layout up to date.
    history::History store(path, nullptr);
    run_queries(store, {});
    run_queries(store, range);
    return 0;
}

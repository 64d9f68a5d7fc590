#include "history/csv_export.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "history/local_time.h"
#include "history/reception.h"
#include "history/reception_id.h"
#include "history/usable_rows.h"

namespace quorvane::history {
namespace {

constexpr std::string_view kFormulaStarts = "=+-@\t\r";

// Text is handed on in pieces of about this size.
constexpr std::size_t kPieceBytes = 64 * 1024;

// A dictionary table (callsigns, locators) read whole: the export names every reception's
// callsign and locator. Its numbers run 1, 2, 3... and are looked up by place; a file whose
// numbers do not (damaged, or edited by hand) is searched instead, never trusted for a size.
class Dictionary {
  public:
    Dictionary(Database& db, std::string_view select) {
        Statement rows(db, select);
        while (rows.step())
            entries_.emplace_back(rows.integer(0), std::string(rows.bytes(1)));
    }

    // The text numbered `id`; none when the dictionary has no such number.
    const std::string* find(std::int64_t id) const {
        if (id >= 1 && static_cast<std::uint64_t>(id) <= entries_.size() &&
            entries_[static_cast<std::size_t>(id - 1)].first == id)
            return &entries_[static_cast<std::size_t>(id - 1)].second;
        const auto it =
            std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const auto& entry, std::int64_t x) { return entry.first < x; });
        return it != entries_.end() && it->first == id ? &it->second : nullptr;
    }

  private:
    std::vector<std::pair<std::int64_t, std::string>> entries_;  // by number
};

std::string export_rows_sql() {
    return "SELECT time, callsign_id, locator_id, km, bearing, spotted FROM receptions "
           "WHERE id >= ?1 AND id < ?2 AND " +
           sql_usable_reception("") + " ORDER BY id";
}

}  // namespace

void append_csv_field(std::string& line, std::string_view field) {
    const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted)
        line.push_back('"');
    // A spreadsheet calculates a cell that begins so; the apostrophe makes it text there.
    if (!field.empty() && kFormulaStarts.find(field.front()) != std::string_view::npos)
        line.push_back('\'');
    for (const char c : field) {
        if (c == '"')
            line.push_back('"');
        line.push_back(c);
    }
    if (quoted)
        line.push_back('"');
}

std::int64_t export_csv(Database& db, const Window& window, const CsvSink& sink) {
    const Dictionary callsigns(db, "SELECT id, callsign FROM callsigns ORDER BY id");
    const Dictionary locators(db, "SELECT id, locator FROM locators ORDER BY id");
    Statement rows(db, export_rows_sql());
    rows.bind(1, first_row_from(db, window.from)).bind(2, first_row_from(db, window.to));

    std::string piece(kCsvHeader);
    std::int64_t count = 0;
    while (rows.step()) {
        // A reception whose callsign or locator is missing is left out, as the queries do.
        const std::string* callsign = callsigns.find(rows.integer(1));
        const std::string* locator = locators.find(rows.integer(2));
        if (callsign == nullptr || locator == nullptr)
            continue;
        const std::int64_t km = rows.integer(3);
        piece += iso_time_text(from_seconds_count(rows.integer(0)));
        piece += ',';
        append_csv_field(piece, *callsign);
        piece += ',';
        append_csv_field(piece, *locator);
        piece += ',' + std::to_string(km) + ',' + std::to_string(rows.integer(4));
        piece += km > kDxAboveKm ? ",1," : ",0,";
        piece += rows.integer(5) != 0 ? "1\r\n" : "0\r\n";
        ++count;
        if (piece.size() >= kPieceBytes) {
            sink(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        sink(piece);
    return count;
}

}  // namespace quorvane::history

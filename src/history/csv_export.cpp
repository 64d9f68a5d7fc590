#include "history/csv_export.h"

#include <vector>

#include "history/local_time.h"
#include "history/reception.h"
#include "history/reception_id.h"

namespace quorvane::history {
namespace {

// Text is handed on in pieces of about this size.
constexpr std::size_t kPieceBytes = 64 * 1024;

// A dictionary table read whole: the export names every reception's callsign and locator.
std::vector<std::string> load_dictionary(Database& db, std::string_view select) {
    std::vector<std::string> texts;
    Statement rows(db, select);
    while (rows.step()) {
        const auto id = static_cast<std::size_t>(rows.integer(0));
        if (id >= texts.size())
            texts.resize(id + 1);
        texts[id] = rows.bytes(1);
    }
    return texts;
}

const std::string& text_of(const std::vector<std::string>& texts, std::int64_t id) {
    static const std::string kMissing;
    const auto index = static_cast<std::size_t>(id);
    return index < texts.size() ? texts[index] : kMissing;
}

}  // namespace

void append_csv_field(std::string& line, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        line.append(field);
        return;
    }
    line.push_back('"');
    for (const char c : field) {
        if (c == '"')
            line.push_back('"');
        line.push_back(c);
    }
    line.push_back('"');
}

std::int64_t export_csv(Database& db, const Window& window, const CsvSink& sink) {
    const std::vector<std::string> callsigns =
        load_dictionary(db, "SELECT id, callsign FROM callsigns");
    const std::vector<std::string> locators =
        load_dictionary(db, "SELECT id, locator FROM locators");
    Statement rows(db,
                   "SELECT time, callsign_id, locator_id, km, bearing, spotted FROM receptions "
                   "WHERE id >= ?1 AND id < ?2 ORDER BY id");
    rows.bind(1, first_row_from(db, window.from)).bind(2, first_row_from(db, window.to));

    std::string piece(kCsvHeader);
    std::int64_t count = 0;
    while (rows.step()) {
        const std::int64_t km = rows.integer(3);
        piece += iso_time_text(from_seconds_count(rows.integer(0)));
        piece += ',';
        append_csv_field(piece, text_of(callsigns, rows.integer(1)));
        piece += ',';
        append_csv_field(piece, text_of(locators, rows.integer(2)));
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

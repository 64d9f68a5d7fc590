/*
 * Hands out row numbers that keep the table in time order, and recognises receptions already held.
 * place() finds or opens the state of a second, checks the key, takes the next free number and
 * lets placed() correct the neighbouring seconds. All state but the statements belongs to one
 * transaction, so forget() must come before the first place() of each. Numbers handed out count as
 * used at once, even while their rows still wait to be inserted.
 */
#include "history/reception_places.h"

#include <sqlite3.h>

#include <iterator>
#include <limits>
#include <string>

#include "history/reception_id.h"

namespace quorvane::history {
namespace {

constexpr std::string_view kNewestRow = "SELECT id, time FROM receptions ORDER BY id DESC LIMIT 1";
// Rows of a later second than ?2 all lie at or after its next second's first number ?1.
constexpr std::string_view kFirstLater =
    "SELECT id FROM receptions WHERE id >= ?1 AND time > ?2 ORDER BY id LIMIT 1";
constexpr std::string_view kLastBefore =
    "SELECT id FROM receptions WHERE id < ?1 ORDER BY id DESC LIMIT 1";
// The time is compared too, because the range may also hold rows of an earlier second that ran
// over into it.
constexpr std::string_view kKeysOfSecond =
    "SELECT callsign_id, locator_id FROM receptions WHERE id >= ?1 AND id < ?2 AND time = ?3";

std::optional<std::int64_t> first_id(Statement& statement) {
    std::optional<std::int64_t> id;
    if (statement.step())
        id = statement.integer(0);
    statement.reset();
    return id;
}

}  // namespace

ReceptionPlaces::ReceptionPlaces(Database& db)
    : newest_row_(db, kNewestRow),
      first_later_(db, kFirstLater),
      last_before_(db, kLastBefore),
      keys_of_second_(db, kKeysOfSecond) {}

std::optional<ReceptionPlaces::Place> ReceptionPlaces::place(std::int64_t second, const Key& key,
                                                             bool unique) {
    const Seconds::iterator at = second_at(second);
    Second& state = at->second;
    // The file's keys are read only when a unique reception first needs them.
    if (unique && !state.file_keys_loaded)
        load_file_keys(second, state);
    // The key is noted for every reception, so one that need not be unique still makes a later
    // unique one with the same key a repeat.
    if (!state.held.insert(key).second && unique)
        return std::nullopt;
    if (state.limit && state.next >= *state.limit) {
        throw SqlFailure(SQLITE_ERROR, 0,
                         "more than " + std::to_string(kIdsPerSecond) +
                             " receptions in one second, before receptions already kept");
    }
    // Compared before placed() moves the newest row. In an empty table there is no newest row, so
    // the first reception names its number itself.
    const Place place{state.next, newest_id_ && state.next == *newest_id_ + 1};
    placed(at, place.id);
    return place;
}

void ReceptionPlaces::forget() {
    seconds_.clear();
    // Clearing the map invalidates the remembered iterator. newest_second_ may keep its old value,
    // as it is read only while newest_id_ is set.
    last_used_ = seconds_.end();
    newest_known_ = false;
    newest_id_.reset();
    newest_in_file_second_.reset();
}

ReceptionPlaces::Seconds::iterator ReceptionPlaces::second_at(std::int64_t second) {
    if (last_used_ != seconds_.end() && last_used_->first == second)
        return last_used_;
    Seconds::iterator found = seconds_.lower_bound(second);
    if (found == seconds_.end() || found->first != second) {
        if (!newest_known_)
            load_newest();
        // `found` is the next later second or the end, which serves both as the neighbour opened()
        // starts from and as the place to insert.
        found = seconds_.emplace_hint(found, second, opened(second, found));
    }
    last_used_ = found;
    return found;
}

// A second first met in this transaction: where its rows go on, and what bounds them.
ReceptionPlaces::Second ReceptionPlaces::opened(std::int64_t second, Seconds::iterator after) {
    Second state;
    const std::int64_t first = first_id_at(second);
    // When the file ends before this second, it has no keys to load.
    state.file_keys_loaded = !newest_in_file_second_ || *newest_in_file_second_ < second;
    // If the newest row is this second's first number plus 4, the next is that number plus 5; if
    // it lies below the first number, the second starts at its first.
    if (!newest_id_ || newest_second_ <= second) {
        // Nothing of a later second is kept: it goes on after the newest row.
        state.next = newest_id_ ? std::max(first, *newest_id_ + 1) : first;
        return state;
    }
    // Between receptions already kept: after the last row up to this second, before the first
    // of a later one, placed in this transaction or in the file.
    for (Seconds::iterator later = after; later != seconds_.end(); ++later) {
        // Seconds that were only looked at have placed no row and set no bound.
        if (later->second.first) {
            state.limit = later->second.first;
            break;
        }
    }
    if (newest_in_file_second_ && *newest_in_file_second_ > second) {
        first_later_.bind(1, first_id_at(second + 1)).bind(2, second);
        const std::optional<std::int64_t> in_file = first_id(first_later_);
        if (in_file && (!state.limit || *in_file < *state.limit))
            state.limit = in_file;
    }
    // Starting one below the first number makes the second begin there when no row reaches
    // further.
    std::int64_t last = first - 1;
    last_before_.bind(1, state.limit.value_or(std::numeric_limits<std::int64_t>::max()));
    if (const std::optional<std::int64_t> in_file = first_id(last_before_))
        last = std::max(last, *in_file);
    // Rows placed in this transaction may not be in the file yet, so the earlier second's state is
    // asked as well. If it ran on to this second's first number plus 2, this one starts at plus 3.
    if (after != seconds_.begin())
        last = std::max(last, std::prev(after)->second.next - 1);
    state.next = last + 1;
    return state;
}

void ReceptionPlaces::load_newest() {
    // Set even when the table is empty, so that the query is not repeated for each new second.
    newest_known_ = true;
    if (newest_row_.step()) {
        newest_id_ = newest_row_.integer(0);
        newest_second_ = newest_row_.integer(1);
        newest_in_file_second_ = newest_second_;
    }
    newest_row_.reset();
}

void ReceptionPlaces::load_file_keys(std::int64_t second, Second& state) {
    keys_of_second_.bind(1, first_id_at(second));
    keys_of_second_.bind(2, state.limit.value_or(std::numeric_limits<std::int64_t>::max()));
    keys_of_second_.bind(3, second);
    while (keys_of_second_.step())
        state.held.insert({keys_of_second_.integer(0), keys_of_second_.integer(1)});
    keys_of_second_.reset();
    state.file_keys_loaded = true;
}

// Earlier seconds now end before `id`; later ones go on after it.
void ReceptionPlaces::placed(Seconds::iterator at, std::int64_t id) {
    Second& state = at->second;
    if (!state.first)
        state.first = id;
    state.next = id + 1;
    if (!newest_id_ || id > *newest_id_) {
        newest_id_ = id;
        newest_second_ = at->first;
    }
    // An earlier second's limit is at most that of a later one, so the walk can stop at the first
    // that is low enough already.
    for (Seconds::iterator earlier = at; earlier != seconds_.begin();) {
        --earlier;
        if (earlier->second.limit && *earlier->second.limit <= id)
            break;
        earlier->second.limit = id;
    }
    // Likewise the next free numbers do not fall from one second to a later one, so the first that
    // is beyond `id` ends the walk.
    for (Seconds::iterator later = std::next(at); later != seconds_.end(); ++later) {
        if (later->second.next > id)
            break;
        later->second.next = id + 1;
    }
}

}  // namespace quorvane::history

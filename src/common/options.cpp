#include "common/options.h"

#include <algorithm>
#include <cstdlib>

#include "common/text.h"

namespace quorvane {
namespace {

std::string with_points_for_commas(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

template <typename Member>
const OptionKey& row_of(Member member, Member OptionField::*kind) {
    for (const OptionKey& row : kOptionKeys) {
        if (row.field.*kind == member)
            return row;
    }
    // Every field of Options that is saved has its row.
    std::abort();
}

}  // namespace

const OptionKey* option_key_named(std::string_view key) {
    for (const OptionKey& row : kOptionKeys) {
        if (equals_ignore_case(row.key, key))
            return &row;
    }
    return nullptr;
}

const OptionKey& option_key_of(std::string Options::*field) {
    return row_of(field, &OptionField::text);
}

const OptionKey& option_key_of(bool Options::*field) {
    return row_of(field, &OptionField::flag);
}

std::size_t index_of(const OptionKey& row) {
    return static_cast<std::size_t>(&row - kOptionKeys.data());
}

std::string_view missing_value_of(std::string_view key) {
    const OptionKey* row = option_key_named(key);
    return row ? row->missing_value : "?";
}

void set_option_from_text(Options& options, const OptionKey& row, std::string_view value) {
    if (row.field.text)
        options.*(row.field.text) = std::string(value);
    else
        options.*(row.field.flag) = flag_is_on(value);
}

void set_option_from_text(Options& options, std::string_view key, std::string_view value) {
    if (const OptionKey* row = option_key_named(key))
        set_option_from_text(options, *row, value);
}

std::string option_text(const Options& options, const OptionKey& row) {
    if (row.field.text)
        return options.*(row.field.text);
    return options.*(row.field.flag) ? "1" : "0";
}

void clean_option(Options& options, const OptionKey& row) {
    if (!row.field.text)
        return;
    std::string& value = options.*(row.field.text);
    switch (row.cleaning) {
        case OptionCleaning::kAsTyped:
            break;
        case OptionCleaning::kUpperCase:
            value = to_upper_ascii(value);
            break;
        case OptionCleaning::kPointsForCommas:
            value = with_points_for_commas(std::move(value));
            break;
    }
}

void copy_option(const Options& from, Options& to, const OptionKey& row) {
    if (row.field.text)
        to.*(row.field.text) = from.*(row.field.text);
    else
        to.*(row.field.flag) = from.*(row.field.flag);
}

}  // namespace quorvane

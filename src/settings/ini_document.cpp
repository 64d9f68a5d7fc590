/*
 * Splits the bytes into lines, files each under its section, and indexes the keys once all lines
 * are in. lines_ owns the lines and never drops one; sections_ points at them in file order, for
 * serialize, and index_ has one entry per section name, for look-ups. A new key must therefore go
 * into both. Sections and index entries refer to each other by position, which holds because both
 * vectors grow only at the end.
 */
#include "settings/ini_document.h"

#include <functional>

#include "common/text.h"

namespace quorvane::settings {
namespace {

constexpr std::size_t kValueRoom = 1023;  // the reader's 1024-character room, less its NUL
constexpr std::string_view kLineEnd = "\r\n";

// The name of a section header line ("[name]"), or nothing when the line is no header.
std::optional<std::string_view> header_name(std::string_view line) {
    const std::string_view trimmed = trim_blanks(line);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    std::string_view name = trimmed.substr(1);
    // An unclosed "[Link" names Link as well; text after the first "]" is no part of the name but
    // stays in the stored header.
    const std::size_t close = name.find(']');
    if (close != std::string_view::npos)
        name = name.substr(0, close);
    return trim_blanks(name);
}

}  // namespace

std::string_view profile_value(std::string_view raw_value) {
    std::string_view value = raw_value.substr(0, raw_value.find('\0'));
    value = trim_blanks(value);
    // The cut can leave a blank at the end, hence the second trim: of 1022 letters, a space and
    // more text, the first 1023 characters end in that space, and 1022 come back.
    return trim_blanks(value.substr(0, kValueRoom));
}

IniDocument::Line* IniDocument::store(Line line) {
    return &lines_.emplace_back(std::move(line));
}

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument doc;
    doc.sections_.push_back(Section{});  // the lines before the first header
    while (!bytes.empty()) {
        // A last line without LF takes all that is left; after a final LF nothing is left, so no
        // extra empty line arises.
        const std::size_t lf = bytes.find('\n');
        std::string_view line = bytes.substr(0, lf);
        bytes = lf == std::string_view::npos ? std::string_view() : bytes.substr(lf + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (const auto name = header_name(line)) {
            doc.open_section(line, *name);
        } else {
            doc.add_line(line);
        }
    }
    doc.index_keys();
    return doc;
}

void IniDocument::open_section(std::string_view header, std::string_view name) {
    const std::string upper = to_upper_ascii(name);
    std::size_t index = 0;
    while (index < index_.size() && index_[index].upper_name != upper)
        ++index;
    // first_section is taken before the section itself is pushed, so it is that section's
    // position. With [A], [B], [a], the third section shares index 0, whose first_section stays 1,
    // after the headless section.
    if (index == index_.size())
        index_.push_back(SectionIndex{upper, sections_.size(), {}});
    sections_.push_back(Section{std::string(header), {}, 0, index});
}

void IniDocument::add_line(std::string_view text) {
    Section& section = sections_.back();
    const std::size_t equals = text.find('=');
    const std::string_view key =
        equals == std::string_view::npos ? std::string_view() : trim_blanks(text.substr(0, equals));
    // Lines before any header, lines without "=" and lines such as "=5" are kept whole and never
    // indexed.
    if (!section.header || key.empty()) {
        section.lines.push_back(store(Line{std::string(text), {}, false}));
        return;
    }
    // Blanks stay in both halves: "Port = 80" is held as "Port " and " 80", so serialize gives
    // back the same text.
    section.lines.push_back(store(
        Line{std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)), true}));
    section.end_of_keys = section.lines.size();
}

// Once the whole file is read, so that each index is made at its final size at once.
void IniDocument::index_keys() {
    // Counts every line of the sections that share a name, key or not: an upper bound for the
    // keys.
    std::vector<std::size_t> key_lines(index_.size(), 0);
    for (const Section& section : sections_) {
        if (section.header)
            key_lines[section.index] += section.lines.size();
    }
    for (std::size_t i = 0; i < index_.size(); ++i)
        index_[i].keys.reserve(key_lines[i]);
    for (const Section& section : sections_) {
        if (!section.header)
            continue;
        for (Line* line : section.lines) {
            // A repeated key is kept but not found: the first counts.
            if (line->is_key)
                index_[section.index].keys.insert(line);
        }
    }
}

std::string IniDocument::serialize() const {
    std::size_t size = 0;
    for (const Section& section : sections_) {
        if (section.header)
            size += section.header->size() + kLineEnd.size();
        for (const Line* line : section.lines) {
            size += line->head.size() + 1 + line->value.size() + kLineEnd.size();
        }
    }
    std::string out;
    out.reserve(size);
    for (const Section& section : sections_) {
        if (section.header)
            out.append(*section.header).append(kLineEnd);
        for (const Line* line : section.lines) {
            out.append(line->head);
            if (line->is_key)
                out.append(1, '=').append(line->value);
            out.append(kLineEnd);
        }
    }
    return out;
}

const IniDocument::SectionIndex* IniDocument::find_index(std::string_view section) const {
    for (const SectionIndex& index : index_) {
        if (equals_ignore_case(index.upper_name, section))
            return &index;
    }
    return nullptr;
}

std::optional<std::string_view> IniDocument::raw_value(std::string_view section,
                                                       std::string_view key) const {
    const SectionIndex* index = find_index(section);
    if (index == nullptr)
        return std::nullopt;
    const auto found = index->keys.find(key);
    if (found == index->keys.end())
        return std::nullopt;
    // A view into the stored line, good only until set changes this key's value.
    return (*found)->value;
}

IniDocument::SectionIndex& IniDocument::index_for_writing(std::string_view section) {
    for (SectionIndex& index : index_) {
        if (equals_ignore_case(index.upper_name, section))
            return index;
    }
    if (sections_.empty())
        sections_.push_back(Section{});
    std::string header(1, '[');
    header.append(section).push_back(']');
    // Order matters: index_.size() is read before its push and sections_.size() - 1 after the
    // other, so each entry points at its partner.
    sections_.push_back(Section{std::move(header), {}, 0, index_.size()});
    index_.push_back(SectionIndex{to_upper_ascii(section), sections_.size() - 1, {}});
    return index_.back();
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    SectionIndex& index = index_for_writing(section);
    if (const auto found = index.keys.find(key); found != index.keys.end()) {
        Line* line = *found;
        // Compared byte for byte, blanks included: " 80" and "80" differ here, though
        // profile_value reads both alike.
        if (line->value == value)
            return false;
        line->value = value;
        return true;
    }
    Line* line = store(Line{std::string(key), std::string(value), true});
    index.keys.insert(line);
    // Only lines after the last key move, and they are pointers: cheap even in a big file.
    Section& target = sections_[index.first_section];
    // In a section of x=1, a blank line and a note without "=", end_of_keys is 1: a new y lands
    // right below x, and end_of_keys becomes 2.
    target.lines.insert(target.lines.begin() + static_cast<std::ptrdiff_t>(target.end_of_keys),
                        line);
    ++target.end_of_keys;
    return true;
}

}  // namespace quorvane::settings

#include "settings/ini_document.h"

#include <functional>

#include "common/text.h"

namespace quorvane::settings {
namespace {

constexpr std::size_t kValueRoom = 1023;  // the reader's 1024-character room, less its NUL
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kFirstSlots = 16;  // a power of two, like every size after it

// The name of a section header line ("[name]"), or nothing when the line is no header.
std::optional<std::string_view> header_name(std::string_view line) {
    const std::string_view trimmed = trim_blanks(line);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    std::string_view name = trimmed.substr(1);
    const std::size_t close = name.find(']');
    if (close != std::string_view::npos)
        name = name.substr(0, close);
    return trim_blanks(name);
}

std::size_t hash_of(std::string_view upper_key) {
    return std::hash<std::string_view>{}(upper_key);
}

}  // namespace

std::string_view profile_value(std::string_view raw_value) {
    std::string_view value = raw_value.substr(0, raw_value.find('\0'));
    value = trim_blanks(value);
    return trim_blanks(value.substr(0, kValueRoom));
}

IniDocument::Line* IniDocument::LineStore::add(Line line) {
    if (size_ == chunks_.size() * kChunk)
        chunks_.push_back(std::make_unique<Line[]>(kChunk));
    Line* slot = &chunks_.back()[size_ % kChunk];
    *slot = std::move(line);
    ++size_;
    return slot;
}

IniDocument::Line* IniDocument::KeyIndex::find(std::string_view upper_key, std::size_t hash) const {
    if (slots_.empty())
        return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.line == nullptr)
            return nullptr;
        if (slot.hash == hash && slot.line->upper_key == upper_key)
            return slot.line;
    }
}

void IniDocument::KeyIndex::insert(std::size_t hash, Line* line) {
    if ((used_ + 1) * 2 > slots_.size())
        grow();  // at most half full: short probes
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].line != nullptr)
        i = (i + 1) & mask;
    slots_[i] = Slot{hash, line};
    ++used_;
}

void IniDocument::KeyIndex::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, Slot{});
    used_ = 0;
    for (const Slot& slot : old) {
        if (slot.line != nullptr)
            insert(slot.hash, slot.line);
    }
}

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument doc;
    doc.sections_.push_back(Section{});  // the lines before the first header
    while (!bytes.empty()) {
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
    return doc;
}

void IniDocument::open_section(std::string_view header, std::string_view name) {
    sections_.push_back(Section{std::string(header), {}, 0});
    const std::string upper = to_upper_ascii(name);
    for (std::size_t i = 0; i < index_.size(); ++i) {
        if (index_[i].upper_name == upper) {
            current_index_ = i;
            return;
        }
    }
    index_.push_back(SectionIndex{upper, sections_.size() - 1, {}});
    current_index_ = index_.size() - 1;
}

void IniDocument::add_line(std::string_view text) {
    Section& section = sections_.back();
    const std::size_t equals = text.find('=');
    const std::string_view key =
        equals == std::string_view::npos ? std::string_view() : trim_blanks(text.substr(0, equals));
    if (!section.header || key.empty()) {
        section.lines.push_back(store_.add(Line{{}, {}, std::string(text), false}));
        return;
    }
    std::string upper_key = to_upper_ascii(key);
    const std::size_t hash = hash_of(upper_key);
    KeyIndex& keys = index_[current_index_].keys;
    const bool first = keys.find(upper_key, hash) == nullptr;
    Line* line = store_.add(Line{first ? std::move(upper_key) : std::string(),
                                 std::string(text.substr(equals + 1)),
                                 std::string(text.substr(0, equals)), true});
    if (first)
        keys.insert(hash, line);  // a repeated key is kept but not found: the first counts
    section.lines.push_back(line);
    section.end_of_keys = section.lines.size();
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
    const std::string upper_key = to_upper_ascii(key);
    const Line* line = index->keys.find(upper_key, hash_of(upper_key));
    if (line == nullptr)
        return std::nullopt;
    return line->value;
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
    sections_.push_back(Section{std::move(header), {}, 0});
    index_.push_back(SectionIndex{to_upper_ascii(section), sections_.size() - 1, {}});
    return index_.back();
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    SectionIndex& index = index_for_writing(section);
    std::string upper_key = to_upper_ascii(key);
    const std::size_t hash = hash_of(upper_key);
    if (Line* line = index.keys.find(upper_key, hash)) {
        if (line->value == value)
            return false;
        line->value = value;
        return true;
    }
    Line* line = store_.add(Line{std::move(upper_key), std::string(value), std::string(key), true});
    index.keys.insert(hash, line);
    // Only lines after the last key move, and they are pointers: cheap even in a big file.
    Section& target = sections_[index.first_section];
    target.lines.insert(target.lines.begin() + static_cast<std::ptrdiff_t>(target.end_of_keys),
                        line);
    ++target.end_of_keys;
    return true;
}

}  // namespace quorvane::settings

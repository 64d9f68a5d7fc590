#include "settings/ini_document.h"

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
    const std::size_t close = name.find(']');
    if (close != std::string_view::npos)
        name = name.substr(0, close);
    return trim_blanks(name);
}

}  // namespace

std::string_view profile_value(std::string_view raw_value) {
    std::string_view value = raw_value.substr(0, raw_value.find('\0'));
    value = trim_blanks(value);
    return trim_blanks(value.substr(0, kValueRoom));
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

IniDocument::Line* IniDocument::keep_unindexed(Line line) {
    unindexed_.push_back(std::move(line));
    return &unindexed_.back();
}

void IniDocument::add_line(std::string_view text) {
    Section& section = sections_.back();
    const std::size_t equals = text.find('=');
    const std::string_view key =
        equals == std::string_view::npos ? std::string_view() : trim_blanks(text.substr(0, equals));
    if (!section.header || key.empty()) {
        section.lines.push_back(keep_unindexed(Line{std::string(text), {}, false}));
        return;
    }
    Line line{std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)), true};
    auto& keys = index_[current_index_].keys;
    const auto [it, added] = keys.try_emplace(to_upper_ascii(key));
    if (added) {
        it->second = std::move(line);
        section.lines.push_back(&it->second);
    } else {
        section.lines.push_back(keep_unindexed(std::move(line)));  // the first one counts
    }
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
    const auto found = index->keys.find(to_upper_ascii(key));
    if (found == index->keys.end())
        return std::nullopt;
    return found->second.value;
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
    const auto [it, added] = index.keys.try_emplace(to_upper_ascii(key));
    Line& line = it->second;
    if (!added) {
        if (line.value == value)
            return false;
        line.value = value;
        return true;
    }
    line = Line{std::string(key), std::string(value), true};
    // Only lines after the last key move, and they are pointers: cheap even in a big file.
    Section& target = sections_[index.first_section];
    target.lines.insert(target.lines.begin() + static_cast<std::ptrdiff_t>(target.end_of_keys),
                        &line);
    ++target.end_of_keys;
    return true;
}

}  // namespace quorvane::settings

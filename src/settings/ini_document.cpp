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

void IniDocument::add_line(std::string_view text) {
    Section& section = sections_.back();
    Line line{std::string(text)};
    const std::size_t equals = text.find('=');
    const bool in_section = section.header.has_value();
    if (in_section && equals != std::string_view::npos) {
        const std::string_view key = trim_blanks(text.substr(0, equals));
        if (!key.empty()) {
            line.equals = equals;
            const LineRef ref{sections_.size() - 1, section.lines.size()};
            index_[current_index_].keys.emplace(to_upper_ascii(key), ref);
            section.end_of_keys = section.lines.size() + 1;
        }
    }
    section.lines.push_back(std::move(line));
}

std::string IniDocument::serialize() const {
    std::size_t size = 0;
    for (const Section& section : sections_) {
        if (section.header)
            size += section.header->size() + kLineEnd.size();
        for (const Line& line : section.lines)
            size += line.text.size() + kLineEnd.size();
    }
    std::string out;
    out.reserve(size);
    for (const Section& section : sections_) {
        if (section.header)
            out.append(*section.header).append(kLineEnd);
        for (const Line& line : section.lines)
            out.append(line.text).append(kLineEnd);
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
    const Line& line = sections_[found->second.section].lines[found->second.line];
    return std::string_view(line.text).substr(line.equals + 1);
}

IniDocument::SectionIndex& IniDocument::index_for_writing(std::string_view section) {
    for (SectionIndex& index : index_) {
        if (equals_ignore_case(index.upper_name, section))
            return index;
    }
    if (sections_.empty())
        sections_.push_back(Section{});
    sections_.push_back(Section{"[" + std::string(section) + "]", {}, 0});
    index_.push_back(SectionIndex{to_upper_ascii(section), sections_.size() - 1, {}});
    return index_.back();
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    SectionIndex& index = index_for_writing(section);
    std::string upper_key = to_upper_ascii(key);
    const auto found = index.keys.find(upper_key);
    if (found != index.keys.end()) {
        Line& line = sections_[found->second.section].lines[found->second.line];
        if (std::string_view(line.text).substr(line.equals + 1) == value)
            return false;
        line.text.resize(line.equals + 1);
        line.text.append(value);
        return true;
    }
    // Only lines after the last key move, and none of them is indexed.
    Section& target = sections_[index.first_section];
    const std::size_t at = target.end_of_keys;
    std::string text(key);
    text.push_back('=');
    text.append(value);
    target.lines.insert(target.lines.begin() + static_cast<std::ptrdiff_t>(at),
                        Line{std::move(text), key.size()});
    index.keys.emplace(std::move(upper_key), LineRef{index.first_section, at});
    target.end_of_keys = at + 1;
    return true;
}

}  // namespace quorvane::settings

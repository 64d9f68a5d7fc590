// config.ini's text held as lines, with an index for finding a key at once. Edits follow the
// Windows profile functions; lines this program did not write are kept as they are.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>

#include "common/text.h"

namespace quorvane::settings {

// The value as the profile reader hands it back: up to its first NUL, blanks trimmed, at most
// 1023 characters.
std::string_view profile_value(std::string_view raw_value);

class IniDocument {
  public:
    // Lines may end with CR LF or LF alone; blank, comment (";") and other lines are kept.
    static IniDocument parse(std::string_view bytes);
    // Every line ended with CR LF.
    std::string serialize() const;

    // The text after the first "=" of the key's line, untrimmed; nothing when the key is
    // absent. Sections and keys match without regard to case; the first match counts.
    std::optional<std::string_view> raw_value(std::string_view section, std::string_view key) const;

    // Replaces the value where it stands, or adds the key after the last key of its section,
    // or adds the section at the end. False when the key already held exactly this value.
    bool set(std::string_view section, std::string_view key, std::string_view value);

  private:
    // One line of the file. A key line is kept as the text before and after its first "=", so
    // that a rewrite changes only the value; its key and value share a cache line.
    struct Line {
        std::string head;  // the whole line when it holds no "="
        std::string value;
        bool is_key = false;
    };
    // The key of a key line: its text before the "=", without blanks at either end.
    static std::string_view key_of(const Line* line) { return trim_blanks(line->head); }
    // Hash and compare lines by their keys, whatever the case, and find them by a key.
    struct LineKeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return CaseInsensitiveHash{}(key); }
        std::size_t operator()(const Line* line) const { return (*this)(key_of(line)); }
    };
    struct LineKeyEqual {
        using is_transparent = void;
        static std::string_view key(std::string_view key) { return key; }
        static std::string_view key(const Line* line) { return key_of(line); }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return CaseInsensitiveEqual{}(key(a), key(b));
        }
    };
    // The first line of each key. Open addressing over bare pointers (the lines never move): a
    // look-up in a big [STATIONS] costs a cache miss or two, not a walk through nodes, and the
    // key asked for is not copied.
    using KeyIndex = boost::unordered_flat_set<Line*, LineKeyHash, LineKeyEqual>;
    struct Section {
        std::optional<std::string> header;  // none for the lines before the first section
        std::vector<Line*> lines;           // in file order
        std::size_t end_of_keys = 0;        // where a new key goes: after the last key line
        std::size_t index = 0;              // its SectionIndex (none for the headless lines)
    };
    // All sections of one name (a hand-edited file may repeat one): new keys go to the first.
    struct SectionIndex {
        std::string upper_name;
        std::size_t first_section;
        KeyIndex keys;  // the first line of each key
    };

    void add_line(std::string_view text);
    void index_keys();
    void open_section(std::string_view header, std::string_view name);
    const SectionIndex* find_index(std::string_view section) const;
    SectionIndex& index_for_writing(std::string_view section);

    Line* store(Line line);

    std::deque<Line> lines_;  // a deque never moves its lines: sections and indexes point at them
    std::vector<Section> sections_;
    std::vector<SectionIndex> index_;
};

}  // namespace quorvane::settings

// config.ini's text held as lines, with an index for finding a key at once. Edits follow the
// Windows profile functions; lines this program did not write are kept as they are.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // that a rewrite changes only the value; its upper-cased key and value share a cache line.
    struct alignas(64) Line {
        std::string upper_key;  // empty for lines that are not indexed
        std::string value;
        std::string head;  // the whole line when it holds no "="
        bool is_key = false;
    };
    // Lines in chunks that never move, so that sections and indexes can point at them.
    class LineStore {
      public:
        Line* add(Line line);

      private:
        static constexpr std::size_t kChunk = 1024;
        std::vector<std::unique_ptr<Line[]>> chunks_;
        std::size_t size_ = 0;
    };
    // Open addressing over (hash, line): a look-up touches one slot and the line itself.
    class KeyIndex {
      public:
        Line* find(std::string_view upper_key, std::size_t hash) const;
        void insert(std::size_t hash, Line* line);

      private:
        struct Slot {
            std::size_t hash = 0;
            Line* line = nullptr;
        };
        void grow();
        std::vector<Slot> slots_;
        std::size_t used_ = 0;
    };
    struct Section {
        std::optional<std::string> header;  // none for the lines before the first section
        std::vector<Line*> lines;           // in file order
        std::size_t end_of_keys = 0;        // where a new key goes: after the last key line
    };
    // All sections of one name (a hand-edited file may repeat one): new keys go to the first.
    struct SectionIndex {
        std::string upper_name;
        std::size_t first_section;
        KeyIndex keys;  // the first line of each key
    };

    void add_line(std::string_view text);
    void open_section(std::string_view header, std::string_view name);
    const SectionIndex* find_index(std::string_view section) const;
    SectionIndex& index_for_writing(std::string_view section);

    LineStore store_;
    std::vector<Section> sections_;
    std::vector<SectionIndex> index_;
    std::size_t current_index_ = 0;  // while parsing: the index of the last section opened
};

}  // namespace quorvane::settings

// The config.ini reader on arbitrary files: the parsed text, the options and stations read
// through the settings store, and a station stored into the file afterwards. The file is kept in
// memory, read and saved as the store does a file on disk.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/options.h"
#include "fuzz_support.h"
#include "memory_store.h"
#include "settings/ini_document.h"
#include "settings/settings.h"

namespace quorvane::fuzz {
namespace {

constexpr std::size_t kLongestValue = 1023;

// Writing what was read and reading it again gives the same text: nothing shifts or grows.
void check_round_trip(std::string_view bytes) {
    const std::string once = settings::IniDocument::parse(bytes).serialize();
    const std::string twice = settings::IniDocument::parse(once).serialize();
    require(once == twice, "config.ini changed on a second read and write");
}

std::array<std::string, kOptionKeys.size()> read_options(settings::Settings& store) {
    std::array<std::string, kOptionKeys.size()> values;
    for (std::size_t i = 0; i < kOptionKeys.size(); ++i) {
        values[i] = store.read_option(kOptionKeys[i].key, kOptionKeys[i].missing_value);
        require(values[i].size() <= kLongestValue, "an option value longer than 1023");
    }
    return values;
}

// Storing a station changes that station and nothing else that can be read.
void check_store(settings::Settings& store) {
    const auto options_before = read_options(store);
    const std::string other_before = store.lookup_station_locator("W1AW");
    store.store_station_locator("ZZ9FUZ", "JO62QM");
    require(store.lookup_station_locator("ZZ9FUZ") == "JO62QM", "a stored station reads back");
    require(read_options(store) == options_before, "storing a station changed an option");
    require(store.lookup_station_locator("W1AW") == other_before,
            "storing a station changed another station");
}

}  // namespace
}  // namespace quorvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvane;
    using namespace quorvane::fuzz;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_round_trip(bytes);

    MemoryStore memory;
    settings::Settings store("data", &memory);
    memory.put(store.config_path(), bytes);
    read_options(store);
    store.lookup_station_locator("");
    store.lookup_station_locator("DB0ABC-10");
    check_store(store);
    const std::optional<std::string> rewritten = memory.read(store.config_path());
    require(rewritten.has_value(), "config.ini is gone after a station was stored");
    // What the store wrote is written text already: it reads back as itself.
    require(settings::IniDocument::parse(*rewritten).serialize() == *rewritten,
            "the rewritten config.ini changed on a second read and write");
    return 0;
}

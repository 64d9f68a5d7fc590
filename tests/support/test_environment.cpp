/*
 * Fixes locale, time zone and Qt platform for the process, and builds paths from folders compiled
 * in as macros.
 */
#include "support/test_environment.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace quorvane::test {

void pin_environment() {
    setenv("LC_ALL", "C", 1);
    setenv("LANG", "C", 1);
    setenv("TZ", "UTC", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // localtime_r need not reread TZ, so the new zone is loaded here.
    tzset();
}

std::optional<std::string> shared_data_file(const std::string& name) {
    const std::string path = std::string(QUORVANE_SHARED_DATA_DIR) + "/" + name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    return path;
}

std::string binary_dir() {
    return QUORVANE_BINARY_DIR;
}

}  // namespace quorvane::test

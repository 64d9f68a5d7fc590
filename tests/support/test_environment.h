// What every test process shares: a pinned environment and the shared packet captures.
#pragma once

#include <optional>
#include <string>

namespace quorvane::test {

// LC_ALL=C, TZ=UTC and Qt's offscreen platform, set before any test runs.
void pin_environment();

// The path of a file in the shared captures folder, or empty when it is absent.
std::optional<std::string> shared_data_file(const std::string& name);

// The build tree (to find the programs the tests run).
std::string binary_dir();

}  // namespace quorvane::test

// Skips the current test when a shared capture is missing.
#define QUORVANE_REQUIRE_SHARED_DATA(var, name)                                             \
    const auto var##_opt = ::quorvane::test::shared_data_file(name);                        \
    if (!var##_opt)                                                                         \
        GTEST_SKIP() << "shared capture " << (name) << " not found (needs ../shared/data)"; \
    const std::string var = *var##_opt

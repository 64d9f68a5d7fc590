// The program's version as the tests expect it where the program shows or sends it (the title,
// the greeting, --version, the spot datagram), from the generated version header: a new
// version changes no test.
#pragma once

#include <string>

#include "common/version.h"

namespace quorvane::test {

// A function, not a constant: other constants of the tests are made from it at start-up.
inline std::string app_version() {
    return std::string(kAppVersion);
}

}  // namespace quorvane::test

#include <cstdio>

#include "common/version.h"

int main() {
    std::printf("quorvane-cli %.*s\n", static_cast<int>(quorvane::kAppVersion.size()),
                quorvane::kAppVersion.data());
    return 0;
}

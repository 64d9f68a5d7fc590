#include "common/options.h"

#include "common/text.h"

namespace quorvane {

std::string_view missing_value_of(std::string_view key) {
    for (const OptionKey& k : kOptionKeys) {
        if (equals_ignore_case(k.key, key)) return k.missing_value;
    }
    return "?";
}

}  // namespace quorvane

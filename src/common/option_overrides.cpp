/*
 * Copies each given value into the options and cleans it there, leaving values_ as given.
 */
#include "common/option_overrides.h"

namespace quorvane {

void OptionOverrides::apply_to(Options& options) const {
    for (const OptionKey& row : kOptionKeys) {
        if (!given_[index_of(row)])
            continue;
        copy_option(values_, options, row);
        clean_option(options, row);
    }
}

}  // namespace quorvane

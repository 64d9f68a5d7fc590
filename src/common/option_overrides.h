// Option values given for one run only (on the command line): never saved.
#pragma once

#include <bitset>
#include <optional>
#include <type_traits>

#include "common/options.h"

namespace quorvane {

// The values given, each for a row of kOptionKeys.
class OptionOverrides {
  public:
    // Gives the field's value for this run; none takes a given one back.
    template <typename T>
    void set(T Options::*field, std::optional<std::type_identity_t<T>> value) {
        const std::size_t index = index_of(option_key_of(field));
        given_[index] = value.has_value();
        if (value)
            values_.*field = std::move(*value);
    }

    // The value given for the field, if any.
    template <typename T>
    std::optional<T> get(T Options::*field) const {
        if (!given_[index_of(option_key_of(field))])
            return std::nullopt;
        return values_.*field;
    }

    // Puts every given value into `options`, cleaned as leaving its field would clean it.
    void apply_to(Options& options) const;

  private:
    Options values_;
    std::bitset<kOptionKeys.size()> given_;
};

}  // namespace quorvane

// What a step that can fail gives back: its value, or the plain-English reason there is none.
// (std::expected would do, but it needs C++23.)
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace quorvane {

// Why a step failed, in words for the user; a Result is made from it.
struct Failure {
    std::string text;
};

// True when a U makes the value of a Result<T>: a T is made of it, and it is no Result or Failure.
template <typename T, typename U, typename Self>
inline constexpr bool kMakesResultValue =
    std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Self> &&
    !std::is_same_v<std::remove_cvref_t<U>, Failure>;

// A value of type T, or the failure that left none.
template <typename T>
class [[nodiscard]] Result {
  public:
    // From anything a T is made of, as std::optional takes it (a Circle for a Result<Primitive>).
    template <typename U = T, std::enable_if_t<kMakesResultValue<T, U, Result>, int> = 0>
    Result(U&& value) : value_(std::forward<U>(value)) {}
    Result(Failure failure) : failure_(std::move(failure.text)) {}

    bool ok() const { return value_.has_value(); }

    // The value; only when ok() (std::bad_optional_access otherwise). Taken from a temporary,
    // it is moved out, so that `for (x : f().value())` holds no reference into a dead object.
    T& value() & { return value_.value(); }
    const T& value() const& { return value_.value(); }
    T value() && { return std::move(value_).value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The value, or `fallback` after a failure.
    T value_or(T fallback) const& { return value_.value_or(std::move(fallback)); }
    T value_or(T fallback) && { return std::move(value_).value_or(std::move(fallback)); }

    // Why there is no value; empty when ok().
    const std::string& failure() const { return failure_; }

  private:
    std::optional<T> value_;
    std::string failure_;
};

// A step that gives nothing back but may fail: done, or the failure.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : ok_(false), failure_(std::move(failure.text)) {}

    bool ok() const { return ok_; }

    // Why the step failed; empty when ok().
    const std::string& failure() const { return failure_; }

  private:
    bool ok_ = true;
    std::string failure_;
};

}  // namespace quorvane

// Answers that every client shares: each is computed once and kept until new receptions change
// it, at most once per interval, so that many clients asking at once cost one computation and
// the monitor's one thread stays free for the lines.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "web/http_response.h"

namespace quorvane::web {

class SharedAnswers {
  public:
    using Compute = std::function<HttpResponse()>;
    using Milliseconds = std::function<std::int64_t()>;  // a monotonic clock

    // An answer is computed again at most once per `min_interval_ms` however often receptions
    // change it, and at least once per `max_age_ms` (a period that ends now moves on).
    SharedAnswers(Milliseconds now_ms, int min_interval_ms = 1000, int max_age_ms = 60000);

    // The answer kept under `key`, or a new one from `compute` when it is out of date.
    const HttpResponse& get(const std::string& key, const Compute& compute);
    // New receptions: every answer is out of date (but recomputed no sooner than allowed).
    void invalidate() { ++generation_; }
    std::uint64_t generation() const { return generation_; }
    // How many answers were computed, for the tests and the benchmarks.
    std::uint64_t computed() const { return computed_; }

  private:
    struct Kept {
        HttpResponse response;
        std::uint64_t generation = 0;
        std::int64_t at_ms = 0;
    };

    Milliseconds now_ms_;
    int min_interval_ms_;
    int max_age_ms_;
    std::uint64_t generation_ = 0;
    std::uint64_t computed_ = 0;
    std::map<std::string, Kept> kept_;
};

}  // namespace quorvane::web

/*
 * Keeps one response per key, stamped with its generation and time, from which get() decides
 * whether to call `compute`.
 */
#include "web/shared_answers.h"

namespace quorvane::web {

SharedAnswers::SharedAnswers(Milliseconds now_ms, int min_interval_ms, int max_age_ms)
    : now_ms_(std::move(now_ms)), min_interval_ms_(min_interval_ms), max_age_ms_(max_age_ms) {}

const HttpResponse& SharedAnswers::get(const std::string& key, const Compute& compute) {
    const std::int64_t now = now_ms_();
    auto it = kept_.find(key);
    if (it != kept_.end()) {
        const std::int64_t age = now - it->second.at_ms;
        // With the defaults, an answer 400 ms old outlives invalidate(), one 1000 ms old does not.
        const bool current = it->second.generation == generation_ || age < min_interval_ms_;
        if (current && age < max_age_ms_)
            return it->second.response;
    }
    ++computed_;
    Kept& kept = kept_[key];
    kept = Kept{compute(), generation_, now};
    return kept.response;
}

}  // namespace quorvane::web

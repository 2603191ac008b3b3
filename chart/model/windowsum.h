#pragma once
// A sum over a window of bars moved one bar at a time, for kinds whose formula sums a term over
// the last n bars at every bar.

#include <cmath>
#include <cstdint>

namespace kh {

// use(i, s) for first <= i < end, with s the sum of term(j) over the n bars ending at i
// (j = i - n + 1 … i), in double. The sum is kept in double and started afresh every n bars, so
// its rounding does not build up with the history; a window whose terms are all 0 sums to exactly
// 0, and one holding a term that is not finite is summed in float from the oldest bar, as a loop
// over the window would.
template <class Term, class Use>
void ForEachWindowSum(int64_t first, int64_t end, int64_t n, Term term, Use use)
{
    double sum = 0.0;
    int64_t nonzero = 0, bad = 0, fresh = first;
    auto enter = [&](float t, int64_t sign) {
        if (!std::isfinite(t)) {
            bad += sign;
            return;
        }
        sum += double(sign) * double(t);
        nonzero += t != 0.0f ? sign : 0;
    };
    for (int64_t i = first; i < end; ++i) {
        if (i == fresh) {
            sum = 0.0;
            nonzero = bad = 0;
            for (int64_t j = i - n + 1; j <= i; ++j)
                enter(term(j), 1);
            fresh = i + n;
        } else {
            enter(term(i), 1);
            enter(term(i - n), -1);
        }
        if (bad > 0) {
            float s = 0.0f;
            for (int64_t j = i - n + 1; j <= i; ++j)
                s += term(j);
            use(i, double(s));
        } else {
            use(i, nonzero > 0 ? sum : 0.0);
        }
    }
}

} // namespace kh

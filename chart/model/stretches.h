#pragma once
// A recurrence run as several stretches of bars side by side.
//
// A step that carries a value from bar to bar waits on the bar before, so one pass through the
// bars runs at the speed of that wait however little work a bar takes. Many recurrences forget
// where they started: each step shrinks the difference between two states (an average keeps a
// fraction below 1 of its last value), so two runs through the same bars from different states
// come to agree, to the bit, after some bars. Such a recurrence's bars are split into stretches,
// one per lane; the lanes run side by side, in vector registers and without waiting on one
// another. Every lane but the first starts `warm` bars before its stretch from a guessed state.
// Where a lane's state on the bar before its stretch is, bit for bit, the state the lane before
// ended with there, it has been computing the one pass's values all along; where not (the guess
// was too far off to be forgotten in time), the lane's stretch is worked out again from that
// state one bar at a time. Either way every value is the one the one-lane form gives.
//
// The kind K gives:
//   using Lane = ...;     one lane's state, compared byte for byte (no padding)
//   using Lanes = ...;    all lanes' states
//   void Start(Lanes& s, const int64_t* starts, const Lane& first);
//       lane 0 gets `first`, every other lane l a guess of its state before bar starts[l]
//   void Step(Lanes& s, const int64_t* bars);
//       every lane one bar on, lane l at bars[l], writing that bar's outputs
//   Lane Get(const Lanes& s, int lane);
//   void Serial(Lane& s, int64_t from, int64_t to);
//       the one-lane form over the bars [from, to), writing their outputs
// A lane writes its warm-up bars too: they belong to the lane before, which writes them later.

#include <cstdint>
#include <cstring>

namespace kh {

// Inlined into its caller, so that a caller built for wider vector registers runs the lanes in
// them.
template <int S, class K>
[[gnu::always_inline]] inline void RunStretches(K& k, int64_t first, int64_t n, int64_t warm, typename K::Lane state)
{
    static_assert(S >= 2);
    using Lane = typename K::Lane;
    // Lane l runs the bars [first + l len, first + (l + 1) len + warm): the first `warm` of them
    // (none for lane 0) to forget its guess, the rest its own.
    const int64_t len = warm >= 0 && n - first > warm ? (n - first - warm) / S : 0;
    if (len < 4 * warm || len < 64) {
        k.Serial(state, first, n);
        return;
    }
    int64_t starts[S], bars[S];
    for (int l = 0; l < S; ++l)
        starts[l] = bars[l] = first + int64_t(l) * len;
    typename K::Lanes lanes;
    k.Start(lanes, starts, state);
    for (int64_t t = 0; t < warm; ++t) {
        k.Step(lanes, bars);
        for (int l = 0; l < S; ++l)
            ++bars[l];
    }
    Lane met[S];
    for (int l = 0; l < S; ++l)
        met[l] = k.Get(lanes, l);
    for (int64_t t = 0; t < len; ++t) {
        k.Step(lanes, bars);
        for (int l = 0; l < S; ++l)
            ++bars[l];
    }
    state = k.Get(lanes, 0);
    for (int l = 1; l < S; ++l) {
        const int64_t own = starts[l] + warm;
        if (std::memcmp(&met[l], &state, sizeof(Lane)) == 0)
            state = k.Get(lanes, l);
        else
            k.Serial(state, own, own + len);
    }
    k.Serial(state, first + int64_t(S) * len + warm, n);
}

} // namespace kh

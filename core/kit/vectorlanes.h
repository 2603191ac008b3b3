#pragma once
// Vectors of N lanes for the numeric loops written once for every register width: four lanes
// of float are what the build's SSE2 holds, eight AVX2's and sixteen AVX-512's.

#include <cstddef>
#include <cstdint>

namespace kh {

template <class T, size_t N>
struct sLanesOf {
    // The typedef form: GCC drops the attribute from a dependent type in a using.
    typedef T type __attribute__((vector_size(N * sizeof(T))));
};
template <size_t N>
using FloatLanes = typename sLanesOf<float, N>::type;
// Compares of FloatLanes give these; their bits are the masks.
template <size_t N>
using IntLanes = typename sLanesOf<int32_t, N>::type;
static_assert(sizeof(FloatLanes<4>) == 16 && sizeof(IntLanes<16>) == 64, "the lanes must be vectors");

} // namespace kh

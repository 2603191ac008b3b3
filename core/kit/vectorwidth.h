#pragma once
// The vector units the run-time dispatches of the numeric loops may use: what the processor has,
// capped by KH_VECTOR_WIDTH ("avx512": all of it, the default; "avx2": 256-bit registers at
// most, as a common desktop processor runs the program; "plain": the build's own SSE2 loops).
// The cap is read once; every dispatch asks here, never the processor itself, so that a figure
// measured under a cap is the capped program's.

#include <optional>
#include <string_view>

namespace kh {

struct sVectorUnits {
    bool avx = false;
    bool avx2 = false;
    bool avx512f = false;
};

enum class eVectorCap { Plain, Avx2, Avx512 };

// "plain", "avx2" or "avx512"; nothing for any other text.
std::optional<eVectorCap> ParseVectorCap(std::string_view text);
// What `processor` keeps under `cap`.
sVectorUnits CapVectorUnits(sVectorUnits processor, eVectorCap cap);
// What the processor has, whatever the cap (vzeroupper follows the processor: code outside ours,
// libm's, uses its AVX units anyway).
const sVectorUnits& ProcessorVectorUnits();
// What the dispatches take: the processor's units under KH_VECTOR_WIDTH. An unknown value is
// said once on stderr and caps nothing.
const sVectorUnits& VectorUnitsInUse();
// The widest path of `units`: "avx512", "avx2", "avx" or "plain".
const char* VectorPathName(const sVectorUnits& units);

inline bool UseAvx() { return VectorUnitsInUse().avx; }
inline bool UseAvx2() { return VectorUnitsInUse().avx2; }
inline bool UseAvx512() { return VectorUnitsInUse().avx512f; }

} // namespace kh

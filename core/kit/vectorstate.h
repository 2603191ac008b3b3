#pragma once
// Legacy SSE instructions run several times slower while the upper halves of the AVX registers
// hold something (each waits for the register it half overwrites). AVX code that ran before -
// libm's VEX-encoded functions, a caller's loop - can leave them so; a loop of SSE code clears
// them once before it starts, which costs nothing.

#include "core/kit/vectorwidth.h"

namespace kh {

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx"))) inline void ZeroUpperAvx() { __builtin_ia32_vzeroupper(); }

inline void ClearVectorUpperHalves()
{
    if (ProcessorVectorUnits().avx)
        ZeroUpperAvx();
}
#else
inline void ClearVectorUpperHalves() {}
#endif

} // namespace kh

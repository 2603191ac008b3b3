/*
 * Works out once per process which vector units the numeric loops may use, and names the widest.
 * The first call to VectorUnitsInUse detects the processor's units, reads the environment, applies
 * the cap and reports a non-empty setting on stderr. Both results sit in function-local statics,
 * so later changes to the environment have no effect.
 */
#include "core/kit/vectorwidth.h"

#include <cstdio>
#include <cstdlib>

namespace kh {

std::optional<eVectorCap> ParseVectorCap(std::string_view text)
{
    if (text == "plain")
        return eVectorCap::Plain;
    if (text == "avx2")
        return eVectorCap::Avx2;
    if (text == "avx512")
        return eVectorCap::Avx512;
    return std::nullopt;
}

sVectorUnits CapVectorUnits(sVectorUnits processor, eVectorCap cap)
{
    if (cap == eVectorCap::Plain)
        return {};
    // A cap only takes units away: on a processor with AVX but no AVX2 this leaves just AVX, and
    // the path is "avx".
    if (cap == eVectorCap::Avx2)
        processor.avx512f = false;
    return processor;
}

const sVectorUnits& ProcessorVectorUnits()
{
    static const sVectorUnits units = [] {
        sVectorUnits u;
#if defined(__x86_64__) && defined(__GNUC__)
        // The first question may come before libgcc has read the processor (a static initialiser).
        __builtin_cpu_init();
        u.avx = __builtin_cpu_supports("avx");
        u.avx2 = __builtin_cpu_supports("avx2");
        u.avx512f = __builtin_cpu_supports("avx512f");
#endif
        return u;
    }();
    return units;
}

const sVectorUnits& VectorUnitsInUse()
{
    static const sVectorUnits units = [] {
        const sVectorUnits processor = ProcessorVectorUnits();
        const char* text = std::getenv("KH_VECTOR_WIDTH");
        // An empty variable counts as unset, so nothing is printed.
        if (!text || !*text)
            return processor;
        const std::optional<eVectorCap> cap = ParseVectorCap(text);
        if (!cap) {
            std::fprintf(stderr, "KH_VECTOR_WIDTH=%s is none of plain, avx2, avx512: the processor's %s path is used\n",
                         text, VectorPathName(processor));
            return processor;
        }
        const sVectorUnits capped = CapVectorUnits(processor, *cap);
        std::fprintf(stderr, "KH_VECTOR_WIDTH=%s: the %s path is used (the processor's widest is %s)\n", text,
                     VectorPathName(capped), VectorPathName(processor));
        return capped;
    }();
    return units;
}

const char* VectorPathName(const sVectorUnits& units)
{
    // Tested widest first, because a processor with AVX-512 also sets the narrower flags.
    if (units.avx512f)
        return "avx512";
    if (units.avx2)
        return "avx2";
    if (units.avx)
        return "avx";
    return "plain";
}

} // namespace kh

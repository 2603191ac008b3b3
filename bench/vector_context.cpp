// Linked into every benchmark program: the run's header names the processor, the vector units it
// has and the path the numeric loops take (KH_VECTOR_WIDTH caps it), so that no figure is read
// as another processor's or another path's.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "core/kit/vectorwidth.h"

namespace {

std::string ProcessorName()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("model name", 0) == 0)
            if (const size_t colon = line.find(':'); colon != std::string::npos)
                return line.substr(line.find_first_not_of(' ', colon + 1));
    return "unknown";
}

[[maybe_unused]] const bool g_described = [] {
    const kh::sVectorUnits& has = kh::ProcessorVectorUnits();
    std::string units;
    for (auto [present, name] : {std::pair{has.avx, "avx"}, {has.avx2, "avx2"}, {has.avx512f, "avx512f"}})
        if (present)
            units += units.empty() ? name : std::string(" ") + name;
    benchmark::AddCustomContext("processor", ProcessorName() + " (vector units: " + (units.empty() ? "none" : units) +
                                                 "; widest " + kh::VectorPathName(has) + ")");
    const char* cap = std::getenv("KH_VECTOR_WIDTH");
    benchmark::AddCustomContext("vector_path", std::string(kh::VectorPathName(kh::VectorUnitsInUse())) +
                                                   (cap && *cap ? std::string(" (KH_VECTOR_WIDTH=") + cap + ")"
                                                                : std::string(" (KH_VECTOR_WIDTH unset)")));
    return true;
}();

} // namespace

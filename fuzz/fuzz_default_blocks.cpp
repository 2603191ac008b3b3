// The stored default blocks a new chart reads ("BaseDataParam", 48 bytes, and
// "BaseDataAppearance", 52 bytes, in the settings' "Default" key): a new main series of 300 bars
// made with them on a chart, calculated and painted. Input: the parameter block, then the
// appearance block; a block cut short is stored short, which the chart refuses for its built-in
// one.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_frame.h"
#include "fuzz/fuzz_support.h"
#include "shell/mainframe.h"

using namespace kh;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kParam = 48, kAppearance = 52;
    CMainFrame& f = fuzz::Frame();
    const size_t param = std::min(size, kParam);
    f.WriteDefaultValue(QStringLiteral("BaseDataParam"), data, param);
    f.WriteDefaultValue(QStringLiteral("BaseDataAppearance"), data + param, std::min(size - param, kAppearance));
    fuzz::ResetKeptChart();
    fuzz::PaintChart(fuzz::KeptChart());
    return 0;
}

// Fuzz target: ".DPD" and ".DHD" files and messages 84 and 85. The first byte picks the parser,
// the rest is the bytes. What a file parser accepts must write back into bytes it accepts again,
// unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/profiles/intradayrecords.h"

using namespace kh;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    auto span = [](const QByteArray& b) { return std::span(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())); };
    switch (data[0] % 4) {
    case 0:
        if (auto p = ParseDayProfileFile(bytes)) {
            const QByteArray out = DayProfileFileBytes(*p);
            const auto again = ParseDayProfileFile(span(out));
            if (!again || DayProfileFileBytes(*again) != out)
                std::abort();
        }
        break;
    case 1:
        if (auto d = ParseDHistoryFile(bytes)) {
            const QByteArray out = DHistoryFileBytes(d->lastPrice, d->bars);
            const auto again = ParseDHistoryFile(span(out));
            if (!again || DHistoryFileBytes(again->lastPrice, again->bars) != out)
                std::abort();
        }
        break;
    case 2: (void)ParseDayProfileMessage(bytes); break;
    case 3: (void)ParseRecorderBars(bytes); break;
    }
    return 0;
}

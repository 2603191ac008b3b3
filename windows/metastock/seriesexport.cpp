#include "windows/metastock/seriesexport.h"

#include <mutex>

#include "chart/model/basedata.h"

namespace kh::metastock {

bool CollectSeries(const CChartObject& object, sSeriesExport& out)
{
    if (!object.IsBaseData())
        return false;
    const auto& series = static_cast<const CBaseData&>(object);
    const int period = series.GetPeriod();
    if (!PeriodLetter(period, out.letter, out.interval))
        return false;
    out.name = SeriesName(series.GetSymbolName(), period);
    out.words.clear();
    // One lock for all bars, so a build in between cannot mix two series.
    std::lock_guard g(series.BufferLock());
    const int bars = series.GetBarCount();
    out.words.reserve(size_t(std::max(bars, 0)) * size_t(out.Fields()));
    for (int i = 0; i < bars; ++i) {
        if (out.letter == 'I') {
            std::array<uint32_t, 7> r{};
            // A midnight bar reads as time 0 on one-minute charts only; other periods write 100.
            if (!series.GetIntradayRecord(i, r, out.interval == 1))
                break;
            out.words.insert(out.words.end(), r.begin(), r.end());
        } else {
            std::array<uint32_t, 6> r{};
            if (!series.GetDailyRecord(i, r))
                break;
            out.words.insert(out.words.end(), r.begin(), r.end());
        }
    }
    return true;
}

} // namespace kh::metastock

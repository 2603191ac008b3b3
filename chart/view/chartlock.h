#pragma once
// The lock rule of charts, in one place: a chart, template or page carries a 32-bit lock stamp
// (0 = unlocked). A stamp other than 0 and the account's own level locks the chart: it refuses
// every change to its indicators, templates, KPaint, floating and closing (drawing tools stay
// free). A locked stamp that is not the account's usable level either makes the chart unusable:
// it draws no objects. The stamp travels in the clear in files, so the lock is advisory.

#include <cstdint>

namespace kh {

class CChartView;

inline bool IsLockStampLocked(uint32_t stamp, uint32_t ownLevel) { return stamp != 0 && stamp != ownLevel; }
inline bool IsLockStampUnusable(uint32_t stamp, uint32_t ownLevel, uint32_t usableLevel)
{
    return IsLockStampLocked(stamp, ownLevel) && stamp != usableLevel;
}

// The same for a chart view with the levels of the logged-in account.
bool IsChartLocked(const CChartView& view);
bool IsChartUnusable(const CChartView& view);

} // namespace kh

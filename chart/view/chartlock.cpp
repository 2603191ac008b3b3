/*
 * Answers the two lock questions for a whole view by feeding its stamp and its host's account
 * levels to the inline rules.
 */
#include "chart/view/chartlock.h"

#include "chart/view/chartview.h"

namespace kh {

bool IsChartLocked(const CChartView& view) { return IsLockStampLocked(view.GetLockStamp(), view.Host().OwnLockLevel()); }

bool IsChartUnusable(const CChartView& view)
{
    return IsLockStampUnusable(view.GetLockStamp(), view.Host().OwnLockLevel(), view.Host().UsableLockLevel());
}

} // namespace kh

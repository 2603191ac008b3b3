#pragma once
// What the three-anchor kinds with attached anchors share (channel, Fibonacci extension,
// pitchfork): a parameter block that starts with three anchors, three creation clicks, re-fitting
// attached anchors, and the periods and snap codes in the class record.

#include <algorithm>
#include <cstdint>

#include "tools/kit/anchortool.h"

namespace kh {

class CAnchorTrioTool : public CAnchorTool {
public:
    FILETIME GetLastTime() override { return std::min({Time(1), Time(2), Time(3)}); }
    void UpdateCaption() override {}

    // Anchor 1, 2, 3 in click order, each with the click's snap code.
    bool AddPoint(FILETIME time, float value, int snap) override { return AddAnchorClick(time, value, snap); }

    // The Parameters page placed the anchors anew: their periods are the chart's, then re-fit.
    void ParamsApplied() override
    {
        BindPeriods();
        FinishCreation();
    }

    void FinishCreation() override { RefitAttached(); }

protected:
    CAnchorTrioTool(IChartHost& host, const sToolDescriptor& descriptor, sAnchorTrio& trio, void* param, void* appearance,
                    bool fromFirstBar = true)
        : CAnchorTool(host, descriptor, &trio, param, appearance, {.count = 3, .fromFirstBar = fromFirstBar})
    {
    }
};

} // namespace kh

#pragma once
// PAT trade plan (tool kind 13): from one base price and time, the Enter line a number of points
// beyond the base (above for a buy, below for a sell) and the Stop and Limit lines measured
// from Enter, each with its own pen; the base price has a label on the scale.

#include <cstdint>

#include "chart/model/kinds.h"
#include "indicators/kit/descriptor.h"
#include "tools/kit/baseprice.h"

namespace kh {

#pragma pack(push, 4)
struct sPATParam {
    FILETIME time = 0;
    float basePrice = 0;
    uint32_t buy = 0;
    int32_t enter = 50;
    int32_t stop = 25;
    int32_t limit = 25;
};
#pragma pack(pop)
static_assert(sizeof(sPATParam) == 28);

// The lines' attributes: Base, Enter, Stop, Limit.
struct sPATAppearance {
    sLineF lines[4] = {{1, 0xFFFFFF, 0, 1.0f, 0x0000DC},
                       {1, 0xFFFFFF, 0, 1.0f, 0xDC0000},
                       {1, 0xFFFFFF, 0, 1.0f, 0x00DC00},
                       {1, 0xFFFFFF, 0, 1.0f, 0x00DC00}};
};
static_assert(sizeof(sPATAppearance) == 80);

struct sPlanLevels {
    float enter = 0, stop = 0, limit = 0;
};

// The plan's prices in double precision, each rounded to a float: Enter `enter` points beyond
// the base, Stop `stop` points back from Enter, Limit `limit` points further on from Enter.
sPlanLevels PlanLevels(const sPATParam& p, int digits);

class CToolPAT final : public CBasePriceTool<sPATParam, sPATAppearance> {
public:
    static constexpr uint32_t kTypeId = 13;
    static constexpr uint32_t kKindFlags = kKindPropertiesOnPlacing;
    static const sToolDescriptor kDescriptor;
    static constexpr const char* kLineNames[4] = {"Base", "Enter", "Stop", "Limit"};

    explicit CToolPAT(IChartHost& host);

    // The view's four line records (the template's when the view has none of this size).
    sPATAppearance LinesOf(const CChartObjectView* view) const;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
};

} // namespace kh

#pragma once
// Trend line (tool kind 1): a straight line through two anchors, extendable left and right, with
// its price at the chart's last bar on the scale; anchors may be attached to a bar's high or low
// and follow it as data arrive. Carries the legacy alert record of older page files.

#include <cstdint>
#include <memory>

#include "chart/model/kinds.h"
#include "tools/kit/twoanchorline.h"

namespace kh {

namespace alerts {
class CTrendAlert;
}

#pragma pack(push, 4)
struct sTrendParam {
    FILETIME time1 = 0;
    float price1 = 0;
    FILETIME time2 = 0;
    float price2 = 0;
    uint32_t extendLeft = 0;
    uint32_t extendRight = 1;
};
#pragma pack(pop)
static_assert(sizeof(sTrendParam) == 32);

class CToolTrend final : public CTwoAnchorLine<sTrendParam> {
public:
    static constexpr uint32_t kTypeId = 1;
    static constexpr uint32_t kKindFlags = kKindOffersAlert;
    static const sToolDescriptor kDescriptor;
    static constexpr sLineF kAppearanceDefaults{1, 0xFFFFFF, 0, 2.0f, 0x004080};

    explicit CToolTrend(IChartHost& host);
    ~CToolTrend() override;

    bool HasLegacyAlert() const { return m_legacyAlert != nullptr; }

    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    bool GetBarwisePaint(const CChartObjectView& view, sBarwisePaint& paint) const override
    {
        return BarwiseFromBlocks(view, paint);
    }
    void DrawRubberBand(Gdi& dc, int x, int y, float value, IChartWindow* chart) override;

protected:
    bool SaveExtras(QIODevice& file) const override;
    bool LoadExtras(QIODevice& file, int version) override;

private:
    std::unique_ptr<alerts::CTrendAlert> m_legacyAlert;
};

} // namespace kh

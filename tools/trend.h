#pragma once
// Trend line (tool kind 1): a straight line through two anchors, extendable left and right, with
// its price at the chart's last bar on the scale; anchors may be attached to a bar's high or low
// and follow it as data arrive. Carries the legacy alert record of older page files.

#include <cstdint>
#include <memory>

#include "indicators/kit/descriptor.h"
#include "tools/kit/anchors.h"
#include "tools/kit/kittool.h"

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

class CToolTrend final : public CKitTool {
public:
    static constexpr uint32_t kTypeId = 1;
    static constexpr uint32_t kUnknownPeriod = kUnknownAnchorPeriod;
    static const sToolDescriptor kDescriptor;
    static constexpr sLineF kAppearanceDefaults{1, 0xFFFFFF, 0, 2.0f, 0x004080};

    explicit CToolTrend(IChartHost& host);
    ~CToolTrend() override;

    const sTrendParam& Param() const { return m_param; }
    // Anchor n's time and price (the block is packed: no references into it).
    FILETIME Time(int anchor) const { return anchor == 1 ? m_param.time1 : m_param.time2; }
    float Price(int anchor) const { return anchor == 1 ? m_param.price1 : m_param.price2; }
    uint32_t Period(int anchor) const { return anchor == 1 ? m_period1 : m_period2; }
    int Attach(int anchor) const { return anchor == 1 ? m_attach1 : m_attach2; }
    void SetAttach(int anchor, int code) { (anchor == 1 ? m_attach1 : m_attach2) = code; }
    bool HasLegacyAlert() const { return m_legacyAlert != nullptr; }
    // Both periods become the period of the series the tool is drawn on.
    void BindPeriods();

    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override;
    FILETIME GetLastTime() override;
    FILETIME GetEndTime() const override;
    float GetPriceAtCurrentTime(int line) const override;
    void UpdateCaption() override {}
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    void CopyFrom(const CChartObject& other) override;
    bool AddPoint(FILETIME time, float value, int snap) override;
    void DrawRubberBand(Gdi& dc, int x, int y, float value, IChartWindow* chart) override;
    void DrawDragPreview(Gdi& dc, int x, int y, float value) override;
    void FinishCreation() override;
    void ParamsApplied() override
    {
        BindPeriods();
        FinishCreation();
    }

protected:
    void Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) override;
    bool SaveExtras(QIODevice& file) const override;
    bool LoadExtras(QIODevice& file, int version) override;
    void SanitiseParams(std::span<uint8_t> block) const override;

private:
    // Price change per pixel between the anchors; 1 when they share an x.
    double PricePerPixel() const;

    sTrendParam m_param;
    sLineF m_appearance = kAppearanceDefaults;
    double m_slope = 1.0;
    float m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
    bool m_painted = false;
    bool m_shown = false;  // the cached positions belong to a drawn line
    float m_priceAtLast = 0;
    uint32_t m_period1 = kUnknownPeriod, m_period2 = kUnknownPeriod;
    double m_speed = 0;
    int m_attach1 = -1, m_attach2 = -1;
    std::unique_ptr<alerts::CTrendAlert> m_legacyAlert;
};

} // namespace kh

#pragma once
// Fibonacci fan (tool kind 8): a base line between two anchors and, for each level of its list,
// a ray from anchor 1 through the level's price on the vertical of anchor 2 to the right end of
// the plot, with a price label where it leaves the plot when the level's marker is on.

#include <cstdint>

#include "indicators/kit/descriptor.h"
#include "tools/kit/anchorpair.h"

namespace kh {

// The geometry of a fan, on numbers.
namespace fan {
// The price where the level's ray meets x = right: price 1 + (right - x1) (v - price 1) / (x2 - x1),
// the level price itself when both anchors share an x.
inline double RayEndPrice(double x1, double x2, double right, float p1, float p2, float ratio)
{
    const double v = RetracePrice(p1, p2, ratio);  // on anchor 2's vertical
    return x1 == x2 ? v : p1 + (right - x1) * (v - p1) / (x2 - x1);
}
} // namespace fan

class CToolFiboFan final : public CAnchorPairTool {
public:
    static constexpr uint32_t kTypeId = 8;
    static const sToolDescriptor kDescriptor;
    static constexpr const char16_t* kLevelsKey = u"FiboFan";
    static constexpr sLineF kAppearanceDefaults{1, 0xFFFFFF, 1, 1.0f, 0x808080};

    explicit CToolFiboFan(IChartHost& host);

    const sAnchorPair& Param() const { return m_param; }

    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;

protected:
    bool SaveExtras(QIODevice& file) const override;
    bool LoadExtras(QIODevice& file, int version) override;
    void FixParams(CParamFix& fix) const override;

private:
    sAnchorPair m_param;
    sLineF m_appearance = kAppearanceDefaults;
};

} // namespace kh

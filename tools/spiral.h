#pragma once
// Fibonacci spiral (tool kind 5): a golden logarithmic spiral around anchor 1 that starts at
// anchor 2 and widens by the golden ratio every quarter turn, with the line between the anchors.
// It has no sheet: its settings come from the stored defaults and from page files.

#include <cstdint>
#include <vector>

#include <QPoint>

#include "tools/kit/anchorpair.h"

namespace kh {

#pragma pack(push, 4)
struct sSpiralParam {
    sAnchorPair anchors;
    uint32_t reverse = 0;  // nonzero turns the spiral the other way
};
struct sSpiralAppearance {
    COLORREF lineColor = 0xDC0000;
    COLORREF secondColor = 0x808080;  // carried, not drawn
    uint32_t width = 1;               // whole pixels; 0 follows the bar width
};
#pragma pack(pop)
static_assert(sizeof(sSpiralParam) == 28);
static_assert(sizeof(sSpiralAppearance) == 12);

// The spiral's vertices after anchor 2, on numbers: 0.1 radian steps outwards from anchor 2
// around anchor 1, at most 100 of them, ending before the first whose radius passes 500 pixels.
namespace spiral {
constexpr double kPi = 3.1415926535897;
constexpr int kMaxSteps = 100;
constexpr double kMaxRadius = 500;
// The growth per radian: the radius grows by the golden ratio per quarter turn.
double Growth();
// The direction of anchor 2 seen from anchor 1.
double StartAngle(int dx, int dy);
std::vector<QPoint> Points(int x1, int y1, int x2, int y2, bool reverse);
} // namespace spiral

class CToolSpiral final : public CAnchorPairTool {
public:
    static constexpr uint32_t kTypeId = 5;
    static const sToolDescriptor kDescriptor;

    explicit CToolSpiral(IChartHost& host);

    const sSpiralParam& Param() const { return m_param; }

    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override;
    COLORREF GetColor() const override { return kNoColor; }
    // A clone stays a new spiral.
    void CopyFrom(const CChartObject&) override {}
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;

protected:
    void FixParams(CParamFix& fix) const override;

private:
    sSpiralParam m_param;
    sSpiralAppearance m_appearance;
};

} // namespace kh

#pragma once
// DiNapoli retracement (tool kind 3): a swing between two anchors with its 0 and 100 % lines and
// the base line, and a fixed set of eight levels held in its appearance block, projected one
// swing width right of anchor 2; the 0.618 and 0.382 levels are joined by half-ellipse arcs at
// the right end and labelled "ratio/price". Edited in its one properties dialog.

#include <cstdint>
#include <vector>

#include <QFont>
#include <QPoint>

#include "tools/kit/anchorpair.h"

namespace kh {

#pragma pack(push, 4)
// Line records hold the width in whole pixels.
struct sDiNapoliAppearance {
    uint32_t reserved = 0;
    sLineAppearance main;
    sLineAppearance base;
    sLineAppearance levels[8];
    float values[8];

    sDiNapoliAppearance();
};
#pragma pack(pop)
static_assert(sizeof(sDiNapoliAppearance) == 236);

// The geometry of a DiNapoli retracement, on numbers.
namespace dinapoli {
constexpr int kArcLevel = 4, kInnerArcLevel = 2;
// The levels end one swing width right of anchor 2, or at the plot's end.
inline int EndX(int x1, int x2, int plotRight) { return int(std::min<int64_t>(2 * int64_t(x2) - x1, plotRight)); }
// The right half of the ellipse in the box (x - 10, ya) to (x + 10, yb), from top to bottom.
std::vector<QPoint> HalfArc(int x, int ya, int yb);
} // namespace dinapoli

class CToolDiNapoliR final : public CAnchorPairTool {
public:
    static constexpr uint32_t kTypeId = 3;
    static const sToolDescriptor kDescriptor;

    explicit CToolDiNapoliR(IChartHost& host);

    const sAnchorPair& Param() const { return m_param; }

    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override;
    COLORREF GetColor() const override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;

protected:
    bool MissesRightOf(int x) const override { return x > RightAnchorX(); }
    void FixParams(CParamFix& fix) const override;
    QStringList FixAppearance(std::vector<uint8_t>& block) const override
    {
        return FixRatios(block, offsetof(sDiNapoliAppearance, values), 8);
    }

private:
    sAnchorPair m_param;
    sDiNapoliAppearance m_appearance;
    QFont m_font;
};

} // namespace kh

#pragma once
// Channel (tool kind 6): line 1 through anchors 1 and 2, line 2 through anchor 3 with the same
// slope, the band between them filled, and level lines at ratios of the band (0 on line 1, 1 on
// line 2). Both lines show their price at the chart's last bar; anchors may be attached to a
// bar's high or low and follow it as data arrive.

#include <cstdint>

#include "tools/kit/anchortrio.h"

namespace kh {

#pragma pack(push, 4)
struct sChannelParam {
    sAnchorTrio anchors;
    uint32_t extendLeft = 0;
    uint32_t extendRight = 1;
};

// The line record holds its width in whole pixels. The level table travels with the block and
// is not drawn: the drawn levels are the tool's level list.
struct sChannelAppearance {
    sLineAppearance line;
    COLORREF fillColor = 0xECECFF;
    uint32_t fillType = 1;  // 0 none, 1 solid, other values cross-hatched
    sLineAppearance table[16];
    float values[16];

    sChannelAppearance();
};
#pragma pack(pop)
static_assert(sizeof(sChannelParam) == 44);
static_assert(sizeof(sChannelAppearance) == 412);

// The geometry of a channel in pixels, on numbers.
namespace channel {
struct sSegment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct sLines {
    sSegment line1, line2;
};
inline double Slope(double x1, double y1, double x2, double y2) { return x1 == x2 ? 1.0 : (y2 - y1) / (x2 - x1); }
// Line 1 from anchor 1 to anchor 2 (to the plot's right end when extended right), line 2 from
// anchor 3 to the plot's right end; extended left, both start at x = 0.
inline sLines Place(const double (&x)[3], const double (&y)[3], double plotRight, bool extendLeft, bool extendRight)
{
    const double s = Slope(x[0], y[0], x[1], y[1]);
    sLines l{{x[0], y[0], x[1], y[1]}, {x[2], y[2], plotRight, (plotRight - x[2]) * s + y[2]}};
    if (extendRight)
        l.line1 = {x[0], y[0], plotRight, (plotRight - x[0]) * s + y[0]};
    if (extendLeft) {
        l.line1.x1 = 0;
        l.line1.y1 = -x[0] * s + y[0];
        l.line2.x1 = 0;
        l.line2.y1 = -x[2] * s + y[2];
    }
    return l;
}
// A level of ratio v: from line-1 start + v (line-2 start - line-1 start) to the matching end.
inline sSegment Level(const sLines& l, double v)
{
    const sSegment& a = l.line1;
    const sSegment& b = l.line2;
    return {a.x1 + v * (b.x1 - a.x1), a.y1 + v * (b.y1 - a.y1), a.x2 + v * (b.x2 - a.x2), a.y2 + v * (b.y2 - a.y2)};
}
// The hit on anchor pixels xs, ys: none right of the plot, nor right of anchors 1 and 2 unless
// extended right (a drag may leave anchor 2 left of anchor 1); anchors 1..3 as squares of whole
// pixels; part 0 on line 1, or on line 2 from anchor 3 on (left of it too when extended left).
// -1: no hit.
int Hit(const double (&xs)[3], const double (&ys)[3], bool extendLeft, bool extendRight, int plotRight, int x, int y);

// The price of line 1 (through price 1 at x1) or line 2 (through price 3 at x3) at x, both with
// the slope (price 2 - price 1) / (x2 - x1), 1.0 when x1 = x2.
inline double LinePrice(int line, double x, const double (&xs)[3], float p1, float p2, float p3)
{
    const double k = xs[0] == xs[1] ? 1.0 : (double(p2) - p1) / (xs[1] - xs[0]);
    return line == 1 ? p1 + (x - xs[0]) * k : p3 + (x - xs[2]) * k;
}
} // namespace channel

class CToolChannel final : public CAnchorTrioTool {
public:
    static constexpr uint32_t kTypeId = 6;
    static const sToolDescriptor kDescriptor;
    static constexpr const char16_t* kLevelsKey = u"Channel";

    explicit CToolChannel(IChartHost& host);

    const sChannelParam& Param() const { return m_param; }

    bool AddPoint(FILETIME time, float value, int snap) override;
    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override;
    FILETIME GetEndTime() const override;
    float GetPriceAtCurrentTime(int line) const override;
    bool HasLinePrice() const override { return true; }
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    void DrawRubberBand(Gdi& dc, int x, int y, float value, IChartWindow* chart) override;
    void DrawDragPreview(Gdi& dc, int x, int y, float value) override;

protected:
    void Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) override;
    bool SaveExtras(QIODevice& file) const override;
    bool LoadExtras(QIODevice& file, int version) override;
    void FixParams(CParamFix& fix) const override;
    QStringList FixAppearance(std::vector<uint8_t>& block) const override
    {
        return FixRatios(block, offsetof(sChannelAppearance, values), 16);
    }

private:
    double LinePriceAt(int line, double x) const;

    sChannelParam m_param;
    sChannelAppearance m_appearance;
    // The anchors' pixels of the last paint as the channel's lines take them.
    void PaintedPixels(double (&x)[3], double (&y)[3]) const;
};

} // namespace kh

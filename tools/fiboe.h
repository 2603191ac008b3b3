#pragma once
// Fibonacci extension (tool kind 9): the move from anchor 1 to anchor 2 projected from anchor 3 —
// the polyline through the three anchors, a short horizontal from anchor 3 and one line per
// level at anchor 3's price plus the level's ratio of the first move, labelled with the ratio and
// the price. Anchors may be attached to a bar's high or low and follow it as data arrive.

#include <cstdint>

#include <QFont>

#include "indicators/kit/descriptor.h"
#include "tools/kit/anchortrio.h"

namespace kh {

// The geometry of an extension, on numbers.
namespace fiboe {
// Price 3 + ratio (price 2 - price 1).
inline double LevelPrice(float p1, float p2, float p3, float ratio) { return p3 + ratio * (double(p2) - p1); }
// The levels and the horizontal from anchor 3 end at x3 + 1.5 (x2 - x1), or at the plot's end.
inline int EndX(int x1, int x2, int x3, int plotRight)
{
    return int(std::min<int64_t>(plotRight, x3 + int64_t(std::trunc((double(x2) - x1) * 1.5))));
}
} // namespace fiboe

class CToolFiboE final : public CAnchorTrioTool {
public:
    static constexpr uint32_t kTypeId = 9;
    static const sToolDescriptor kDescriptor;
    static constexpr const char16_t* kLevelsKey = u"FiboE";
    static constexpr sLineF kAppearanceDefaults{1, 0xFFFFFF, 1, 1.0f, 0x808080};

    explicit CToolFiboE(IChartHost& host);

    const sAnchorTrio& Param() const { return m_param; }

    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override;
    FILETIME GetEndTime() const override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    void DrawRubberBand(Gdi& dc, int x, int y, float value, IChartWindow* chart) override;
    void DrawDragPreview(Gdi& dc, int x, int y, float value) override;

protected:
    void Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) override;
    bool SaveExtras(QIODevice& file) const override;
    bool LoadExtras(QIODevice& file, int version) override;
    void FixParams(CParamFix& fix) const override;

private:
    sAnchorTrio m_param;
    sLineF m_appearance = kAppearanceDefaults;
    QFont m_font;
};

} // namespace kh

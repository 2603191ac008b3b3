#pragma once
// Andrew's Pitchfork (tool kind 10): a median from anchor 1 through the midpoint of anchors 2 and
// 3, the base between 2 and 3, a tine through each of them parallel to the median, and two more
// parallels per level of its level set. Anchors may be attached to a bar's high or low.

#include <cstdint>

#include "indicators/kit/descriptor.h"
#include "tools/kit/anchortrio.h"

namespace kh {

using sPitchforkParam = sAnchorTrio;

// A straight segment in floating-point pixels.
struct sSegment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The pitchfork's lines for anchors a1..a3 (pixels) and the right end R.
struct sPitchforkLines {
    double slope = 1.0;
    double mx = 0, my = 0;  // midpoint of anchors 2 and 3
    sSegment median, base, tine2, tine3;
};
sPitchforkLines PitchforkGeometry(double x1, double y1, double x2, double y2, double x3, double y3, double right);
// The two parallels of level v: from M + v (anchor 3 - M), then from M + v (anchor 2 - M), to R.
std::pair<sSegment, sSegment> PitchforkLevel(const sPitchforkLines& g, double x2, double y2, double x3, double y3,
                                             double v, double right);

class CToolPitchfork final : public CAnchorTrioTool {
public:
    static constexpr uint32_t kTypeId = 10;
    static const sToolDescriptor kDescriptor;
    static constexpr sLineF kAppearanceDefaults{1, 0xFFFFFF, 0, 1.0f, 0x808080};

    explicit CToolPitchfork(IChartHost& host);

    const sPitchforkParam& Param() const { return m_param; }

    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override;
    FILETIME GetLastTime() override { return Time(1); }
    FILETIME GetEndTime() const override { return SwingEndTime(Time(1), Time(2)); }
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    void DrawRubberBand(Gdi& dc, int x, int y, float value, IChartWindow* chart) override;
    void DrawDragPreview(Gdi& dc, int x, int y, float value) override;

protected:
    void Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) override;
    bool SaveExtras(QIODevice& file) const override;
    bool LoadExtras(QIODevice& file, int version) override;
    void FixParams(CParamFix& fix) const override { FixAnchorPrices(fix); }

private:
    sPitchforkParam m_param;
    sLineF m_appearance = kAppearanceDefaults;
    double m_medianSlope = 1.0;  // of the last paint: the line the whole tool is grabbed by
};

} // namespace kh

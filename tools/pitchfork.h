#pragma once
// Andrew's Pitchfork (tool kind 10): a median from anchor 1 through the midpoint of anchors 2 and
// 3, the base between 2 and 3, a tine through each of them parallel to the median, and two more
// parallels per level of its level set. Anchors may be attached to a bar's high or low.

#include <cstdint>

#include "indicators/kit/descriptor.h"
#include "tools/kit/anchors.h"
#include "tools/kit/kittool.h"

namespace kh {

#pragma pack(push, 4)
struct sPitchforkParam {
    FILETIME time1 = 0;
    float price1 = 0;
    FILETIME time2 = 0;
    float price2 = 0;
    FILETIME time3 = 0;
    float price3 = 0;
};
#pragma pack(pop)
static_assert(sizeof(sPitchforkParam) == 36);

// The pixels of three anchors from the last paint and the slope (y per x) of the line the whole
// tool is grabbed by.
struct sThreeAnchorPixels {
    int x[3] = {};
    int y[3] = {};
    double slope = 1.0;
};

// The hit test of the three-anchor tools: no hit right of `plotEnd`; anchors 1, 2, 3 as squares
// of the tolerance, in that order; else part 0 within the tolerance of the line through anchor 1
// (left of it too). -1: no hit.
int ThreeAnchorHit(const sThreeAnchorPixels& px, int plotEnd, int x, int y);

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

class CToolPitchfork final : public CKitTool {
public:
    static constexpr uint32_t kTypeId = 10;
    static const sToolDescriptor kDescriptor;
    static constexpr sLineF kAppearanceDefaults{1, 0xFFFFFF, 0, 1.0f, 0x808080};

    explicit CToolPitchfork(IChartHost& host);

    const sPitchforkParam& Param() const { return m_param; }
    FILETIME Time(int anchor) const;
    float Price(int anchor) const;
    uint32_t Period(int anchor) const { return m_anchors[size_t(anchor - 1)].period; }
    int Attach(int anchor) const { return m_anchors[size_t(anchor - 1)].attach; }
    void SetAttach(int anchor, int code) { m_anchors[size_t(anchor - 1)].attach = code; }
    // Every anchor period becomes the period of the series the tool is drawn on.
    void BindPeriods();

    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override;
    FILETIME GetLastTime() override { return m_param.time1; }
    FILETIME GetEndTime() const override;
    void UpdateCaption() override {}
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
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
    void FixParams(CParamFix& fix) const override;

private:
    void SetAnchor(int anchor, FILETIME time, float price);
    void PullAnchors();  // the block's anchors into the fit records
    void PushAnchors();  // and back

    sPitchforkParam m_param;
    sLineF m_appearance = kAppearanceDefaults;
    sAnchorFit m_anchors[3];
    sThreeAnchorPixels m_px;
    bool m_shown = false;  // the cached pixels belong to a drawn tool
};

} // namespace kh

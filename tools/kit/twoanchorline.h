#pragma once
// What the tools drawn as a line through two anchors share (the trend line, the regression
// lines): the block P starting with time1, price1, time2, price2, extendLeft, extendRight; the
// line's pixels from the last paint for the hit test, the drag preview and the cursor's price;
// the line's price at the last bar from the anchors alone (tool alerts); the creation clicks;
// the drop; the anchors' periods and snap codes in the class record and their re-fit to a
// bar's high or low. The kind paints and says what it stores beside.

#include <algorithm>
#include <cstring>

#include <QIODevice>

#include "chart/model/chartio.h"
#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "indicators/kit/descriptor.h"
#include "platform/filetime.h"
#include "tools/kit/anchorline.h"
#include "tools/kit/anchortool.h"

namespace kh {

template <class P>
class CTwoAnchorLine : public CAnchorTool {
public:
    static constexpr uint32_t kUnknownPeriod = kUnknownAnchorPeriod;

    const P& Param() const { return m_param; }

    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override
    {
        const float x = view ? view->TimeToX(time, 0) : m_px.x1;
        return LineCursorText(text, PriceAtX(x), m_speed, GetDigits());
    }
    FILETIME GetLastTime() override { return std::min(Time(1), Time(2)); }
    FILETIME GetEndTime() const override { return m_param.extendRight ? FileTimeNow() : std::max(Time(1), Time(2)); }
    // The line's price at the last bar of the series it is drawn on, from the anchors' times and
    // prices (counted in bars, as the chart draws it), painted or not; 0 while that series has
    // no bars.
    float GetPriceAtCurrentTime(int) const override
    {
        const FILETIME times[2] = {m_param.time1, m_param.time2};
        double at[2], last = 0;
        if (!AnchorBarPositions(GetCurrentView(), GetScaleAtom(), times, at, last))
            return 0.0f;
        return SafePrice(float(PairLinePrice(last, at[0], at[1], m_param.price1, m_param.price2)));
    }
    bool HasLinePrice() const override { return true; }
    void UpdateCaption() override {}
    int CheckPoint(int, int x, int y, CChartObjectView* view) override
    {
        if (!Shown() || !view)
            return 0;
        return TakeHit(HitAnchoredLine(m_px, float(x), float(y), m_param.extendLeft, m_param.extendRight, view->GetPlotRight()));
    }
    bool AddPoint(FILETIME time, float value, int snap) override
    {
        if (!AddAnchorClick(time, value, snap))
            return false;
        FinishCreation();
        return true;
    }
    void DrawDragPreview(Gdi& dc, int x, int y, float) override
    {
        if (CChartObjectView* view = GetCurrentView())
            DrawAnchoredLinePreview(dc, m_px, HitPart(), x, y, m_dragX, m_dragY, view->GetPlotRight());
    }
    void FinishCreation() override { RefitAttached(); }
    void ParamsApplied() override
    {
        BindPeriods();
        FinishCreation();
    }

protected:
    CTwoAnchorLine(IChartHost& host, const sToolDescriptor& descriptor, sLineF appearance)
        : CAnchorTool(host, descriptor, &m_param, &m_param, &m_appearance, {.count = 2, .ordered = true}),
          m_appearance(appearance)
    {
    }

    // The line through the anchors' prices at x.
    float PriceAtX(float x) const
    {
        return SafePrice(float(m_param.price1 + (x - m_px.x1) * PricePerPixel(m_px, m_param.price1, m_param.price2)));
    }
    // The line's pixels for this paint: the chart to paint on, or null (and the line not hit)
    // while there is no pane, or an anchor lies before the chart's first bar.
    const IChartWindow* PlaceLine(const CChartObjectView* view)
    {
        if (!PlaceAnchors(view))
            return nullptr;
        const IChartWindow& chart = *view->GetChart();
        m_px = LinePixels(Pixels());
        m_speed = BarPixels(chart) * PricePerPixel(m_px, m_param.price1, m_param.price2);
        return &chart;
    }
    // The line's pen: the appearance's style, width and colour.
    GdiPen LinePen(const sLineAppearance& a, const CChartObjectView* view) const
    {
        const int style = a.penStyle >= PenSolid && a.penStyle <= PenNull ? a.penStyle : int(PenSolid);
        return GdiPen::Geometric(style, PenWidth(a.WidthF(), view), a.lineColor);
    }
    // The anchors' squares while the view is selected.
    void FinishPaint(Gdi& dc, const CChartObjectView& view, COLORREF colour)
    {
        if (view.IsSelected()) {
            view.DrawSquareMarker(dc, BoundedInt(m_px.x1), BoundedInt(m_px.y1), colour);
            view.DrawSquareMarker(dc, BoundedInt(m_px.x2), BoundedInt(m_px.y2), colour);
        }
    }
    // The line's y at x from the cached pixels.
    double LineY(double y1, double x) const { return y1 + (x - m_px.x1) * m_px.slope; }

    void Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) override
    {
        if (!view || !view->GetChart())
            return;
        if (DropAnchor(part, time, value, snap)) {
            if (time == 0)
                return;  // off the bars: the anchor stays
            if (m_ordered && Time(2) < Time(1))
                SwapFirstAnchors();
        } else {
            const sAnchorPair a = MoveWholeLine(*view, {m_param.time1, m_param.price1, m_param.time2, m_param.price2},
                                                x - m_dragX, y - m_dragY);
            SetAnchor(1, a.time1, a.price1);
            SetAnchor(2, a.time2, a.price2);
            DetachAll();
        }
        BindPeriods();
    }
    bool SaveExtras(QIODevice& file) const override { return SavePeriods(file); }
    bool LoadExtras(QIODevice& file, int version) override { return LoadLinePeriods(file, version); }
    void FixParams(CParamFix& fix) const override
    {
        FixAnchorPrices(fix);
        FixOwn(fix, fix.Block<P>());
    }
    virtual void FixOwn(CParamFix&, P&) const {}
    // Anchor 1's period from version 50 on, anchor 2's after it, the snap codes from 50 on.
    bool LoadLinePeriods(QIODevice& file, int version)
    {
        using chartio::Get;
        uint32_t period1 = Period(1), period2 = Period(2);
        if (version >= 50 && !Get(file, period1))
            return false;
        if (version > 50 && !Get(file, period2))
            return false;
        int32_t a1 = -1, a2 = -1;
        if (version >= 50 && (!Get(file, a1) || !Get(file, a2)))
            return false;
        SetPeriod(1, period1);
        SetPeriod(2, period2);
        SetAttach(1, a1);
        SetAttach(2, a2);
        return true;
    }

    alignas(8) P m_param;  // its doubles on their own alignment: callers may bind references to them
    sLineF m_appearance;
    sLinePixels m_px;
    double m_speed = 0;
    bool m_ordered = false;  // a drop keeps anchor 1 the earlier
};

} // namespace kh

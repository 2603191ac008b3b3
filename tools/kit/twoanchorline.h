#pragma once
// What the tools drawn as a line through two anchors share (the trend line, the regression
// lines): the block P starting with time1, price1, time2, price2, extendLeft, extendRight; the
// line's pixels from the last paint for the hit test, the drag preview and the line's price at
// a time; the creation clicks; the drop; the anchors' periods and snap codes in the class record
// and their re-fit to a bar's high or low. The kind paints and says what it stores beside.

#include <algorithm>
#include <cstring>

#include <QIODevice>

#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "indicators/kit/descriptor.h"
#include "platform/filetime.h"
#include "tools/kit/anchorline.h"
#include "tools/kit/kittool.h"

namespace kh {

template <class P>
class CTwoAnchorLine : public CKitTool {
public:
    static constexpr uint32_t kUnknownPeriod = kUnknownAnchorPeriod;

    const P& Param() const { return m_param; }
    // Anchor n's time and price (the block is packed: no references into it).
    FILETIME Time(int anchor) const { return anchor == 1 ? m_param.time1 : m_param.time2; }
    float Price(int anchor) const { return anchor == 1 ? m_param.price1 : m_param.price2; }
    uint32_t Period(int anchor) const { return anchor == 1 ? m_period1 : m_period2; }
    int Attach(int anchor) const { return anchor == 1 ? m_attach1 : m_attach2; }
    void SetAttach(int anchor, int code) { (anchor == 1 ? m_attach1 : m_attach2) = code; }
    // Both periods become the period of the series the tool is drawn on.
    void BindPeriods()
    {
        if (const auto p = AnchorPeriod(GetCurrentView(), GetScaleAtom()))
            m_period1 = m_period2 = *p;
    }

    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override
    {
        const float x = view ? view->TimeToX(time, 0) : m_px.x1;
        return LineCursorText(text, PriceAtX(x), m_speed, GetDigits());
    }
    FILETIME GetLastTime() override
    {
        const FILETIME t1 = m_param.time1, t2 = m_param.time2;
        return std::min(t1, t2);
    }
    FILETIME GetEndTime() const override
    {
        const FILETIME t1 = m_param.time1, t2 = m_param.time2;
        return m_param.extendRight ? FileTimeNow() : std::max(t1, t2);
    }
    // The line's price at the chart's last bar; 0 before the first paint. The anchors' x are
    // taken afresh, so a line just dropped gives its new price before it is painted again.
    float GetPriceAtCurrentTime(int) const override
    {
        CChartObjectView* view = GetCurrentView();
        if (!view || !m_drawn || !view->GetChart())
            return 0.0f;
        const double x1 = view->TimeToX(m_param.time1, 0), x2 = view->TimeToX(m_param.time2, 0);
        const double x = view->TimeToX(view->GetChart()->GetLastBarTime(), 0);
        const double k = x1 == x2 ? 1.0 : (double(m_param.price2) - m_param.price1) / (x2 - x1);
        return SafePrice(float(m_param.price1 + (x - x1) * k));
    }
    bool HasLinePrice() const override { return true; }
    void UpdateCaption() override {}
    int CheckPoint(int, int x, int y, CChartObjectView* view) override
    {
        if (!m_shown || !view)
            return 0;
        const int part =
            HitAnchoredLine(m_px, float(x), float(y), m_param.extendLeft, m_param.extendRight, view->GetPlotRight());
        if (part < 0)
            return 0;
        SetHitPart(part);
        return 1;
    }
    bool AddPoint(FILETIME time, float value, int snap) override
    {
        value = SafePrice(value);
        if (CreationStage() == 0) {
            m_param.time1 = time;
            m_param.price1 = value;
            m_attach1 = snap;
            SetStage(1);
            return false;
        }
        PlaceSecondAnchor(m_param, m_attach1, m_attach2, time, value, snap);
        SetStage(0);
        FinishCreation();
        return true;
    }
    void DrawDragPreview(Gdi& dc, int x, int y, float) override
    {
        if (CChartObjectView* view = GetCurrentView())
            DrawAnchoredLinePreview(dc, m_px, HitPart(), x, y, m_dragX, m_dragY, view->GetPlotRight());
    }
    void FinishCreation() override
    {
        RefitTwoAnchors(GetCurrentView(), GetScaleAtom(), m_param, m_period1, m_period2, m_attach1, m_attach2);
    }
    void ParamsApplied() override
    {
        BindPeriods();
        FinishCreation();
    }

protected:
    CTwoAnchorLine(IChartHost& host, const sToolDescriptor& descriptor, sLineF appearance)
        : CKitTool(host, descriptor, &m_param, &m_appearance), m_appearance(appearance)
    {
    }

    // The line through the anchors' prices at x.
    float PriceAtX(float x) const
    {
        return SafePrice(float(m_param.price1 + (x - m_px.x1) * PricePerPixel(m_px, m_param.price1, m_param.price2)));
    }
    // Caches the line's pixels from the anchors' times and prices.
    void Place(const CChartObjectView& view, const IChartWindow& chart)
    {
        m_px.x1 = chart.TimeToBarCentreX(m_param.time1, 0);
        m_px.x2 = chart.TimeToBarCentreX(m_param.time2, 0);
        m_px.y1 = view.PriceToYf(m_param.price1);
        m_px.y2 = view.PriceToYf(m_param.price2);
        m_px.slope = m_px.x1 == m_px.x2 ? 1.0 : (double(m_px.y2) - m_px.y1) / (double(m_px.x2) - m_px.x1);
        m_speed = BarPixels(chart) * PricePerPixel(m_px, m_param.price1, m_param.price2);
    }
    // The chart to paint on, or null (and the line not hit) while there is no pane, or an anchor
    // lies before the chart's first bar.
    const IChartWindow* PaintableChart(const CChartObjectView* view)
    {
        m_shown = false;
        const IChartWindow* chart = view ? view->GetChart() : nullptr;
        if (!view || !view->GetPane() || !chart)
            return nullptr;
        const FILETIME first = chart->GetVisibleBarTime(0);
        if (first == 0 || m_param.time1 < first || m_param.time2 < first)
            return nullptr;
        return chart;
    }
    // The line's pen: the appearance's style, width and colour.
    GdiPen LinePen(const sLineAppearance& a, const CChartObjectView* view) const
    {
        const int style = a.penStyle >= PenSolid && a.penStyle <= PenNull ? a.penStyle : int(PenSolid);
        return GdiPen::Geometric(style, PenWidth(a.WidthF(), view), a.lineColor);
    }
    // The anchors' squares while the view is selected; the line counts as drawn from now on.
    void FinishPaint(Gdi& dc, const CChartObjectView& view, COLORREF colour)
    {
        if (view.IsSelected()) {
            view.DrawSquareMarker(dc, BoundedInt(m_px.x1), BoundedInt(m_px.y1), colour);
            view.DrawSquareMarker(dc, BoundedInt(m_px.x2), BoundedInt(m_px.y2), colour);
        }
        m_drawn = m_shown = true;
    }
    // The line's y at x from the cached pixels.
    double LineY(double y1, double x) const { return y1 + (x - m_px.x1) * m_px.slope; }

    void Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) override
    {
        if (!view || !view->GetChart())
            return;
        if (part == 1 || part == 2) {
            if (time == 0)
                return;  // off the bars: the anchor stays
            (part == 1 ? m_param.time1 : m_param.time2) = time;
            (part == 1 ? m_param.price1 : m_param.price2) = value;
            (part == 1 ? m_attach1 : m_attach2) = snap;
            if (m_ordered && m_param.time2 < m_param.time1)
                SwapAnchors();
        } else {
            const sAnchorPair a = MoveWholeLine(*view, {m_param.time1, m_param.price1, m_param.time2, m_param.price2},
                                                x - m_dragX, y - m_dragY);
            m_param.time1 = a.time1;
            m_param.time2 = a.time2;
            m_param.price1 = a.price1;
            m_param.price2 = a.price2;
            m_attach1 = m_attach2 = -1;
        }
        BindPeriods();
    }
    bool SaveExtras(QIODevice& file) const override
    {
        return SaveAnchorPeriods(file, m_period1, m_period2, m_attach1, m_attach2);
    }
    bool LoadExtras(QIODevice& file, int version) override
    {
        return LoadAnchorPeriods(file, version, m_period1, m_period2, m_attach1, m_attach2);
    }
    void FixParams(CParamFix& fix) const override
    {
        P& p = fix.Block<P>();
        p.price1 = FixedPrice(fix, p.price1, "Price 1");
        p.price2 = FixedPrice(fix, p.price2, "Price 2");
        FixOwn(fix, p);
    }
    virtual void FixOwn(CParamFix&, P&) const {}

    P m_param;
    sLineF m_appearance;
    sLinePixels m_px;
    double m_speed = 0;
    bool m_drawn = false;    // painted whole at least once
    bool m_shown = false;    // the cached pixels belong to a drawn line
    bool m_ordered = false;  // a drop keeps anchor 1 the earlier
    uint32_t m_period1 = kUnknownPeriod, m_period2 = kUnknownPeriod;
    int m_attach1 = -1, m_attach2 = -1;

private:
    void SwapAnchors()
    {
        std::swap(m_attach1, m_attach2);
        std::swap(m_period1, m_period2);
        const FILETIME t = m_param.time1;
        const float p = m_param.price1;
        m_param.time1 = m_param.time2;
        m_param.price1 = m_param.price2;
        m_param.time2 = t;
        m_param.price2 = p;
    }
};

} // namespace kh

#pragma once
// What the two-anchor Fibonacci kinds share (retracement, fan, DiNapoli retracement, spiral):
// a parameter block that starts with the two anchors, the pixels of the last paint, the hit test
// on the anchors and the base line through them, the base line as a drag preview, the drop of
// one anchor, and the base line's price under the cursor.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QString>

#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "tools/kit/kittool.h"

namespace kh {

#pragma pack(push, 4)
struct sAnchorPair {
    FILETIME time1 = 0;
    float price1 = 0;
    FILETIME time2 = 0;
    float price2 = 0;
};
#pragma pack(pop)
static_assert(sizeof(sAnchorPair) == 24);

// The base line's price at x: price 1 + (x - x1) * (price 2 - price 1) / (x2 - x1), the factor
// 1.0 when both anchors share an x.
inline double PairLinePrice(double x, double x1, double x2, float p1, float p2)
{
    const double k = x1 == x2 ? 1.0 : (double(p2) - p1) / (x2 - x1);
    return p1 + (x - x1) * k;
}

// The price a ratio of the swing back from anchor 2: price 2 - (price 2 - price 1) * ratio (0 at
// anchor 2, 1 at anchor 1).
inline double RetracePrice(float p1, float p2, float ratio) { return double(p2) - (double(p2) - p1) * ratio; }

class CAnchorPairTool : public CKitTool {
public:
    FILETIME Time(int anchor) const { return anchor == 1 ? m_pair.time1 : m_pair.time2; }
    float Price(int anchor) const { return anchor == 1 ? m_pair.price1 : m_pair.price2; }
    // Pixels of the last paint (0 before).
    int X(int anchor) const { return anchor == 1 ? m_x1 : m_x2; }
    int Y(int anchor) const { return anchor == 1 ? m_y1 : m_y2; }

    FILETIME GetLastTime() override { return m_pair.time1; }
    // One more swing width right of anchor 2.
    FILETIME GetEndTime() const override
    {
        const FILETIME a = m_pair.time1, b = m_pair.time2;  // packed: no references into it
        const int64_t t1 = int64_t(std::min<FILETIME>(a, INT64_MAX / 4));
        const int64_t t2 = int64_t(std::min<FILETIME>(b, INT64_MAX / 4));
        return FILETIME(std::max<int64_t>(0, t2 + (t2 - t1)));
    }
    void UpdateCaption() override {}

    bool AddPoint(FILETIME time, float value, int) override
    {
        value = SafePrice(value);
        if (CreationStage() == 0) {
            m_pair.time1 = time;
            m_pair.price1 = value;
            m_pair.time2 = time;
            m_pair.price2 = value;
            SetStage(1);
            return false;
        }
        if (m_orderAnchors && time <= m_pair.time1) {
            m_pair.time2 = m_pair.time1;
            m_pair.price2 = m_pair.price1;
            m_pair.time1 = time;
            m_pair.price1 = value;
        } else {
            m_pair.time2 = time;
            m_pair.price2 = value;
        }
        SetStage(0);
        return true;
    }

    int CheckPoint(int, int x, int y, CChartObjectView* view) override
    {
        if (!m_shown || !view || x > view->GetPlotRight() || MissesRightOf(x))
            return 0;
        constexpr int tol = kHitTolerance;
        int part = -1;
        if (std::abs(x - m_x1) <= tol && std::abs(y - m_y1) <= tol)
            part = 1;
        else if (std::abs(x - m_x2) <= tol && std::abs(y - m_y2) <= tol)
            part = 2;
        else if (std::abs(BoundedInt((x - m_x1) * m_slope) + m_y1 - y) <= tol)
            part = 0;
        if (part < 0)
            return 0;
        SetHitPart(part);
        return 1;
    }

    // A line from anchor 1 to the pointer while the second anchor is awaited.
    void DrawRubberBand(Gdi& dc, int x, int, float value, IChartWindow* chart) override
    {
        CChartObjectView* view = GetCurrentView();
        if (!m_rubberBand || CreationStage() == 0 || !view || !view->GetPane() || !chart)
            return;
        dc.Line(BoundedInt(chart->TimeToBarCentreX(m_pair.time1, 0)), view->PriceToY(m_pair.price1), x + 1,
                view->PriceToY(value));
    }

    // The base line as it would lie after the drop.
    void DrawDragPreview(Gdi& dc, int x, int y, float) override
    {
        switch (HitPart()) {
        case 1:
            dc.Line(x, y, m_x2, m_y2);
            break;
        case 2:
            dc.Line(m_x1, m_y1, x, y);
            break;
        default: {
            const int dx = x - m_dragX, dy = y - m_dragY;
            dc.Line(m_x1 + dx, m_y1 + dy, m_x2 + dx, m_y2 + dy);
            break;
        }
        }
    }

protected:
    struct sPairOptions {
        bool orderAnchors = false;  // a second click earlier in time becomes anchor 1
        bool wholeMoves = true;     // a drag of the body moves both anchors
        bool rubberBand = true;
    };
    CAnchorPairTool(IChartHost& host, const sToolDescriptor& descriptor, sAnchorPair& pair, void* param, void* appearance,
                    sPairOptions options)
        : CKitTool(host, descriptor, param, appearance), m_pair(pair), m_orderAnchors(options.orderAnchors),
          m_wholeMoves(options.wholeMoves), m_rubberBand(options.rubberBand)
    {
    }

    // A kind that is not hit right of its anchors says so here.
    virtual bool MissesRightOf(int) const { return false; }
    int RightAnchorX() const { return std::max(m_x1, m_x2); }

    // The anchors' pixels for this paint: false, and nothing to hit, without the view's pane and
    // chart or when an anchor lies before the chart's first bar.
    bool PlaceAnchors(const CChartObjectView* view)
    {
        m_shown = false;
        const IChartWindow* chart = view ? view->GetChart() : nullptr;
        if (!view || !view->GetPane() || !chart)
            return false;
        const FILETIME first = chart->GetVisibleBarTime(0);
        if (first == 0 || m_pair.time1 < first || m_pair.time2 < first)
            return false;
        m_fx1 = view->TimeToX(m_pair.time1, 0);
        m_fx2 = view->TimeToX(m_pair.time2, 0);
        m_x1 = BoundedInt(m_fx1);
        m_x2 = BoundedInt(m_fx2);
        m_y1 = view->PriceToY(m_pair.price1);
        m_y2 = view->PriceToY(m_pair.price2);
        m_slope = m_x1 == m_x2 ? 1.0 : (double(m_y2) - m_y1) / (double(m_x2) - m_x1);
        m_shown = true;
        return true;
    }

    void Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int) override
    {
        if (!view || !view->GetChart())
            return;
        if (part == 1 || part == 2) {
            if (time == 0)
                return;  // off the bars: the anchor stays
            (part == 1 ? m_pair.time1 : m_pair.time2) = time;
            (part == 1 ? m_pair.price1 : m_pair.price2) = value;
            return;
        }
        if (!m_wholeMoves)
            return;
        const int dx = x - m_dragX, dy = y - m_dragY;
        const FILETIME t1 = BarTimeAt(view, BoundedInt(view->TimeToX(m_pair.time1, 0) + dx));
        const FILETIME t2 = BarTimeAt(view, BoundedInt(view->TimeToX(m_pair.time2, 0) + dx));
        // Moved off the chart's bars, the tool keeps its times rather than lose them.
        if (t1 && t2) {
            m_pair.time1 = t1;
            m_pair.time2 = t2;
        }
        m_pair.price1 = SafePrice(view->YToPrice(view->PriceToY(m_pair.price1) + dy));
        m_pair.price2 = SafePrice(view->YToPrice(m_y2 + dy));
    }

    // Finite prices within bounds in a block taken in.
    static void FixPair(CParamFix& fix, sAnchorPair& p)
    {
        p.price1 = FixedPrice(fix, p.price1, "Price 1");
        p.price2 = FixedPrice(fix, p.price2, "Price 2");
    }

    // The base line's price at the time's x, with the tool's digits.
    QString BaseLinePriceText(FILETIME time, const CChartObjectView* view) const
    {
        const int x = view ? BoundedInt(view->TimeToX(time, 0)) : m_x1;
        return FormatNumber(SafePrice(float(PairLinePrice(x, m_x1, m_x2, m_pair.price1, m_pair.price2))), GetDigits());
    }

    sAnchorPair& m_pair;
    float m_fx1 = 0, m_fx2 = 0;
    int m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
    double m_slope = 1.0;
    bool m_shown = false;

private:
    bool m_orderAnchors;
    bool m_wholeMoves;
    bool m_rubberBand;
};

} // namespace kh

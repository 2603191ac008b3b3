#pragma once
// What the two-anchor Fibonacci kinds share (retracement, fan, DiNapoli retracement, spiral) on
// the anchor base: the hit test on the anchors and the base line through them, the base line as
// rubber band and drag preview, the whole move, and the base line's price under the cursor.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <QString>

#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "tools/kit/anchortool.h"

namespace kh {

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

class CAnchorPairTool : public CAnchorTool {
public:
    // One more swing width right of anchor 2.
    FILETIME GetLastTime() override { return Time(1); }
    FILETIME GetEndTime() const override { return SwingEndTime(Time(1), Time(2)); }
    void UpdateCaption() override {}

    bool AddPoint(FILETIME time, float value, int snap) override { return AddAnchorClick(time, value, snap); }

    int CheckPoint(int, int x, int y, CChartObjectView* view) override
    {
        return MissesRightOf(x) ? 0 : CheckWhole(x, y, view, Pixels().slope);
    }

    // A line from anchor 1 to the pointer while the second anchor is awaited.
    void DrawRubberBand(Gdi& dc, int x, int, float value, IChartWindow* chart) override
    {
        CChartObjectView* view = GetCurrentView();
        if (!m_rubberBand || CreationStage() == 0 || !view || !view->GetPane() || !chart)
            return;
        dc.Line(BoundedInt(chart->TimeToBarCentreX(Time(1), 0)), view->PriceToY(Price(1)), x + 1, view->PriceToY(value));
    }

    // The base line as it would lie after the drop.
    void DrawDragPreview(Gdi& dc, int x, int y, float) override
    {
        switch (HitPart()) {
        case 1:
            dc.Line(x, y, X(2), Y(2));
            break;
        case 2:
            dc.Line(X(1), Y(1), x, y);
            break;
        default: {
            const int dx = x - m_dragX, dy = y - m_dragY;
            dc.Line(X(1) + dx, Y(1) + dy, X(2) + dx, Y(2) + dy);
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
        : CAnchorTool(host, descriptor, &pair, param, appearance, {.count = 2, .ordered = options.orderAnchors}),
          m_wholeMoves(options.wholeMoves), m_rubberBand(options.rubberBand)
    {
    }

    // A kind that is not hit right of its anchors says so here.
    virtual bool MissesRightOf(int) const { return false; }
    int RightAnchorX() const { return std::max(X(1), X(2)); }

    void Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) override
    {
        if (!view || !view->GetChart() || DropAnchor(part, time, value, snap) || !m_wholeMoves)
            return;
        const int dx = x - m_dragX, dy = y - m_dragY;
        std::array<FILETIME, 2> t;
        const bool onBars = MovedTimes(*view, 2, dx, false, t);
        const float p1 = SafePrice(view->YToPrice(view->PriceToY(Price(1)) + dy));
        const float p2 = SafePrice(view->YToPrice(Y(2) + dy));
        SetAnchor(1, onBars ? t[0] : Time(1), p1);
        SetAnchor(2, onBars ? t[1] : Time(2), p2);
    }

    // The base line's price at the time's x, with the tool's digits.
    QString BaseLinePriceText(FILETIME time, const CChartObjectView* view) const
    {
        const int x = view ? BoundedInt(view->TimeToX(time, 0)) : X(1);
        return FormatNumber(SafePrice(float(PairLinePrice(x, X(1), X(2), Price(1), Price(2)))), GetDigits());
    }

private:
    bool m_wholeMoves;
    bool m_rubberBand;
};

} // namespace kh

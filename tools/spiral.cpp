/*
 * Computes a logarithmic spiral as a list of pixel vertices and paints it as one polyline behind a
 * straight anchor line. The maths sits in free functions on plain integers, so it needs no chart.
 * Paint places the anchors first, then passes their pixels to Points, which takes its start from
 * StartAngle and its widening from Growth.
 */
#include "tools/spiral.h"

#include <cmath>
#include <cstring>

#include "chart/model/kinds.h"

namespace kh {

double spiral::Growth()
{
    // Negative, about -0.306, because Points runs t downwards: at t = -pi/2 the factor exp(b * t)
    // is about 1.618.
    static const double b = 2 * std::log(1 / ((std::sqrt(5.0) + 1) * 0.5)) / kPi;
    return b;
}

double spiral::StartAngle(int dx, int dy)
{
    // atan covers only the right half plane, so dx < 0 adds pi: (-10, 10) gives -0.785 + 3.142 =
    // 2.356. A zero dx would divide by zero and is answered first.
    if (dx == 0)
        return dy < 0 ? -1.57079632679485 : 1.57079632679485;
    return std::atan(double(dy) / dx) + (dx < 0 ? kPi : 0);
}

std::vector<QPoint> spiral::Points(int x1, int y1, int x2, int y2, bool reverse)
{
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    const double r0 = std::sqrt(dx * dx + dy * dy);
    std::vector<QPoint> points;
    if (r0 == 0)
        return points;
    const double start = StartAngle(x2 - x1, y2 - y1), m = reverse ? -1 : 1, b = Growth();
    double t = 0;
    for (int i = 0; i < kMaxSteps; ++i) {
        // Stepping before use leaves anchor 2 itself out. From r0 = 100 the radius passes 500 at
        // step 53, so 52 vertices result; from about 485 pixels up there are none.
        t -= 0.1;
        const double r = r0 * std::exp(b * t);
        if (r > kMaxRadius)
            break;
        const double angle = m * t + start;
        points.push_back({BoundedInt(std::cos(angle) * r + x1), BoundedInt(std::sin(angle) * r + y1)});
    }
    return points;
}

const sToolDescriptor CToolSpiral::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolSpiral",
    .headerName = u"Fibo Spiral",
    .nameString = u"Fibo Spiral",
    .kindName = u"Fibo Spiral",
    .paramDefault = u"SpiralParam",
    .appearanceDefault = u"SpiralAppearance",
    .paramSize = sizeof(sSpiralParam),
    .appearanceSize = sizeof(sSpiralAppearance),
    .hasScaleName = false,
    .command = 32877,
    .cursor = 301,
    .ui = ToolCommandUi(80, u"Fibo Spiral", 0),
};

CToolSpiral::CToolSpiral(IChartHost& host)
    : CAnchorPairTool(host, kDescriptor, m_param.anchors, &m_param, &m_appearance, {.wholeMoves = false, .rubberBand = false})
{
    // Runs in the body because the base constructor gets the blocks' addresses before their
    // defaults are set.
    Construct();
}

void CToolSpiral::FixParams(CParamFix& fix) const
{
    FixAnchorPrices(fix);
}

QString CToolSpiral::GetCursorValueAsText(const QString&, FILETIME time, CChartObjectView* view)
{
    return QStringLiteral("Fibo Spiral\n\n") + BaseLinePriceText(time, view);
}

void CToolSpiral::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    if (!PlaceAnchors(view))
        return;
    sSpiralAppearance a;
    const std::vector<uint8_t> block = AppearanceBlockOf(view);
    std::memcpy(&a, block.data(), sizeof a);
    const GdiPen old = dc.SelectPen(GdiPen::Solid(a.lineColor, PenWidth(float(std::min<uint32_t>(a.width, 100)), view)));
    dc.Line(X(1), Y(1), X(2), Y(2));
    const std::vector<QPoint> turns = spiral::Points(X(1), Y(1), X(2), Y(2), m_param.reverse != 0);
    if (!turns.empty()) {
        // Relies on the pen position resting at anchor 2, where the line above ended.
        for (const QPoint& p : turns)
            dc.LineTo(p.x(), p.y());
        if (view->IsSelected()) {
            view->DrawSquareMarker(dc, X(1), Y(1), a.lineColor);
            view->DrawSquareMarker(dc, X(2), Y(2), a.lineColor);
        }
    }
    dc.SelectPen(old);
}

} // namespace kh

KH_TOOL_KIND(kh::CToolSpiral, kh::CToolSpiral::kTypeId);

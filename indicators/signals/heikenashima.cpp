/*
 * Builds smoothed candles from four averaged price series and draws them over the source. Compute
 * passes the inputs to CalcHeikenAshiMA, which runs the candle recursion and then, if a step is
 * set, flattens small changes. The wick ends are stored by direction instead of as high and low,
 * and Paint picks its colour from their order, so code that reads these two outputs has to allow
 * for either order. Painting, range, hit test and cursor text read the outputs under the buffer
 * lock.
 */
#include "indicators/signals/heikenashima.h"

#include <algorithm>
#include <cmath>

#include "chart/model/gdi.h"
#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/averages/blocks.h"

namespace kh {

namespace {
// The candles are drawn by the kind itself.
constexpr sOutputLine kHeikenAshiOutputs[] = {
    {u"Open", -1}, {u"High", -1}, {u"Low", -1}, {u"Close", -1},
};
// These are output indices, in the order of kHeikenAshiOutputs; GetSeries also relies on the first
// three being consecutive.
enum { kOpen, kEnd1, kEnd2, kClose };
} // namespace

const sIndicatorDescriptor CHeikenAshiMA::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CHeikenAshiMA",
    .displayName = u"Heiken Ashi MA",
    .catalogue = {kCatalogueGeneral, 5, u"Heiken Ashi MA"},
    .key = u"Heiken Ashi MA",
    .stem = u"HeikenAshiMA",
    .paramSize = sizeof(sHeikenAshiMAParam),
    .appearanceSize = sizeof(sHeikenAshiMALook),
    .outputs = kHeikenAshiOutputs,
    .defaultLine = kClose,
    .ui = eUi::Editor,
    .helpContext = 107,
    .sheetCaption = u"Heiken Ashi MA Properties",
};

void CalcHeikenAshiMA(std::span<const float> o, std::span<const float> h, std::span<const float> l,
                      std::span<const float> c, const sHeikenAshiOut& out, const sHeikenAshiMAParam& p, int digits)
{
    const size_t n = std::min({o.size(), h.size(), l.size(), c.size(), out.open.size(), out.end1.size(),
                               out.end2.size(), out.close.size()});
    // The seeding below writes index 0, so an empty input has to leave here.
    if (n == 0)
        return;
    std::vector<float> mo(n), mh(n), ml(n), mc(n);
    const FloatIn in[] = {o.first(n), h.first(n), l.first(n), c.first(n)};
    const FloatOut averages[] = {mo, mh, ml, mc};
    CalcMovingAverages(in, averages, p.length, p.type);
    // Bar 0 takes the raw prices, because the recursion needs a previous candle to start from.
    out.open[0] = o[0];
    out.end1[0] = h[0];
    out.end2[0] = l[0];
    out.close[0] = c[0];
    for (size_t i = 1; i < n; ++i) {
        // The open is the midpoint of the previous candle's body: 10 and 12 give 11. It reads the
        // unfiltered outputs, which is why the step filter runs in a later pass.
        const float open = (out.open[i - 1] + out.close[i - 1]) * 0.5f;
        const float close = (mo[i] + mh[i] + ml[i] + mc[i]) * 0.25f;
        // The averaged high may lie below the new open or close, so the wick is stretched to cover
        // the body.
        const float hi = std::max({open, close, mh[i]});
        const float lo = std::min({open, close, ml[i]});
        const bool rising = open < close;
        out.open[i] = open;
        out.close[i] = close;
        // With open 11, close 11.5, high 13 and low 10 the candle rises, so end1 is 10 and end2 is
        // 13; a falling candle would store 13 and 10. Equal open and close count as falling.
        out.end1[i] = rising ? lo : hi;
        out.end2[i] = rising ? hi : lo;
    }
    if (p.step <= 0)
        return;
    // One point is the last displayed decimal place: 4 digits give 0.0001, so a step of 5 makes
    // the threshold 0.0005.
    float point = 1.0f;
    for (int d = 0; d < std::min(digits, 9); ++d)
        point /= 10.0f;
    const float threshold = float(p.step) * point;
    for (size_t j = 1; j < n; ++j)
        for (std::span<float> v : {out.open, out.end1, out.end2, out.close})
            if (std::fabs(v[j] - v[j - 1]) < threshold)
                v[j] = v[j - 1];
}

CHeikenAshiMA::CHeikenAshiMA(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    // Runs in the body because the parameter and look defaults are not yet set when the base is
    // constructed.
    Construct();
}

void CHeikenAshiMA::FixParams(CParamFix& fix) const
{
    fix.Length(fix.Block<sHeikenAshiMAParam>().length, "Length");
}

QString CHeikenAshiMA::MakeLabel() const
{
    return averages::MethodLabel(m_param.type, m_param.length, 5) + QStringLiteral(", %1").arg(m_param.step);
}

void CHeikenAshiMA::Compute()
{
    // Every input is needed: a source without one of them leaves the outputs as they were.
    const std::span<const float> c = SeriesInput(), o = Input(m_param.open), h = Input(m_param.high),
                                 l = Input(m_param.low);
    if (c.empty() || o.empty() || h.empty() || l.empty())
        return;
    CalcHeikenAshiMA(o, h, l, c, {Output(kOpen), Output(kEnd1), Output(kEnd2), Output(kClose)}, m_param, GetDigits());
}

const float* CHeikenAshiMA::GetSeries(int line) const
{
    // Any line outside the first three, negative ones included, gives the close.
    return CKitIndicator::GetSeries(line >= kOpen && line <= kEnd2 ? line : kClose);
}

// Both ends of every wick widen the range (a rising candle holds its high end in the second).
void CHeikenAshiMA::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int&)
{
    std::lock_guard g(BufferLock());
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
    // Without a visible range the caller's min and max stay as they came in; the loop below only
    // ever widens them.
    if (m_firstVisible < 0 || m_lastVisible < 0)
        return;
    for (int line : {kEnd1, kEnd2}) {
        const std::span<const float> out = OutputValues(line);
        const int end = std::min(m_lastVisible + 1, int(out.size()));
        for (int i = std::max(m_firstVisible, 0); i < end; ++i)
            if (std::isfinite(out[size_t(i)])) {
                min = std::min(min, out[size_t(i)]);
                max = std::max(max, out[size_t(i)]);
            }
    }
}

void CHeikenAshiMA::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    std::lock_guard g(BufferLock());
    if (!PaintBegins(first, last, view))
        return;
    if (m_firstVisible < 0 || m_lastVisible < 0)
        return;
    const sHeikenAshiMALook a = LookOf<sHeikenAshiMALook>(view);
    // Half the body's width in pixels, truncated twice: a bar width of 9 gives int(4.5) = 4, then
    // 2, so the body spans 5 pixels from x - 2 to x + 2.
    const int q = int(view->GetBarWidth() * 0.5f) / 2;
    // The cap is applied before the conversion to int, so a huge float cannot overflow it; zero,
    // negative and NaN widths give 0.
    const int width = a.width > 0 ? int(std::min(a.width, 100.0f)) : 0;
    const GdiPen upPen = GdiPen::Cosmetic(PenSolid, width, a.up), downPen = GdiPen::Cosmetic(PenSolid, width, a.down);
    view->ClipToPlotArea(dc);
    // Selecting a first pen and brush yields the previous ones, which are put back after the loop.
    const GdiPen oldPen = dc.SelectPen(upPen);
    const GdiBrush oldBrush = dc.SelectBrush(GdiBrush::Solid(a.up));
    const std::span<const FILETIME> times = GetTimes();
    const std::span<const float> open = OutputValues(kOpen), e1 = OutputValues(kEnd1), e2 = OutputValues(kEnd2),
                                 close = OutputValues(kClose);
    const int end = std::min({m_lastVisible + 1, int(times.size()), int(open.size()), GetBarCount()});
    for (int i = std::max(m_firstVisible, 0); i < end; ++i) {
        const size_t k = size_t(i);
        const int x = int(view->TimeToX(times[k], GetPeriod()));
        const int yo = view->PriceToY(open[k]), y1 = view->PriceToY(e1[k]), y2 = view->PriceToY(e2[k]),
                  yc = view->PriceToY(close[k]);
        // Direction comes from the order of the wick ends, not from open and close; equal ends are
        // drawn as falling.
        if (e2[k] > e1[k]) {
            dc.SelectPen(upPen);
            dc.SelectBrush(GdiBrush::Solid(a.up));
            dc.Line(x, y2, x, y1);
            // The close is the upper edge of a rising body. The added 1 is there because a GDI
            // rectangle leaves out its right and bottom edges.
            dc.Rectangle(x - q, yc, x + q + 1, yo + 1);
        } else {
            dc.SelectPen(downPen);
            dc.SelectBrush(GdiBrush::Solid(a.down));
            dc.Line(x, y1, x, y2);
            dc.Rectangle(x - q, yo, x + q + 1, yc + 1);
        }
    }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
    view->ClipToPane(dc);
}

int CHeikenAshiMA::CheckPoint(int bar, int, int y, CChartObjectView* view)
{
    std::lock_guard g(BufferLock());
    const std::span<const float> e1 = OutputValues(kEnd1), e2 = OutputValues(kEnd2);
    // Bar 0 only seeds the recursion and is never hit.
    if (!view || bar < 1 || bar >= GetBarCount() || size_t(bar) >= e1.size())
        return 0;
    const int y1 = view->PriceToY(e1[size_t(bar)]), y2 = view->PriceToY(e2[size_t(bar)]);
    // The order of the ends changes with direction, so both are sorted first. The horizontal
    // position is not tested; the caller's bar index stands for it.
    return y >= std::min(y1, y2) && y <= std::max(y1, y2) ? 1 : 0;
}

QString CHeikenAshiMA::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view)
{
    const int bar = FindBar(barTime);
    if (view && view->IsChartLocked())
        SetTexts(GetName(), QStringLiteral("Locked"));
    std::lock_guard g(BufferLock());
    auto at = [&](int line) {
        const std::span<const float> out = OutputValues(line);
        return FormatNumber(bar >= 0 && size_t(bar) < out.size() && bar < GetBarCount() ? out[size_t(bar)] : 0.0f,
                            GetDigits());
    };
    return heading + QLatin1Char('\n') + GetLabel() + QLatin1String("\n\nOpen:  ") + at(kOpen) +
           QLatin1String("\nHigh:  ") + at(kEnd1) + QLatin1String("\nLow:   ") + at(kEnd2) + QLatin1String("\nClose: ") +
           at(kClose);
}

COLORREF CHeikenAshiMA::GetColor() const
{
    const CChartObjectView* view = GetCurrentView();
    // Two colours are in use, and the rising one represents the object; without a current view
    // there is none.
    return view ? LookOf<sHeikenAshiMALook>(view).up : kNoColor;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CHeikenAshiMA, kh::CHeikenAshiMA::kTypeId);

/*
 * Turns close, high and low into two trailing stop lines, of which a bar carries at most one, and
 * draws them over the price. Compute hands the inputs and work arrays to CalcATRXStops, which
 * first fills the true ranges and their average, then walks the bars with a direction that decides
 * which output gets the stop and which gets 0. The scale, the painting and the cursor text read
 * that 0 as no line, so a change of the mark has to reach all of them.
 */
#include "indicators/volatility/atrx.h"

#include <cmath>
#include <cstddef>

#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kATRXOutputs[] = {
    {u"ATRX 1", offsetof(sATRXAppearance, longStop), eWidth::F32, CIndicator::kLine, u"ATRX: ", nullptr},
    {u"ATRX 2", offsetof(sATRXAppearance, shortStop), eWidth::F32, CIndicator::kLine, u"ATRX: ", nullptr},
};
} // namespace

const sIndicatorDescriptor CATRX::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CATRX",
    .displayName = u"ATRX (ATR Trailing Stop)",
    .catalogue = {kCatalogueTrend, 2, u"ATRX (ATR Trailing Stop)"},
    .key = u"ATRX (ATR Trailing Stop)",
    .stem = u"ATRX",
    .paramSize = sizeof(sATRXParam),
    .appearanceSize = sizeof(sATRXAppearance),
    .outputs = kATRXOutputs,
    .widthAtLeastOne = false,
    .priceMarkers = 2,
    .sheetCaption = u"ATRX (ATR Trailing Stop)",
};

void CalcATRXStops(std::span<const float> close, std::span<const float> high, std::span<const float> low,
                   std::span<float> longStop, std::span<float> shortStop, const sATRXParam& p, std::vector<float>& tr,
                   std::vector<float>& atr)
{
    const size_t n = std::min({close.size(), high.size(), low.size(), longStop.size(), shortStop.size()});
    if (n == 0 || p.period < 1)
        return;
    // A plain average of the last `period` true ranges, divided by the period from the first bar.
    tr.assign(n, 0.0f);
    atr.assign(n, 0.0f);
    const size_t period = size_t(p.period);
    double sum = 0;
    for (size_t j = 1; j < n; ++j) {
        // The true range is the widest of three gaps: a high of 12, a low of 10 and a previous
        // close of 9 give max(2, 3, 1) = 3. Bar 0 has no previous close, so the loop starts at 1
        // and tr[0] stays 0.
        tr[j] = std::max({std::fabs(high[j] - low[j]), std::fabs(close[j - 1] - high[j]), std::fabs(close[j - 1] - low[j])});
        sum += tr[j];
        if (j >= period)
            sum -= tr[j - period];
        // With a period of 3, true ranges of 0, 2, 4, 6, 8 give 0, 0.67, 2, 4, 6; the first bars
        // come out low because the sum still holds fewer ranges than it is divided by.
        atr[j] = float(sum / double(period));
    }
    const int64_t back = std::max<int64_t>(p.barsBack, 0);
    // At most barsBack + 1 bars run the stops: 2000 bars with barsBack 1000 start at 999, while
    // 500 bars start at 1, the lowest start allowed because the seeding reads bar start - 1.
    // Signed 64-bit arithmetic lets the difference go negative, where an unsigned size would wrap
    // to a huge start.
    const size_t start = size_t(std::max<int64_t>(1, int64_t(n) - back - 1));
    // Bars before the start get the no-line mark in both outputs, as the loop below never reaches
    // them.
    std::fill_n(longStop.begin(), std::min(start, n), 0.0f);
    std::fill_n(shortStop.begin(), std::min(start, n), 0.0f);
    const float f = p.factor;
    float up = 0, dn = 0;
    int dir = 1;
    // After a flip the new stop starts from its own first bar's candidate, whatever the size or
    // sign of the prices.
    bool fresh = false;
    for (size_t j = start; j < n; ++j) {
        const float price = p.typicalPrice ? (high[j] + low[j] + close[j]) / 3.0f : close[j];
        if (j == start) {
            up = close[j] - f * atr[j];
            dn = close[j] + f * atr[j];
            // A falling upper band starts short: closes of 10 then 9, with f * atr at 3 both
            // times, compare 13 > 12 and give -1. A tie starts long.
            dir = close[j - 1] + f * atr[j - 1] > close[j] + f * atr[j] ? -1 : 1;
        }
        const float candLong = price - f * atr[j], candShort = price + f * atr[j];
        if (dir == 1) {
            // The long stop only rises within a trade: with up at 95, a candidate of 94 is dropped
            // and one of 96 taken. After a flip the old up belongs to an earlier trade, so fresh
            // takes the candidate without comparing.
            if (fresh || candLong > up)
                up = candLong;
            fresh = false;
            longStop[j] = up;
            shortStop[j] = 0;
            // The crossing bar keeps its long stop and the short stop begins on the next bar. A
            // low that just touches the stop does not flip.
            if (longStop[j] > low[j]) {
                dir = -1;
                fresh = true;
            }
        } else {
            if (fresh || dn > candShort)
                dn = candShort;
            fresh = false;
            shortStop[j] = dn;
            longStop[j] = 0;
            if (high[j] > shortStop[j]) {
                dir = 1;
                fresh = true;
            }
        }
    }
}

CATRX::CATRX(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    Construct();
    SetShortName(QStringLiteral("ATRX"));
}

void CATRX::FixParams(CParamFix& fix) const
{
    sATRXParam& p = fix.Block<sATRXParam>();
    fix.Length(p.period, "Period");
    fix.Range(p.barsBack, "Bars Back", 0, INT32_MAX);
    fix.Finite(p.factor, "Factor");
}

QString CATRX::MakeLabel() const
{
    return QString::asprintf("%d, %d, %1.3f", m_param.period, m_param.barsBack, double(m_param.factor));
}

void CATRX::Compute()
{
    CalcATRXStops(Input(m_param.close), Input(m_param.high), Input(m_param.low), Output(0), Output(1), m_param, m_tr,
                  m_atr);
}

void CATRX::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int&)
{
    std::lock_guard g(BufferLock());
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
    if (m_firstVisible < 0 || m_lastVisible < 0)
        return;
    for (int l = 0; l < 2; ++l) {
        const std::span<const float> out = OutputValues(l);
        const int end = std::min({m_lastVisible, GetBarCount() - 1, int(out.size()) - 1});
        for (int i = m_firstVisible; i <= end; ++i) {
            const float v = out[size_t(i)];
            // Zeros would drag the price scale down to 0, so they are skipped. min and max are
            // only widened from what the caller passed in, and stay as they were if no stop is
            // visible.
            if (v != 0 && std::isfinite(v)) {
                min = std::min(min, v);
                max = std::max(max, v);
            }
        }
    }
}

void CATRX::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const std::span<const FILETIME> times = GetTimes();
    if (times.empty() || m_firstVisible < 0 || m_lastVisible < 0)
        return;
    const std::span<const uint8_t> appearance = AppearanceOf(view);
    view->ClipToPlotArea(dc);
    const GdiPen old = dc.Pen();
    const int end = std::min({m_lastVisible, n - 1, int(times.size()) - 1});
    for (int l = 0; l < 2; ++l) {
        const sPaintLine line = LineOf(l, appearance);
        dc.SelectPen(GdiPen::Geometric(PenStyleOf(line.penStyle), PaintWidth(line.width, *view, false), line.lineColor));
        const std::span<const float> out = OutputValues(l);
        bool inSegment = false;
        for (int i = m_firstVisible; i <= end; ++i) {
            if (out[size_t(i)] == 0) {
                inSegment = false;  // no stop here: the line breaks
                continue;
            }
            const int x = BoundedInt(view->TimeToX(times[size_t(i)], GetPeriod()));
            const int y = view->PriceToY(out[size_t(i)]);
            if (inSegment)
                dc.LineTo(x, y);
            else
                dc.MoveTo(x, y);
            inSegment = true;
        }
    }
    const sPaintLine first1 = LineOf(0, appearance), second = LineOf(1, appearance);
    if (view->IsSelected())
        DrawPointMarkers(dc, OutputValues(0).data(), view, first1.lineColor);
    dc.SelectPen(old);
    view->ClipToPane(dc);
    // The label of the stop in force at the last bar; the show flag is always line 1's.
    const float v1 = OutputValues(0)[size_t(n - 1)];
    if (v1 != 0)
        view->DrawPriceLabel(dc, first1.showMarker, first1.lineColor, first1.markerTextColor, v1, GetDigits());
    else
        view->DrawPriceLabel(dc, first1.showMarker, second.lineColor, second.markerTextColor,
                             OutputValues(1)[size_t(n - 1)], GetDigits());
}

QString CATRX::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view)
{
    const int bar = FindBar(barTime);
    if (view && view->IsChartLocked())
        SetLabel(QStringLiteral("Locked"));
    std::lock_guard g(BufferLock());
    // A bar that was not found, or one without a long stop, falls to the short line.
    const bool onLong = bar >= 0 && bar < GetBarCount() && OutputValues(0)[size_t(bar)] != 0;
    return heading + QLatin1Char('\n') + GetLabel() + QLatin1String("\n\nATRX: ") + ValueAt(onLong ? 0 : 1, bar);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CATRX, kh::CATRX::kTypeId);

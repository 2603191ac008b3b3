#include "indicators/oscillators/woodiescci.h"

#include <algorithm>
#include <cmath>

#include "chart/model/gdi.h"
#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "indicators/oscillators/cciwindows.h"

namespace kh {

namespace {
constexpr sOutputLine kOutputs[] = {
    {u"CCI Value", 0, eWidth::F32, CIndicator::kLine, nullptr, u"CCI"},
    {u"TCCI Value", 20, eWidth::F32, CIndicator::kLine, nullptr, u"TCCI"},
};
constexpr sDefaultLevel kLevels[] = {
    {200.0, 1.0f, 2, 0x00C800}, {100.0, 1.0f, 2, 0x006400}, {-100.0, 1.0f, 2, 0x000064}, {-200.0, 1.0f, 2, 0x0000C8}};
// Readings of one sign that start a trend, and contrary readings that end it.
constexpr int kStartRun = 6;
constexpr int kEndCount = 3;
} // namespace

const sIndicatorDescriptor CSuperWoodiesCCI::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CSuperWoodiesCCI",
    .displayName = u"Woodie's CCI",
    .catalogue = {kCatalogueOscillators, 24, u"Woodie's CCI"},
    .key = u"Woodie's CCI",
    .stem = u"SuperWoodiesCCI",
    .paramSize = sizeof(sWoodiesCCIParam),
    .appearanceSize = sizeof(sWoodiesCCIAppearance),
    .outputs = kOutputs,
    .preferredSourceLine = 6,
    .ownPane = true,
    .scaleKey = u"ScaleWoodiesCCI",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kLevels,
    .widthAtLeastOne = false,
    .sheetCaption = u"Woodie's CCI Settings",
    .nameAtom = u"WoodiesCCI",
};

void CalcWoodiesCCI(std::span<const float> x, std::span<float> out, int period)
{
    CalcWoodiesCCI(x, out, period, CCIWidthInUse());
}

void CalcWoodiesCCI(std::span<const float> x, std::span<float> out, int period, eVectorCap width)
{
    const size_t n = std::min(x.size(), out.size());
    const size_t len = size_t(std::max(period, 1));
    const float* const v = x.data();
    float* const o = out.data();
    // The bars before a whole window, one at a time; then the whole windows many at a time
    // (cciwindows.h), with the same sums in the same order, finished together in local arrays.
    for (size_t i = 0; i < std::min(n, len - 1); ++i) {
        const size_t terms = i + 1;
        float sum = 0.0f;
        for (size_t j = 0; j < terms; ++j)
            sum += v[i - j];
        const float average = sum / float(terms);
        float dev = 0.0f;
        for (size_t j = 0; j < terms; ++j)
            dev += std::fabs(v[i - j] - average);
        dev /= float(terms);
        o[i] = dev == 0.0f ? 0.0f : (v[i] - average) / (0.015f * dev);
    }
    if (n < len)
        return;
    const float terms = float(len);
    CCIBlocksOfWidth(width, x, len - 1, n, len, [v, o, terms](size_t i, size_t count, const float* centre, const float* dev) {
        float r[kCCIMaxBlock];
        for (size_t k = 0; k < count; ++k) {
            const float d = dev[k] / terms;
            r[k] = d == 0.0f ? 0.0f : (v[i + k] - centre[k]) / (0.015f * d);
        }
        std::copy_n(r, count, o + i);
    });
}

void CalcWoodiesTrend(std::span<const float> cci, std::span<float> trend)
{
    const size_t n = std::min(cci.size(), trend.size());
    if (n == 0)
        return;
    int s = 0, up = 0, down = 0, against = 0;
    trend[0] = 0.0f;
    for (size_t i = 1; i < n; ++i) {
        const float v = cci[i];
        // Contrary readings count against a trend; inside an up trend the up run is not built.
        bool buildUpRun = true;
        if (s == -1 && v > 0) {
            if (++against == kEndCount)
                s = against = 0;
        } else if (s == 1 && v < 0) {
            if (++against == kEndCount)
                s = against = 0;
            else
                buildUpRun = false;
        } else if (s == 1) {
            buildUpRun = false;
        }
        if (buildUpRun && v > 0) {
            down = 0;
            if (++up == kStartRun)
                s = 1, up = 0;
        }
        if (s >= 0 && v < 0) {
            up = 0;
            if (++down == kStartRun)
                s = -1, down = 0;
        }
        // A reading of exactly 0 neither counts nor breaks a run.
        if (v > 0)
            down = 0;
        else if (v < 0)
            up = 0;
        trend[i] = float(s);
    }
}

CSuperWoodiesCCI::CSuperWoodiesCCI(IChartHost& host) : COscillatorKind(host, kDescriptor, &m_param, &m_appearance, {})
{
    Construct();
}

void CSuperWoodiesCCI::FixParams(CParamFix& fix) const
{
    // 0 and below have a meaning (the bar alone); only windows past the bound are brought back.
    sWoodiesCCIParam& p = fix.Block<sWoodiesCCIParam>();
    fix.Length(p.cciPeriod, "CCI Period", INT32_MIN);
    fix.Length(p.tcciPeriod, "TCCI Period", INT32_MIN);
    fix.Length(p.lsmaPeriod, "LSMA Period", INT32_MIN);
}

void CSuperWoodiesCCI::Compute()
{
    // Painting reads the work series under the same lock.
    std::lock_guard g(BufferLock());
    const std::span<const float> x = SeriesInput();
    const std::span<float> cci = Output(0);
    CalcWoodiesCCI(x, cci, m_param.cciPeriod);
    CalcWoodiesCCI(x, Output(1), m_param.tcciPeriod);
    m_trend.assign(x.size(), 0.0f);
    m_lsma.assign(x.size(), 0.0f);
    m_input.assign(x.begin(), x.end());
    CalcWoodiesTrend(cci, m_trend);
    CalcMovingAverage(x, m_lsma, float(m_param.lsmaPeriod), 4, 0.0f, 0);
}

CKitIndicator::sPaintLine CSuperWoodiesCCI::PaintLineOf(int line, std::span<const uint8_t> appearance) const
{
    // Only the CCI has a value label; the TCCI's show flag is kept but draws nothing.
    sPaintLine p = LineOf(line, appearance);
    if (line == 1)
        p.showMarker = 0;
    return p;
}

void CSuperWoodiesCCI::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    if (m_firstVisible < 0 || m_lastVisible < 0)
        return;
    const sWoodiesCCIAppearance a = LookOf<sWoodiesCCIAppearance>(view);
    const std::span<const FILETIME> times = GetTimes();
    const std::span<const float> cci = OutputValues(0);
    const int end = std::min({m_lastVisible, n - 1, int(times.size()) - 1, int(m_trend.size()) - 1,
                              int(m_lsma.size()) - 1, int(m_input.size()) - 1});
    const int y0 = view->PriceToY(0.0f);
    auto xOf = [&](int i) { return int(std::floor(view->TimeToX(times[size_t(i)], GetPeriod()) + 0.5f)); };
    view->ClipToPlotArea(dc);
    const GdiPen oldPen = dc.SelectPen(GdiPen::Null());
    const GdiBrush oldBrush = dc.Brush();
    // The histogram: the bar a trend starts on in the TCCI colour, then the trend's colours.
    for (int i = std::max(m_firstVisible, 0); i <= end; ++i) {
        const float t = m_trend[size_t(i)], tp = i > 0 ? m_trend[size_t(i - 1)] : 0.0f, v = cci[size_t(i)];
        COLORREF c = a.neutral;
        if (i == 0)
            c = a.neutral;
        else if ((t > 0.5f && tp < 0.5f) || (t < -0.5f && tp > -0.5f))
            c = a.tcci.lineColor;
        else if (t > 0.5f && v > 0)
            c = a.trendUp;
        else if (t < -0.5f && v < 0)
            c = a.trendDown;
        if (!std::isfinite(v))
            continue;
        const int x = xOf(i), y = view->PriceToY(v);
        dc.SelectBrush(GdiBrush::Solid(c));
        dc.Rectangle(x - 2, std::min(y, y0), x + 2, std::max(y, y0) + 1);
    }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
    view->ClipToPane(dc);
    CKitIndicator::Paint(dc, first, last, view);
    // The strip along the zero line: input at or above its least-squares average is Trend Up.
    view->ClipToPlotArea(dc);
    dc.SelectPen(GdiPen::Null());
    const int half = std::max(int(view->GetBarWidth() * 0.5f), 1);
    for (int i = std::max(m_firstVisible, 0); i <= end; ++i) {
        const int x = xOf(i);
        dc.SelectBrush(GdiBrush::Solid(m_input[size_t(i)] >= m_lsma[size_t(i)] ? a.trendUp : a.trendDown));
        dc.Rectangle(x - half, y0 - 1, x + half, y0 + 2);
    }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
    view->ClipToPane(dc);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CSuperWoodiesCCI, kh::CSuperWoodiesCCI::kTypeId);

#include "indicators/macd/kamabinary.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "chart/model/kinds.h"
#include "chart/model/signal.h"
#include "indicators/averages/kamacalc.h"

namespace kh {

namespace {
constexpr sOutputLine kKAMABinaryOutputs[] = {
    {u"Value", offsetof(sKAMABinaryAppearance, line), eWidth::F32, CIndicator::kLine, u"KAMA Binary Wave: ", u"Value"}};
constexpr sDefaultLevel kKAMABinaryLevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor CKAMABinary::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CKAMABinary",
    .displayName = u"KAMA Binary Wave",
    .catalogue = {kCatalogueTrend, 12, u"KAMA Binary Wave"},
    .key = u"KAMA Binary Wave",
    .stem = u"KAMABinary",
    .paramSize = sizeof(sKAMABinaryParam),
    .appearanceSize = sizeof(sKAMABinaryAppearance),
    .outputs = kKAMABinaryOutputs,
    .ownPane = true,
    .scaleKey = u"Scale100",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kKAMABinaryLevels,
    .valueChange = false,
    .sheetCaption = u"KAMA Binary Wave Settings",
    .nameAtom = u"KAMA",
};

void CalcKAMABinary(std::span<const float> x, std::span<float> wave, int n, double filter)
{
    const size_t bars = std::min(x.size(), wave.size());
    if (n < 1 || bars == 0)
        return;
    std::vector<float> k(bars);
    CalcKAMA(x.first(bars), k, n);
    const size_t warm = std::min(size_t(n), bars);
    for (size_t i = 0; i < warm; ++i)
        wave[i] = 0.0f;
    float low = x[warm - 1], high = x[warm - 1];
    for (size_t i = warm; i < bars; ++i) {
        float squares = 0.0f;
        for (size_t j = i - size_t(n) + 1; j <= i; ++j) {
            const float d = k[j] - k[j - 1];
            squares += d * d;
        }
        const float threshold = float(std::sqrt(double(squares / float(n))) * filter / 100.0);
        if (k[i] < k[i - 1])
            low = k[i];
        if (k[i] > k[i - 1])
            high = k[i];
        wave[i] = k[i] - low > threshold ? 1.0f : high - k[i] > threshold ? -1.0f : 0.0f;
    }
}

CKAMABinary::CKAMABinary(IChartHost& host) : CSourceGlyphKind(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

// A period of 1..100000 (below 1 the window would reach before bar 0) and a finite filter.
void CKAMABinary::FixParams(CParamFix& fix) const
{
    sKAMABinaryParam& p = fix.Block<sKAMABinaryParam>();
    fix.Length(p.period, "Period");
    fix.Finite(p.filter, "Filter");
}

QString CKAMABinary::MakeLabel() const
{
    return QStringLiteral("Period: %1, Filter: %2 %").arg(m_param.period).arg(m_param.filter, 0, 'f', 2);
}

void CKAMABinary::Compute() { CalcKAMABinary(SeriesInput(), Output(0), m_param.period, m_param.filter); }

// Entries into +1 and −1 and exits from them, on the bar the wave changes state.
void CKAMABinary::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    CKitIndicator::Paint(dc, first, last, view);
    const sKAMABinaryAppearance a = LookOf<sKAMABinaryAppearance>(view);
    PaintSourceGlyphs(dc, a.showSignals ? view : nullptr, 1, [&](int bar, int yHigh, int yLow, std::vector<sGlyph>& glyphs) {
        const std::span<const float> w = OutputValues(0);
        if (size_t(bar) >= w.size())
            return;
        const float now = w[size_t(bar)], before = w[size_t(bar) - 1];
        const bool flat = now > -0.5f && now < 0.5f;
        if (now > 0.5f && before < 0.5f)
            glyphs.push_back({CSignal::kArrowUp, a.buy, false, yLow + 5});
        if (flat && before > 0.5f)
            glyphs.push_back({CSignal::kExitAbove, a.buy, true, yHigh - 5});
        if (now < -0.5f && before > -0.5f)
            glyphs.push_back({CSignal::kArrowDown, a.sell, true, yHigh - 5});
        if (flat && before < -0.5f)
            glyphs.push_back({CSignal::kExitBelow, a.sell, false, yLow + 5});
    });
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CKAMABinary, kh::CKAMABinary::kTypeId);

#include "indicators/macd/macddiamond.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "chart/model/kinds.h"
#include "chart/model/signal.h"
#include "indicators/macd/macdcalc.h"
#include "indicators/macd/macdpaint.h"

namespace kh {

namespace {
// The difference is drawn by the kind itself; the signal marks are not drawn as lines.
constexpr sOutputLine kMACDDiamondOutputs[] = {
    {u"MACD", offsetof(sMACDDiamondAppearance, macd), eWidth::I32, CIndicator::kLine, u"MACD D: ", u"MACD Diamond"},
    {u"MACD Signal", offsetof(sMACDDiamondAppearance, signal), eWidth::I32, CIndicator::kLine, u"  [Signal]: ", u"Signal"},
    {u"MACD Difference", -1, eWidth::I32, CIndicator::kHistogram, nullptr, nullptr},
    {u"Buy Signals", -1, eWidth::I32, CIndicator::kDots, nullptr, nullptr, false},
    {u"Sell Signals", -1, eWidth::I32, CIndicator::kDots, nullptr, nullptr, false},
};
constexpr sDefaultLevel kMACDDiamondLevels[] = {{0.0, 1.0f, 2, 0x323232}};

// One side's run of differences beyond 0 and the extreme of 0 and the run's values.
struct sRun {
    int64_t length = 0;
    double extreme = 0;
};

// Moves the run to bar i: reset, grown by d[i], or (neither) slid one bar on at its length.
void StepRun(sRun& r, std::span<const float> d, size_t i, bool reset, bool grow, bool low)
{
    auto pick = [low](double a, double b) { return low ? std::min(a, b) : std::max(a, b); };
    if (reset) {
        r = {};
    } else if (grow) {
        ++r.length;
        r.extreme = pick(r.extreme, d[i]);
    } else if (r.length > 0) {
        r.extreme = 0;
        for (size_t j = i + 1 - size_t(r.length); j <= i; ++j)
            r.extreme = pick(r.extreme, d[j]);
    }
}
} // namespace

const sIndicatorDescriptor CMACDDiamond::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CMACDDiamond",
    .displayName = u"MACD Diamond",
    .catalogue = {kCatalogueOscillators, 9, u"MACD Diamond"},
    .key = u"MACD Diamond",
    .stem = u"MACDD",
    .paramSize = sizeof(sMACDDiamondParam),
    .appearanceSize = sizeof(sMACDDiamondAppearance),
    .outputs = kMACDDiamondOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleMACD",
    .levels = kMACDDiamondLevels,
    .valueChange = false,
    .sheetCaption = u"MACD Diamond Settings",
    .nameAtom = u"MACDD",
};

void CalcMACDDiamondSignals(std::span<const float> d, std::span<float> buy, std::span<float> sell, const sDiamondBands& b)
{
    const size_t n = std::min({d.size(), buy.size(), sell.size()});
    if (n == 0)
        return;
    sRun down, up;
    bool buyArmed = false, buyDone = false, sellArmed = false, sellDone = false;
    buy[0] = sell[0] = 0.0f;
    for (size_t i = 1; i < n; ++i) {
        const double di = d[i];
        StepRun(down, d, i, di > b.noiseDown, di < 0, true);
        StepRun(up, d, i, di < b.noiseUp, di > 0, false);
        if (i > 2 && down.extreme - di <= b.tripDown && down.extreme < b.noiseDown)
            buyArmed = true;
        buy[i] = buyArmed && !buyDone ? 1.0f : 0.0f;
        buyDone = buyDone || buyArmed;
        if (i > 5 && di > d[i - 5]) {
            buyDone = buyArmed = false;
            down = {};
        }
        if (i > 2 && up.extreme - di >= b.tripUp && up.extreme > b.noiseUp)
            sellArmed = true;
        sell[i] = sellArmed && !sellDone ? 1.0f : 0.0f;
        sellDone = sellDone || sellArmed;
        if (i > 5 && di < d[i - 5]) {
            sellDone = sellArmed = false;
            up = {};
        }
    }
}

CMACDDiamond::CMACDDiamond(IChartHost& host) : CSourceGlyphKind(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
    SetDigits(4);  // until the source's digits are taken over
}

// The three periods 1..100000, one of the two calculations, finite bands.
void CMACDDiamond::FixParams(CParamFix& fix) const
{
    sMACDDiamondParam& p = fix.Block<sMACDDiamondParam>();
    FixMACDPeriods(fix, p.fast, p.slow, p.signal, p.type);
    fix.Finite(p.noiseUp, "Noise Up");
    fix.Finite(p.noiseDown, "Noise Down");
    fix.Finite(p.tripUp, "Trip Up");
    fix.Finite(p.tripDown, "Trip Down");
}

QString CMACDDiamond::MakeLabel() const
{
    return MACDLabel(m_param.type, m_param.fast, m_param.slow, m_param.signal, ". ");
}

void CMACDDiamond::Compute()
{
    CalcMACDLinesAndDifference(SeriesInput(), Output(0), Output(1), Output(2), m_param.fast, m_param.slow, m_param.signal,
                               m_param.type);
    CalcMACDDiamondSignals(Output(2), Output(3), Output(4),
                           {m_param.noiseUp, m_param.noiseDown, m_param.tripUp, m_param.tripDown});
}

void CMACDDiamond::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const sMACDDiamondAppearance a = LookOf<sMACDDiamondAppearance>(view);
    PaintMACDLines(*this, dc, *view, {a.displayAs, a.macd, a.signal, a.up, a.down}, OutputValues(0).data(),
                   OutputValues(1).data(), OutputValues(2).data());
    PaintSourceGlyphs(dc, a.showDiamonds ? view : nullptr, 0, [&](int bar, int yHigh, int yLow, std::vector<sGlyph>& glyphs) {
        const std::span<const float> buy = OutputValues(3), sell = OutputValues(4);
        if (size_t(bar) < buy.size() && buy[size_t(bar)] > 0.5f)
            glyphs.push_back({CSignal::kDiamond, a.buy, false, yLow + 5});
        if (size_t(bar) < sell.size() && sell[size_t(bar)] > 0.5f)
            glyphs.push_back({CSignal::kDiamond, a.sell, false, yHigh - 10});
    });
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CMACDDiamond, kh::CMACDDiamond::kTypeId);

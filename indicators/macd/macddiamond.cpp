#include "indicators/macd/macddiamond.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <emmintrin.h>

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

// The buy side and the sell side run side by side in the two lanes of one register, the sell
// side on the negated differences (and bands) so that both keep a minimum and compare the same
// way: negation is exact, so every comparison decides as it would on the values themselves.
// The sides' states are masks, selected without branches: the differences change sign about
// every other run of bars and a branch on that missed often.
using Pair = __m128d;
using PairMask = __m128i;

Pair Masked(Pair v, PairMask keep) { return _mm_and_pd(v, _mm_castsi128_pd(keep)); }
PairMask Mask(Pair compared) { return _mm_castpd_si128(compared); }

// The extreme of 0 and d[i + 1 - length .. i] (minimum if `low`, else maximum), the window read
// again: a run that neither grew nor was reset slides one bar on at its length.
double SlidExtreme(std::span<const float> d, size_t i, int64_t length, bool low)
{
    double extreme = 0;
    for (size_t j = i + 1 - size_t(length); j <= i; ++j)
        extreme = low ? std::min(extreme, double(d[j])) : std::max(extreme, double(d[j]));
    return extreme;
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
    buy[0] = sell[0] = 0.0f;
    // Lane 0 the buy side on d, lane 1 the sell side on −d. A run resets where the value is
    // beyond the noise band's far side, grows where it is below 0 and keeps the minimum of 0
    // and its values; a side arms where the minimum is below the noise and the value came back
    // up from it by the trip.
    const Pair noise = _mm_set_pd(-b.noiseUp, b.noiseDown), trip = _mm_set_pd(-b.tripUp, b.tripDown);
    const Pair zero = _mm_setzero_pd();
    const PairMask none = _mm_setzero_si128(), one = _mm_set1_epi64x(1);
    Pair extreme = zero;
    PairMask length = none, armed = none, done = none;
    for (size_t i = 1; i < n; ++i) {
        const double di = d[i];
        const Pair v = _mm_set_pd(-di, di);
        const PairMask reset = Mask(_mm_cmpgt_pd(v, noise)), grow = Mask(_mm_cmplt_pd(v, zero));
        // (v < e) ? v : e, as the minimum was always taken; 0 where the run does not grow.
        extreme = _mm_andnot_pd(_mm_castsi128_pd(reset), _mm_min_pd(Masked(v, grow), extreme));
        const PairMask grown = _mm_sub_epi64(length, grow);
        length = _mm_andnot_si128(reset, grown);
        // Neither reset nor grown: a run there slides on (never with the built-in bands).
        if (_mm_movemask_pd(_mm_castsi128_pd(_mm_or_si128(reset, grow))) != 3) [[unlikely]] {
            alignas(16) double e[2];
            alignas(16) int64_t l[2], moved[2];
            _mm_store_pd(e, extreme);
            _mm_store_si128(reinterpret_cast<__m128i*>(l), length);
            _mm_store_si128(reinterpret_cast<__m128i*>(moved), _mm_or_si128(reset, grow));
            if (moved[0] == 0 && l[0] > 0)
                e[0] = SlidExtreme(d, i, l[0], true);
            if (moved[1] == 0 && l[1] > 0)
                e[1] = -SlidExtreme(d, i, l[1], false);
            extreme = _mm_load_pd(e);
        }
        const PairMask counted = i > 2 ? _mm_set1_epi64x(-1) : none;
        const PairMask arms = _mm_and_si128(
            counted, _mm_and_si128(Mask(_mm_cmple_pd(_mm_sub_pd(extreme, v), trip)), Mask(_mm_cmplt_pd(extreme, noise))));
        armed = _mm_or_si128(armed, arms);
        const PairMask marks = _mm_and_si128(_mm_andnot_si128(done, armed), one);
        buy[i] = float(_mm_cvtsi128_si64(marks));
        sell[i] = float(_mm_cvtsi128_si64(_mm_unpackhi_epi64(marks, marks)));
        done = _mm_or_si128(done, armed);
        // Five bars on, a value past the one five bars before (up for the buy side) ends the side.
        if (i > 5) {
            const double d5 = d[i - 5];
            const PairMask over = Mask(_mm_cmpgt_pd(v, _mm_set_pd(-d5, d5)));
            armed = _mm_andnot_si128(over, armed);
            done = _mm_andnot_si128(over, done);
            length = _mm_andnot_si128(over, length);
            extreme = _mm_andnot_pd(_mm_castsi128_pd(over), extreme);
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

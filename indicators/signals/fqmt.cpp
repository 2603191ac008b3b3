/*
 * Computes an oscillator from a weighted window of its source, derives a delayed copy and two
 * arrow flags from it, and draws the arrows on the source's pane instead of its own. Compute takes
 * the thresholds from the object's linked levels and hands everything to CalcCoG, which fills the
 * four outputs in one pass. Paint then reads the two flag outputs and records a rectangle for each
 * arrow in m_hits. CheckPoint looks there first, so a hit on an arrow reflects the last paint.
 */
#include "indicators/signals/fqmt.h"

#include <algorithm>
#include <cmath>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/level.h"
#include "chart/model/objectview.h"
#include "chart/model/signal.h"
#include "indicators/kit/familykind.h"

namespace kh {

namespace {
// Compute and Paint address these rows by index, 0 to 3, so their order is fixed. The signal rows
// have no line style in sCoGLook, hence the offset -1.
constexpr sOutputLine kCoGOutputs[] = {
    {u"Main Line", offsetof(sCoGLook, main), eWidth::I32, CIndicator::kLine, u"FQMT [ML]: ", u"ML"},
    {u"Signal Line", offsetof(sCoGLook, signal), eWidth::I32, CIndicator::kLine, u"FQMT [SL]: ", u"SL"},
    {u"Buy Signals", -1, eWidth::I32, CIndicator::kDots, nullptr, nullptr, false},
    {u"Sell Signals", -1, eWidth::I32, CIndicator::kDots, nullptr, nullptr, false},
};
// Sell above the first, buy below the second; the third is the centre −(10 + 1) / 2.
constexpr sDefaultLevel kCoGLevels[] = {{-5.49, 1.0f, 2, 0x0000DC}, {-5.51, 1.0f, 2, 0xDC0000}, {-5.5, 1.0f, 2, 0x323232}};
// Used when a level is absent. They repeat the first two values of kCoGLevels and have to change
// with them.
constexpr float kUpper = -5.49f, kLower = -5.51f;
} // namespace

const sIndicatorDescriptor CCoG::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CCoG",
    .displayName = u"FQMT Indicator",
    .key = u"FQMT Indicator",
    .stem = u"FQMT",
    .paramSize = sizeof(sCoGParam),
    .appearanceSize = sizeof(sCoGLook),
    .outputs = kCoGOutputs,
    .ownPane = true,
    .scaleKey = u"Scale100",
    .digitsFromSource = false,
    .digits = 3,
    .levels = kCoGLevels,
    .valueChange = false,
    .sheetCaption = u"FQMT Settings",
    .nameAtom = u"CoG",
};

void CalcCoG(std::span<const float> x, const sCoGOut& out, int length, float upper, float lower)
{
    const size_t n = std::min({x.size(), out.main.size(), out.signal.size(), out.buy.size(), out.sell.size()});
    for (size_t i = 0; i < n; ++i) {
        out.main[i] = out.signal[i] = 0.0f;
        if (i > 0 && length >= 1 && i >= size_t(length)) {
            // The newest bar weighs 1 and the oldest weighs length. For x of 10, 11, 12 and length
            // 3, s is 33 and w is 12 + 22 + 30 = 64, so main is about -1.94, against -2 for a flat
            // series.
            float s = 0.0f, w = 0.0f;
            for (int j = 0; j < length; ++j) {
                s += x[i - size_t(j)];
                w += float(j + 1) * x[i - size_t(j)];
            }
            // A window summing to 0 has no centre: 0 rather than a value that is not finite.
            const float m = s != 0.0f ? -w / s : 0.0f;
            out.main[i] = std::isfinite(m) ? m : 0.0f;
            out.signal[i] = out.main[i - 1];
        }
        out.buy[i] = out.sell[i] = 0.0f;
        if (i > 1) {
            // signal[i - 1] is main two bars back, so this finds a trough. With lower at -5.51 and
            // main running -5.515, -5.53, -5.52, the last bar gets a buy: only the trough has to
            // lie below the threshold, not the current bar.
            if (out.main[i - 1] < lower && out.main[i] > out.signal[i] && out.signal[i - 1] >= out.main[i - 1])
                out.buy[i] = 1.0f;
            if (out.main[i - 1] > upper && out.signal[i] > out.main[i] && out.main[i - 1] >= out.signal[i - 1])
                out.sell[i] = 1.0f;
        }
    }
}

// The base receives the addresses of m_param and m_appearance before these members are
// initialised, so Construct waits for the body, when their defaults are in place.
CCoG::CCoG(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

void CCoG::FixParams(CParamFix& fix) const
{
    fix.Length(fix.Block<sCoGParam>().length, "Length");
}

void CCoG::Compute()
{
    const std::span<const float> x = SeriesInput();
    if (x.empty())
        return;
    // The thresholds are the object's first two levels (the recalculation runs while the UI
    // thread, which alone edits them, waits for it).
    auto level = [this](int index, float fallback) {
        // A linked object that is not a CLevel gives the fallback too.
        const auto* l = index < GetLinkedObjectCount() ? dynamic_cast<const CLevel*>(GetLinkedObject(index).get()) : nullptr;
        return l ? float(l->value) : fallback;
    };
    CalcCoG(x, {Output(0), Output(1), Output(2), Output(3)}, m_param.length, level(0, kUpper), level(1, kLower));
}

void CCoG::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    // Cleared ahead of the early return, so arrows that are no longer shown cannot be hit.
    m_hits.Clear();
    CKitIndicator::Paint(dc, first, last, view);
    CChartObject* source = GetSource();
    CChartObjectView* sourceView = source ? source->GetCurrentView() : nullptr;
    const sCoGLook a = LookOf<sCoGLook>(view);
    if (!view || !sourceView || !a.showSignals || GetBarCount() <= 0 || m_firstVisible < 0)
        return;
    const std::span<const FILETIME> times = GetTimes();
    const std::span<const float> h = Input(m_param.high), l = Input(m_param.low), buy = OutputValues(2),
                                 sell = OutputValues(3);
    const int end = std::min({m_lastVisible + 1, GetBarCount(), int(times.size()), int(buy.size()), int(sell.size())});
    sourceView->ClipToPlotArea(dc);
    for (int i = std::max(m_firstVisible, 0); i < end; ++i) {
        const size_t k = size_t(i);
        const int x = int(sourceView->TimeToX(times[k], GetPeriod()));
        // The loop's end does not cover the low input, which may be shorter than the flags, so its
        // size is checked here.
        if (buy[k] == 1.0f && k < l.size()) {
            int y = sourceView->PriceToY(l[k]) + 5;
            CSignal(i, CSignal::kArrowUp, a.buy, false).Draw(dc, i, x, &y, &y);
            m_hits.Add(x - 11, y - 13, x + 11, y + 8);
        }
        if (sell[k] == 1.0f && k < h.size()) {
            int y = sourceView->PriceToY(h[k]) - 5;
            CSignal(i, CSignal::kArrowDown, a.sell, true).Draw(dc, i, x, &y, &y);
            m_hits.Add(x - 11, y - 13, x + 11, y + 8);
        }
    }
    // The arrows were clipped to the source's plot area, so the clip is set back to this object's
    // own pane.
    view->ClipToPane(dc);
}

int CCoG::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    if (m_hits.Contains(x, y))
        return 1;
    return CKitIndicator::CheckPoint(bar, x, y, view);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CCoG, kh::CCoG::kTypeId);

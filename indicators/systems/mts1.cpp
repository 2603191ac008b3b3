/*
 * Calculates a stochastic with a band on either side of its average and paints it with up to three
 * horizontal levels. Compute fills the three outputs from the source's high, low and chosen
 * series; the base class draws them, and Paint adds the levels on top. CheckPoint and the cursor
 * text read the outputs under the buffer lock, so a recalculation cannot change them halfway.
 */
#include "indicators/systems/mts1.h"

#include <algorithm>

#include "chart/model/gdi.h"
#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"

namespace kh {

namespace {
// The numbers are the byte offsets of k, ma1 and ma2 in sMTS1Appearance: showLevel takes 12 bytes
// and each sLineI 20, hence 12, 32 and 52. They must move with the struct's layout.
constexpr sOutputLine kMTS1Outputs[] = {
    {u"Stoch Value", 12, eWidth::I32, CIndicator::kLine, nullptr, u"K"},
    {u"MA Value 1", 32, eWidth::I32, CIndicator::kLine, nullptr, u"MA1"},
    {u"MA Value 2", 52, eWidth::I32, CIndicator::kLine, nullptr, u"MA2"},
};
} // namespace

const sIndicatorDescriptor CMTS1Stochastic::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CMTS1Stochastic",
    .displayName = u"MTS: 1: Stochastic",
    .key = u"MTS: 1: Stochastic",
    .stem = u"MTS1Stoch",
    .paramSize = sizeof(sMTS1Param),
    .appearanceSize = sizeof(sMTS1Appearance),
    .outputs = kMTS1Outputs,
    .ownPane = true,
    .scaleKey = u"Scale100",
    .digitsFromSource = false,
    .digits = 2,
    .seriesField = offsetof(sMTS1Param, close),
    .ui = eUi::None,
};

CMTS1Stochastic::CMTS1Stochastic(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
}

void CMTS1Stochastic::FixParams(CParamFix& fix) const
{
    sMTS1Param& p = fix.Block<sMTS1Param>();
    fix.Length(p.kPeriod, "%K Period", INT32_MIN);
    fix.Length(p.dPeriod, "%D Period", INT32_MIN);
    // A NaN or infinite offset would carry over to every value of its band.
    fix.Finite(p.lowerOffset, "Lower Offset");
    fix.Finite(p.upperOffset, "Upper Offset");
}

QString CMTS1Stochastic::MakeLabel() const
{
    return QString::asprintf("%d, %d, %d", m_param.kPeriod, m_param.dPeriod, m_param.slowing);
}

// %K and a simple %D without %K smoothing; the bands are %D − lower and %D + upper. Periods the
// kernel refuses leave every line 0.
void CMTS1Stochastic::Compute()
{
    const std::span<float> k = Output(0), lower = Output(1), upper = Output(2);
    std::ranges::fill(k, 0.0f);
    std::ranges::fill(lower, 0.0f);
    std::ranges::fill(upper, 0.0f);
    const std::span<const float> high = Input(1), low = Input(2), close = SeriesInput();
    if (high.empty() || low.empty() || close.empty())
        return;
    CalcStochastic(high, low, close, k, lower, m_param.kPeriod, m_param.dPeriod, m_param.slowing, 0, false);
    // Without this return the zeros left by a refused period would be shifted into flat bands, at
    // -23 and 25 with the default offsets.
    if (m_param.kPeriod < 1 || m_param.dPeriod < 1)
        return;
    const size_t n = std::min({close.size(), lower.size(), upper.size()});
    for (size_t i = 0; i < n; ++i) {
        // The kernel has put %D into lower, so upper must be derived before lower is shifted. With
        // the defaults, a %D of 60 gives upper 85 and lower 37; in the reverse order upper would
        // be 62.
        upper[i] = lower[i] + m_param.upperOffset;
        lower[i] -= m_param.lowerOffset;
    }
}

// The lines as every kind draws them, then the shown levels across the plot area.
void CMTS1Stochastic::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    CKitIndicator::Paint(dc, first, last, view);
    if (!PaintBegins(first, last, view))
        return;
    const sMTS1Appearance a = LookOf<sMTS1Appearance>(view);
    view->ClipToPlotArea(dc);
    for (int l = 0; l < 3; ++l) {
        if (!a.showLevel[l])
            continue;
        const int style = PenStyleOf(a.levels[l].penStyle);
        const GdiPen pen = GdiPen::Geometric(style, std::clamp(int(a.levels[l].width), 0, 100), a.levels[l].colour);
        const GdiPen old = dc.SelectPen(pen);
        const int y = view->PriceToY(a.levelValue[l]);
        dc.Line(1, y, view->GetPlotRight(), y);
        dc.SelectPen(old);
    }
    // Widens the clip again after the levels, which were held to the plot area.
    view->ClipToPane(dc);
}

// Only %K is hit.
int CMTS1Stochastic::CheckPoint(int bar, int x, int y, CChartObjectView*)
{
    std::lock_guard g(BufferLock());
    return IsNearLine(bar, OutputValues(0).data(), x, y) ? 1 : 0;
}

// No label and no lock text.
QString CMTS1Stochastic::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView*)
{
    // The bar is looked up before the lock is taken, so its range is tested under the lock, at the
    // time of reading. A time with no bar shows 0.
    const int bar = FindBar(barTime);
    std::lock_guard g(BufferLock());
    const auto at = [&](int l) {
        return FormatNumber(bar >= 0 && bar < GetBarCount() ? OutputValues(l)[size_t(bar)] : 0.0f, GetDigits());
    };
    return heading + QLatin1String("\n\nK: ") + at(0) + QLatin1String("\nMA1: ") + at(1) + QLatin1String("\nMA2: ") + at(2);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CMTS1Stochastic, kh::CMTS1Stochastic::kTypeId);

#include "indicators/macd/macd.h"

#include <algorithm>
#include <cstddef>

#include "chart/model/kinds.h"
#include "indicators/macd/macdcalc.h"
#include "indicators/macd/macdpaint.h"

namespace kh {

namespace {
// The difference has no line record: the kind draws it as a histogram itself.
constexpr sOutputLine kMACDOutputs[] = {
    {u"MACD", offsetof(sMACDAppearance, macd), eWidth::I32, CIndicator::kLine, u"MACD: ", u"MACD"},
    {u"MACD Signal", offsetof(sMACDAppearance, signal), eWidth::I32, CIndicator::kLine, u"  [Signal]: ", u"Signal"},
    {u"MACD Difference", -1, eWidth::I32, CIndicator::kHistogram, nullptr, nullptr},
};
constexpr sDefaultLevel kMACDLevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor CMACD::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CMACD",
    .displayName = u"MACD",
    .catalogue = {kCatalogueOscillators, 8, u"MACD"},
    .key = u"MACD",
    .stem = u"MACD",
    .paramSize = sizeof(sMACDParam),
    .appearanceSize = sizeof(sMACDAppearance),
    .outputs = kMACDOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleMACD",
    .levels = kMACDLevels,
    .valueChange = false,
    .sheetCaption = u"MACD Settings",
};

CMACD::CMACD(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
    SetDigits(4);  // until the source's digits are taken over
}

// The three periods 1..100000 and one of the two calculations (another computes nothing).
void CMACD::FixParams(CParamFix& fix) const
{
    sMACDParam& p = fix.Block<sMACDParam>();
    FixMACDPeriods(fix, p.fast, p.slow, p.signal, p.type);
}

QString CMACD::MakeLabel() const
{
    return MACDLabel(m_param.type, m_param.fast, m_param.slow, m_param.signal, ". ");
}

void CMACD::Compute()
{
    CalcMACDLinesAndDifference(SeriesInput(), Output(0), Output(1), Output(2), m_param.fast, m_param.slow, m_param.signal,
                               m_param.type);
}

// Line 1 reads the signal; every other line, the difference too, the MACD.
QString CMACD::GetValueText(int line, int bar, int withPrefix) const
{
    return CKitIndicator::GetValueText(line == 1 ? 1 : 0, bar, withPrefix);
}

void CMACD::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const sMACDAppearance a = LookOf<sMACDAppearance>(view);
    PaintMACDLines(*this, dc, *view, {a.displayAs, a.macd, a.signal, a.up, a.down}, OutputValues(0).data(),
                   OutputValues(1).data(), OutputValues(2).data());
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CMACD, kh::CMACD::kTypeId);

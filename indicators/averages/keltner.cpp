/*
 * Turns three price series into a centre line and two bands, and reads the results back as text.
 * The constructor binds the parameter and appearance blocks to the descriptor. Compute fetches the
 * inputs that the parameters name and has the kernel fill the three outputs, which the cursor text
 * then reads under the buffer lock. Outputs are stored centre first, but GetValueText is asked for
 * lines in another order and translates.
 */
#include "indicators/averages/keltner.h"

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/averages/blocks.h"

namespace kh {

namespace {
// These index kKeltnerOutputs, so the two must keep the same order. The offsets 0, 20 and 40 in
// that table match the three 20-byte records of sKeltnerAppearance.
enum { kCentre = 0, kUpper = 1, kLower = 2 };
constexpr sOutputLine kKeltnerOutputs[] = {
    {u"Center Line", 0, eWidth::I32, CIndicator::kLine, u"Kelt [ML]: ", nullptr, false, 20},
    {u"Band Upper", 20, eWidth::I32, CIndicator::kLine, u"Kelt [UL]: ", nullptr},
    {u"Band Lower", 40, eWidth::I32, CIndicator::kLine, u"Kelt [LL]: ", nullptr, true, 20},
};
} // namespace

const sIndicatorDescriptor CKeltner::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CKeltner",
    .displayName = u"Keltner Channel",
    .catalogue = {kCatalogueTrend, 13, u"Keltner Channel"},
    .key = u"Keltner Channel",
    .stem = u"Keltner",
    .paramSize = sizeof(sKeltnerParam),
    .appearanceSize = sizeof(sKeltnerAppearance),
    .outputs = kKeltnerOutputs,
    .labelBeforeDefaults = true,
    .valueChange = false,
    .ui = eUi::Editor,
    .sheetCaption = u"Keltner Channel Properties",
    .dialogsName = u"KeltnerChannel",
    .nameAtom = u"KeltnerChannel",
};

CKeltner::CKeltner(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

// The weighted and least-squares averages run over L bars at every bar.
void CKeltner::FixParams(CParamFix& fix) const
{
    sKeltnerParam& p = fix.Block<sKeltnerParam>();
    fix.FiniteRange(p.length, "Length", -kMaxKindLength, kMaxKindLength);
    fix.Finite(p.percent, "Percent");
}

QString CKeltner::MakeLabel() const
{
    return averages::MethodLabel(m_param.type, m_param.length, 2) + QLatin1String(", ") +
           FormatNumber(m_param.percent, 2);
}

void CKeltner::Compute()
{
    const std::span<const float> c = Input(m_param.close), h = Input(m_param.high), l = Input(m_param.low);
    // A bar needs its close, high and low, so one empty input ends the calculation before any
    // output is touched.
    if (c.empty() || h.empty() || l.empty())
        return;
    CalcKeltner(c, h, l, Output(kCentre), Output(kUpper), Output(kLower), m_param.length, m_param.type,
                m_param.percent);
}

QString CKeltner::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view)
{
    const int bar = FindBar(barTime);
    if (view && view->IsChartLocked())
        SetTexts(GetName(), QStringLiteral("Locked"));
    // Held until the return expression has been built, so the three values are read under one
    // lock.
    std::lock_guard g(BufferLock());
    auto value = [&](int line) {
        const std::span<const float> v = OutputValues(line);
        // The bar was looked up before the lock was taken, so it is checked against the count
        // again here. The test comes before the cast, which would turn -1 into a huge index; a bar
        // out of range reads 0.
        return FormatNumber(bar >= 0 && bar < GetBarCount() ? v[size_t(bar)] : 0.0f, GetDigits());
    };
    return heading + QLatin1Char('\n') + GetLabel() + QLatin1String("\n\nUpper: ") + value(kUpper) +
           QLatin1String("\nMiddle: ") + value(kCentre) + QLatin1String("\nLower: ") + value(kLower);
}

QString CKeltner::GetValueText(int line, int bar, int withPrefix) const
{
    return CKitIndicator::GetValueText(line == 1 ? kCentre : line == 2 ? kLower : kUpper, bar, withPrefix);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CKeltner, kh::CKeltner::kTypeId);

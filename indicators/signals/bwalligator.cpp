/*
 * Computes three smoothed moving averages of one input series and supplies their label, hit test
 * and cursor text. One index, 0 to 2 for blue, red and green, runs through the lengths, the
 * shifts, the look records and the outputs, so these orders have to agree. Compute fills the
 * outputs from the parameters, and the cursor text reads them back under the buffer lock. Drawing
 * is left to the base class, guided by the descriptor and the output table.
 */
#include "indicators/signals/bwalligator.h"

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/kit/familykind.h"

namespace kh {

namespace {
// The numbers 0, 20 and 40 are the byte starts of the three 20-byte sLineF records in
// sBWAlligatorLook; a change to that record's size has to be carried over here.
constexpr sOutputLine kAlligatorOutputs[] = {
    {u"Blue Line", 0, eWidth::F32, CIndicator::kLine, u"BW All [Blue]: ", u"Blue Line"},
    {u"Red Line", 20, eWidth::F32, CIndicator::kLine, u"  [Red]: ", u"Red Line"},
    {u"Green Line", 40, eWidth::F32, CIndicator::kLine, u"  [Green]: ", u"Green Line"},
};
constexpr int kSmoothed = 2;
} // namespace

const sIndicatorDescriptor CBWAlligator::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CBWAlligator",
    .displayName = u"BW Alligator",
    .catalogue = {kCatalogueBillWilliams, 5, u"BW Alligator"},
    .key = u"BW Alligator",
    .stem = u"BWAlligator",
    .paramSize = sizeof(sBWAlligatorParam),
    .appearanceSize = sizeof(sBWAlligatorLook),
    .outputs = kAlligatorOutputs,
    .preferredSourceLine = 5,
    .widthAtLeastOne = false,
    .valueChange = false,
    .ui = eUi::Editor,
    .helpContext = 107,
    .sheetCaption = u"Alligator's Properties",
};

CBWAlligator::CBWAlligator(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    // Called here and not from the base constructor, because m_param and m_appearance get their
    // defaults only after the base is built; anything written through the two pointers earlier
    // would be overwritten.
    Construct();
}

void CBWAlligator::FixParams(CParamFix& fix) const
{
    sBWAlligatorParam& p = fix.Block<sBWAlligatorParam>();
    static const char* const kLength[3] = {"Jaw Length", "Teeth Length", "Lips Length"};
    static const char* const kShift[3] = {"Jaw Shift", "Teeth Shift", "Lips Shift"};
    // Works on the block held by the fix, not on m_param. Shifts may be negative as well as
    // positive, within kMaxShift either way.
    for (int l = 0; l < 3; ++l) {
        fix.Length(p.length[l], kLength[l]);
        fix.Range(p.shift[l], kShift[l], -kMaxShift, kMaxShift);
    }
}

QString CBWAlligator::MakeLabel() const
{
    // Each arg() fills the lowest-numbered place left, so the calls must follow the order of the
    // text. The defaults give "[13, 8] + [8, 5] + [5, 3]".
    const sBWAlligatorParam& p = m_param;
    return QStringLiteral("[%1, %2] + [%3, %4] + [%5, %6]")
        .arg(p.length[0])
        .arg(p.shift[0])
        .arg(p.length[1])
        .arg(p.shift[1])
        .arg(p.length[2])
        .arg(p.shift[2]);
}

void CBWAlligator::Compute()
{
    const std::span<const float> x = SeriesInput();
    // With no input the outputs are left untouched.
    if (x.empty())
        return;
    for (int l = 0; l < 3; ++l)
        CalcMovingAverage(x, Output(l), float(m_param.length[l]), kSmoothed, 0, m_param.shift[l]);
}

int CBWAlligator::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    // The newest bar gives no hit: of 100 bars, only 0 to 98 reach the base class's test.
    if (bar < 0 || bar >= GetBarCount() - 1)
        return 0;
    return CKitIndicator::CheckPoint(bar, x, y, view);
}

QString CBWAlligator::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view)
{
    const int bar = FindBar(barTime);
    if (view && view->IsChartLocked())
        SetTexts(GetName(), QStringLiteral("Locked"));
    std::lock_guard g(BufferLock());
    QString text = heading + QLatin1Char('\n') + GetLabel() + QLatin1Char('\n');
    for (int l = 2; l >= 0; --l) {
        const std::span<const float> out = OutputValues(l);
        // A time without a bar, or a bar past the end of the output, reads 0 instead of indexing
        // outside the span.
        const float v = bar >= 0 && bar < GetBarCount() && size_t(bar) < out.size() ? out[size_t(bar)] : 0.0f;
        text += QLatin1Char('\n') + QString::fromUtf16(kAlligatorOutputs[l].cursorName) + QLatin1String(": ") +
                FormatNumber(v, GetDigits());
    }
    return text;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CBWAlligator, kh::CBWAlligator::kTypeId);

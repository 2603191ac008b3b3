/*
 * Computes one moving average of a series minus another and presents the result as a line,
 * histogram or dots around zero. FixParams bounds the lengths and types that Compute relies on;
 * Compute then fills output 0, which the cursor text reads back under the buffer lock. Loading
 * also rebuilds the label from the parameters and converts line widths stored by older files.
 */
#include "indicators/macd/oscillator.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/averages/blocks.h"

namespace kh {

namespace {
constexpr sOutputLine kOscillatorOutputs[] = {
    {u"Oscillator Value", offsetof(sOscillatorAppearance, line), eWidth::F32, CIndicator::kLine, u"Osc: ", nullptr}};
constexpr sDefaultLevel kOscillatorLevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor COscillator::kDescriptor = {
    .kindId = kTypeId,
    .className = u"COscillator",
    .displayName = u"Oscillator",
    .catalogue = {kCatalogueOscillators, 11, u"Oscillator"},
    .key = u"Oscillator",
    .stem = u"Oscillator",
    .paramSize = sizeof(sOscillatorParam),
    .appearanceSize = sizeof(sOscillatorAppearance),
    .outputs = kOscillatorOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleOscillator",
    .levels = kOscillatorLevels,
    .priceMarkers = 1,
    .sheetCaption = u"Oscillator Settings",
};

void CalcOscillatorAverage(std::span<const float> x, std::span<float> out, float length, int type)
{
    // The simple average needs a whole number of bars, so 21.7 counts as 21; the exponential one
    // uses the fraction as it stands.
    if (type == 0)
        CalcSMA(x, out, averages::LabelInt(length), 0);
    else if (type == 1)
        CalcMovingAverage(x, out, length, 1, 0.0f, 0);
}

COscillator::COscillator(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
    SetDigits(4);  // until the source's digits are taken over
    SetTexts(GetName(), QStringLiteral("Exp, 21.00, Simple, 21"));
}

// Lengths 1..100000 (a fraction below 1 has no simple average and no sensible exponential one)
// and one of the two types each; another type would leave the averages uncomputed.
void COscillator::FixParams(CParamFix& fix) const
{
    sOscillatorParam& p = fix.Block<sOscillatorParam>();
    fix.Length(p.length1, "Length 1");
    fix.Length(p.length2, "Length 2");
    fix.Choice(p.type1, "Type 1", 0, 1);
    fix.Choice(p.type2, "Type 2", 0, 1);
}

QString COscillator::MakeLabel() const
{
    // Only the first average is named; type2 and length2 do not appear in the label.
    return QLatin1String(m_param.type1 == 0 ? "Simple, " : "Exp, ") + QString::number(averages::LabelInt(m_param.length1));
}

bool COscillator::Load(QIODevice& file, int version)
{
    // The base class must load first, because the label below is made from the loaded parameters.
    // On failure the texts stay as they were.
    if (!CKitIndicator::Load(file, version))
        return false;
    SetTexts(GetName(), QLatin1String(m_param.type1 == 0 ? "Simple: " : "Exp: ") +
                            QString::number(averages::LabelInt(m_param.length1)));
    return true;
}

void COscillator::UpgradeAppearance(int version, std::vector<uint8_t>& block)
{
    // The raw block is converted before its width is used as a float: the bits of an integer 1
    // read that way would give about 1.4e-45.
    averages::UpgradeIntWidth(version, kFloatWidthVersion, block, offsetof(sOscillatorAppearance, line));
}

void COscillator::Compute()
{
    const std::span<const float> x = SeriesInput();
    const std::span<float> out = Output(0);
    const size_t n = std::min(x.size(), out.size());
    if (n == 0)
        return;
    // The first average goes straight into the output, so only the second needs a buffer. Averages
    // of 1.2050 and 1.2030 leave 0.0020.
    std::vector<float> ma2(n);
    CalcOscillatorAverage(x.first(n), out.first(n), m_param.length1, m_param.type1);
    CalcOscillatorAverage(x.first(n), ma2, m_param.length2, m_param.type2);
    for (size_t i = 0; i < n; ++i)
        out[i] -= ma2[i];
}

int COscillator::PlotStyleOf(int, std::span<const uint8_t> appearance) const
{
    // The style comes from the block passed in, not from m_appearance. A stored value outside the
    // known range, such as 7, is drawn as a line.
    const int type = BlockOf<sOscillatorAppearance>(appearance).plotType;
    return type >= kLine && type <= kDots ? type : int(kLine);
}

QString COscillator::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view)
{
    const int bar = FindBar(barTime);
    if (view && view->IsChartLocked())
        SetTexts(GetName(), QStringLiteral("Locked"));
    // Held until the return, as the value and its predecessor are both read through a span over
    // the output buffer.
    std::lock_guard g(BufferLock());
    const std::span<const float> out = OutputValues(0);
    // A time without a usable bar, or a bar the output does not reach yet, shows 0 for both
    // numbers.
    const bool inside = bar >= 0 && bar < GetBarCount() && size_t(bar) < out.size();
    const float value = inside ? out[size_t(bar)] : 0.0f;
    // Bar 0 has no predecessor, so its change is 0. Going from 0.0015 to 0.0020 shows +0.0005; the
    // plus is added by hand below, while a fall brings its own minus sign.
    const float change = inside && bar > 0 ? value - out[size_t(bar - 1)] : 0.0f;
    return GetLabel() + QLatin1String("\n\n") + heading + QLatin1String("\n\n") + FormatNumber(value, GetDigits()) +
           QLatin1String(change > 0 ? "\n+" : "\n") + FormatNumber(change, GetDigits());
}

// A line marks its value; a histogram or dots mark the span from the value to 0. Both follow
// the object's own appearance block.
} // namespace kh

KH_CHART_OBJECT_KIND(kh::COscillator, kh::COscillator::kTypeId);

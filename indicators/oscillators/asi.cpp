#include "indicators/oscillators/asi.h"

#include "chart/model/kinds.h"
#include "indicators/oscillators/swingcalc.h"

namespace kh {

namespace {
// The 4 is the byte offset of `line` in sASIAppearance, just past the leading int32; moving that
// field means changing it here too.
constexpr sOutputLine kOutputs[] = {{u"ASI Value", 4, eWidth::I32, CIndicator::kLine, u"ASI: ", u""}};
constexpr sDefaultLevel kLevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor CASI::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CASI",
    .displayName = u"ASI (Accumulation Swing Index)",
    .catalogue = {kCatalogueOscillators, 2, u"ASI (Accumulation Swing Index)"},
    .key = u"ASI (Accumulative Swing Index)",
    .stem = u"ASI",
    .paramSize = sizeof(sASIParam),
    .appearanceSize = sizeof(sASIAppearance),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleASI",
    .levels = kLevels,
    .helpContext = 122,
    .sheetCaption = u"ASI Settings",
    .nameAtom = u"ASI",
};

void CalcASI(std::span<const float> open, std::span<const float> high, std::span<const float> low,
             std::span<const float> close, std::span<float> out, float limit)
{
    CalcSwingSeries(open, high, low, close, out, limit, true);
}

CASI::CASI(IChartHost& host) : COscillatorKind(host, kDescriptor, &m_param, &m_appearance, {eCursorLayout::HeadingValues, "\n"})
{
    // The base receives the addresses of both blocks before their default initialisers have run,
    // so Construct waits for the body.
    Construct();
    SetDigits(4);
    SetTexts(GetName(), QStringLiteral("Limit: 5.0"));
}

void CASI::FixParams(CParamFix& fix) const
{
    // The limit divides every step: 0, negative or not finite gives no line at all.
    fix.Positive(fix.Block<sASIParam>().limit, "Limit Move");
}

QString CASI::MakeLabel() const { return QStringLiteral("Limit: ") + QString::number(double(m_param.limit), 'f', 4); }

void CASI::Compute() { CalcASI(Input(0), Input(1), Input(2), Input(3), Output(0), m_param.limit); }

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CASI, kh::CASI::kTypeId);

/*
 * Describes a one-line oscillator with three default levels, and converts appearance blocks from
 * older files. On loading, GetAppearanceSize gives the stored size for a file version and
 * UpgradeAppearance brings such a block to the current layout; both test the same version range
 * and must stay in step. The values themselves come from CalcRSI.
 */
#include "indicators/macd/rsi.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "chart/model/kinds.h"
#include "core/kit/helpers.h"
#include "chart/model/kernels.h"

namespace kh {

namespace {
constexpr sOutputLine kRSIOutputs[] = {
    {u"Value", offsetof(sRSIAppearance, line), eWidth::F32, CIndicator::kLine, u"RSI: ", u"Value"}};
constexpr sDefaultLevel kRSILevels[] = {{80.0, 1.0f, 2, 0xC80000}, {50.0, 1.0f, 2, 0x323232}, {20.0, 1.0f, 2, 0x0000C8}};
// The widths of the four line records, whole numbers in the older files.
constexpr size_t kWidthOffsets[] = {offsetof(sRSIAppearance, line) + offsetof(sLineF, width),
                                    offsetof(sRSIAppearance, upper) + offsetof(sLineF, width),
                                    offsetof(sRSIAppearance, middle) + offsetof(sLineF, width),
                                    offsetof(sRSIAppearance, lower) + offsetof(sLineF, width)};
} // namespace

const sIndicatorDescriptor CRSI::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CRSI",
    .displayName = u"RSI",
    .catalogue = {kCatalogueOscillators, 16, u"RSI (Relative Strength Index)"},
    .key = u"RSI",
    .stem = u"RSI",
    .appearanceKey = u"RSIAppearanceEx",
    .paramSize = sizeof(sRSIParam),
    .appearanceSize = sizeof(sRSIAppearance),
    .outputs = kRSIOutputs,
    .ownPane = true,
    .scaleKey = u"Scale100",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kRSILevels,
    .valueChange = false,
    .helpContext = 119,
    .sheetCaption = u"RSI (Relative Strength Index) Settings",
};

CRSI::CRSI(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

void CRSI::FixParams(CParamFix& fix) const
{
    // 0 has a meaning (all zeros); between 0 and 1 the smoothing would run backwards.
    float& period = fix.Block<sRSIParam>().period;
    // Zero skips the length check, so it is kept as entered.
    if (period != 0.0f)
        fix.Length(period, "Period");
}

uint32_t CRSI::GetAppearanceSize(int version) const
{
    // Versions 1 to 19 give 104 bytes; any other version, 0 included, gives the current 120.
    return version >= 1 && version < kFloatWidthVersion ? kOldAppearanceSize : sizeof(sRSIAppearance);
}

void CRSI::UpgradeAppearance(int version, std::vector<uint8_t>& block)
{
    if (!(version >= 1 && version < kFloatWidthVersion))
        return;
    // What the older record lacks comes from the object's own block.
    const size_t had = std::min(block.size(), sizeof(sRSIAppearance));
    block.resize(sizeof(sRSIAppearance));
    // With 104 bytes read, bytes 104 to 119 are filled from m_appearance: the zone flag, its
    // colour and its two bounds.
    std::memcpy(block.data() + had, reinterpret_cast<const uint8_t*>(&m_appearance) + had, sizeof(sRSIAppearance) - had);
    for (size_t at : kWidthOffsets) {
        // A width that was not wholly in the stored bytes came from m_appearance and is already a
        // float; converting it again would spoil it.
        if (at + 4 > had)
            continue;
        int32_t w;
        // Copied through memcpy because the block is raw bytes. A stored integer 2 becomes 2.0f in
        // the same four bytes, so no offset moves.
        std::memcpy(&w, block.data() + at, 4);
        const float f = float(w);
        std::memcpy(block.data() + at, &f, 4);
    }
}

QString CRSI::MakeLabel() const { return QStringLiteral("Len: ") + FormatNumber(m_param.period, 3); }

void CRSI::Compute() { CalcRSI(SeriesInput(), Output(0), m_param.period); }

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CRSI, kh::CRSI::kTypeId);

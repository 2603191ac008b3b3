/*
 * Adds a selectable plot type to the triple-average rate of change. The type is a member outside
 * the appearance block, so it has its own path: the page fields carry it to and from the settings
 * sheet, and Save and ReadParamRecord carry it to and from the file. It changes only how the line
 * is drawn, not the computed values.
 */
#include "indicators/macd/trix.h"

#include <cstddef>
#include <cstring>

#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kTRIXOutputs[] = {
    {u"TRIX Value", offsetof(sRatioAppearance, line), eWidth::I32, CIndicator::kHistogram, u"TRIX: ", u"Value"}};
constexpr sDefaultLevel kTRIXLevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor CTRIX::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CTRIX",
    .displayName = u"TRIX",
    .catalogue = {kCatalogueOscillators, 21, u"TRIX"},
    .key = u"TRIX",
    .stem = u"TRIX",
    .paramSize = sizeof(sTripleParam),
    .appearanceSize = sizeof(sRatioAppearance),
    .outputs = kTRIXOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleTRIX",
    .digitsFromSource = false,
    .digits = 3,
    .levels = kTRIXLevels,
    .valueChange = false,
    .sheetCaption = u"TRIX Settings",
};

CTRIX::CTRIX(IChartHost& host) : CTripleKind(host, kDescriptor) { Construct(); }

bool CTRIX::SetPlotType(int type)
{
    // A refused value leaves the current type in place.
    if (type < kLine || type > kDots)
        return false;
    m_plotType = type;
    return true;
}

std::vector<uint8_t> CTRIX::AppearancePageFields() const
{
    std::vector<uint8_t> fields(sizeof m_plotType);
    std::memcpy(fields.data(), &m_plotType, sizeof m_plotType);
    return fields;
}

bool CTRIX::ApplyAppearancePageFields(std::span<const uint8_t> fields)
{
    int32_t type = 0;
    // The size must be exactly four bytes, the same as AppearancePageFields returns, before
    // anything is copied.
    if (fields.size() != sizeof type)
        return false;
    std::memcpy(&type, fields.data(), sizeof type);
    return SetPlotType(type);
}

bool CTRIX::Save(QIODevice& file) const
{
    // The type goes right after what the base writes, and ReadParamRecord relies on that order. A
    // failed or short write fails the save.
    return CTripleKind::Save(file) && file.write(reinterpret_cast<const char*>(&m_plotType), 4) == 4;
}

// The plot type follows the block from version 52; an unknown one keeps the object's.
bool CTRIX::ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block)
{
    if (!CTripleKind::ReadParamRecord(file, version, block))
        return false;
    // Older records have no such field; reading one would consume the bytes that follow.
    if (version < kPlotTypeVersion)
        return true;
    int32_t type = 0;
    if (file.read(reinterpret_cast<char*>(&type), 4) != 4)
        return false;
    // The four bytes are consumed even when the value is unknown, so reading goes on at the right
    // place. A stored 7 in a new object is noted as 7 → 1 and the load still succeeds.
    if (type < kLine || type > kDots)
        CLoadNotesScope::Add(GetName(), QStringLiteral("Plot Type %1 \u2192 %2").arg(type).arg(m_plotType));
    else
        m_plotType = type;
    return true;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CTRIX, kh::CTRIX::kTypeId);

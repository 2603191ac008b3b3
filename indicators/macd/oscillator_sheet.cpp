// The Oscillator sheet: the two lengths and types and the data series (525); the line and its
// "Show as:" plot type (526).

#include <cstddef>

#include "indicators/macd/oscillator.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// Offsets are taken in sOscillatorParam, so each row's control kind has to suit its field: Float
// for the lengths, Enum for the types. The rows pair each length with its type, but the label ids
// number the lengths first, so length1 and type1 use IDC_LABEL + 0 and + 2.
constexpr sControl kOscillatorParams[] = {
    {.kind = eCtl::Float, .id = 1130, .offset = offsetof(sOscillatorParam, length1), .label = IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Enum, .id = 1373, .offset = offsetof(sOscillatorParam, type1), .label = IDC_LABEL + 2,
     .firstItem = res::IDS_MA_SIMPLE, .items = 2},
    {.kind = eCtl::Float, .id = 1131, .offset = offsetof(sOscillatorParam, length2), .label = IDC_LABEL + 1, .decimals = 3},
    {.kind = eCtl::Enum, .id = 1375, .offset = offsetof(sOscillatorParam, type2), .label = IDC_LABEL + 3,
     .firstItem = res::IDS_MA_SIMPLE, .items = 2},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sOscillatorParam, series), .label = 1264},
};

bool OpenOscillatorSheet(const sSheetRequest& request)
{
    // Built on the first call and reused by later ones.
    static const std::vector<sControl> appearance = [] {
        std::vector<sControl> rows = SingleLineControls(eWidth::F32, offsetof(sOscillatorAppearance, line));
        // The block must be named here because the offset counts from sOscillatorAppearance; the
        // parameter rows above leave it at its default.
        rows.push_back({.kind = eCtl::Enum, .id = 1467, .offset = offsetof(sOscillatorAppearance, plotType),
                        .block = eBlock::Appearance, .label = IDC_LABEL + 10, .firstItem = res::IDS_SHOW_AS_LINE,
                        .items = 3});
        return rows;
    }();
    return RunIndicatorSheet(request, {.paramDialog = 525, .params = kOscillatorParams, .appearanceDialog = 526,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

// The opener has internal linkage, so it has to be registered in this file.
KH_OBJECT_SHEET(kh::COscillator::kTypeId, kh::OpenOscillatorSheet);

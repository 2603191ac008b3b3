// The OsMA sheet: three lengths, the type and the data series (524), the line (523).

#include <cstddef>

#include "indicators/macd/osma.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// The lengths are int32_t in sOsMAParam, hence Int rows without decimals. The type row offers two
// items, matching the stored values 0 and 1.
constexpr sControl kOsMAParams[] = {
    {.kind = eCtl::Int, .id = 1130, .offset = offsetof(sOsMAParam, fast), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1131, .offset = offsetof(sOsMAParam, slow), .label = IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1132, .offset = offsetof(sOsMAParam, signal), .label = IDC_LABEL + 2},
    {.kind = eCtl::Enum, .id = 1546, .offset = offsetof(sOsMAParam, type), .label = IDC_LABEL + 3,
     .firstItem = res::IDS_CALC_SIMPLE, .items = 2},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sOsMAParam, series), .label = 1264},
};

bool OpenOsMASheet(const sSheetRequest& request)
{
    // I32 matches the whole-number width of sLineI; with F32 the page would treat the width's
    // bytes as a float.
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::I32, offsetof(sOsMAAppearance, line));
    return RunIndicatorSheet(request, {.paramDialog = 524, .params = kOsMAParams, .appearanceDialog = 523,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

// Ties the sheet to the kind's type id, the same id the object itself is registered under.
KH_OBJECT_SHEET(kh::COsMA::kTypeId, kh::OpenOsMASheet);

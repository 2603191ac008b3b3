// The TDI sheet: length and data series (537), the line (538).

#include <cstddef>

#include "indicators/macd/tdi.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

// The length row is Float, as sTripleParam keeps a fractional length, shown with three decimals.
constexpr sControl kTDIParams[] = {
    {.kind = eCtl::Float, .id = 1541, .offset = offsetof(sTripleParam, length), .label = res::IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sTripleParam, series), .label = 1264},
};

bool OpenTDISheet(const sSheetRequest& request)
{
    // The offset is into sRatioAppearance, the block this kind stores, and I32 fits the
    // whole-number width of its line record.
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::I32, offsetof(sRatioAppearance, line));
    return RunIndicatorSheet(request, {.paramDialog = 537, .params = kTDIParams, .appearanceDialog = 538,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

// OpenTDISheet is local to this file, so its registration stands here.
KH_OBJECT_SHEET(kh::CTDI::kTypeId, kh::OpenTDISheet);

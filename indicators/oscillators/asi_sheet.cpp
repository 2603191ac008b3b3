// ASI's sheet: limit move and data series (530), the whole-number single line (529).

#include <cstddef>

#include "indicators/oscillators/asi.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"

namespace kh {

namespace {

// The limit is a Float row because the field is a float; an Int row at this offset would put
// integer bits into it. The offsets come from offsetof, so reordering sASIParam needs no change
// here.
constexpr sControl kParams[] = {
    {.kind = eCtl::Float, .id = 1330, .offset = offsetof(sASIParam, limit), .label = res::IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sASIParam, series), .label = 1264},
};

bool OpenASISheet(const sSheetRequest& request)
{
    // eWidth::I32 fits the sLineI record, whose pen width is an integer.
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::I32, offsetof(sASIAppearance, line));
    return RunIndicatorSheet(request, {.paramDialog = 530, .params = kParams, .appearanceDialog = 529, .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CASI::kTypeId, kh::OpenASISheet);

// Current Day High/Low's sheet: its high and low series (699) and the single-line appearance
// with a whole-number width (700).

#include <cstddef>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/volatility/currentday.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

constexpr sControl kCurrentDayParams[] = {
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1280, .offset = offsetof(sCurrentDayParam, high), .label = 1264},
    {.kind = eCtl::Series, .id = 1284, .offset = offsetof(sCurrentDayParam, low), .label = 1265},
};

bool OpenCurrentDaySheet(const sSheetRequest& request)
{
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::I32);
    return RunIndicatorSheet(request, {.paramDialog = 699, .params = kCurrentDayParams, .appearanceDialog = 700,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CCurrentDay::kTypeId, kh::OpenCurrentDaySheet);

// ADX Oscillator's sheet: the two periods and data series (623), the line (622). Periods typed
// below 1 become 1.

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "indicators/oscillators/adxosc.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"

namespace kh {

namespace {

// Each row ties a dialog control to one field by byte offset in sADXoscParam. The kind has to
// match the field's type, since the offset alone carries none.
constexpr sControl kParams[] = {
    {.kind = eCtl::Int, .id = 1543, .offset = offsetof(sADXoscParam, dmPeriod), .label = res::IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sADXoscParam, maPeriod), .label = res::IDC_LABEL + 1},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sADXoscParam, series), .label = 1265},
};

// Works on the raw parameter block rather than the struct, so the integers go through memcpy,
// which needs no alignment. The block must hold a whole sADXoscParam. A period of -3 becomes 1,
// while 14 stays 14.
void AtLeastOne(std::span<uint8_t> param)
{
    for (size_t at : {offsetof(sADXoscParam, maPeriod), offsetof(sADXoscParam, dmPeriod)}) {
        int32_t v;
        std::memcpy(&v, param.data() + at, 4);
        v = std::max(v, 1);
        std::memcpy(param.data() + at, &v, 4);
    }
}

bool OpenADXoscSheet(const sSheetRequest& request)
{
    // Static, so the rows are built at the first opening and reused by later ones.
    static const std::vector<sControl> appearance =
        LineRecordControls(eWidth::I32, offsetof(sADXoscAppearance, line), {1171, 1175, 1009, 1165, 1169}, 1167);
    return RunIndicatorSheet(request, {.paramDialog = 623, .params = kParams, .appearanceDialog = 622,
                                       .appearance = appearance, .correct = AtLeastOne});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CADXosc::kTypeId, kh::OpenADXoscSheet);

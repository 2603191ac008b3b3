// ADMI / ADX's sheet: length and data series (552), the three lines' appearance (553).

#include <cstddef>

#include "indicators/oscillators/admi.h"
#include "indicators/oscillators/oscsheet.h"
#include "resources/resource.h"

namespace kh {

namespace {

constexpr sControl kParams[] = {
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sADMIParam, length), .label = res::IDC_LABEL + 0},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sADMIParam, series), .label = 1265},
};

// Builds the rows at run time, since AddLineRows appends to a vector. The level block of
// sADMIAppearance gets no rows here.
std::vector<sControl> Appearance()
{
    std::vector<sControl> rows;
    AddLineRows(rows, kRowCaption1, eWidth::I32, offsetof(sADMIAppearance, plus), {1171, 1175, 1009, 1165, 1169}, 1167);
    AddLineRows(rows, kRowCaption2, eWidth::I32, offsetof(sADMIAppearance, minus), {1178, 1179, 1698, 1183, 1181}, 1182);
    AddLineRows(rows, kRowCaption3, eWidth::I32, offsetof(sADMIAppearance, adx), {1172, 1174, 1173, 1166, 1170}, 1168);
    return rows;
}

bool OpenADMISheet(const sSheetRequest& request)
{
    // Being static, the table is built on the first call only and then shared by later ones; it
    // also outlives every sheet that is run with it.
    static const std::vector<sControl> appearance = Appearance();
    return RunIndicatorSheet(request, {.paramDialog = 552, .params = kParams, .appearanceDialog = 553, .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CADMI::kTypeId, kh::OpenADMISheet);

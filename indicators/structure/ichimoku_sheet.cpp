// Ichimoku's sheet: seven lengths and shifts with three series (440) and one row per line with
// the cloud colour (441); the "Kumo:" row styles both cloud lines.

#include <cstddef>
#include <cstring>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/structure/ichimoku.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr eBlock A = eBlock::Appearance;
using P = sIchimokuParam;
using L = sIchimokuAppearance;

constexpr sControl kIchimokuParams[] = {
    {.kind = eCtl::Int, .id = 1193, .offset = offsetof(P, tenkan), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1196, .offset = offsetof(P, kijun), .label = IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1199, .offset = offsetof(P, kumo1), .label = IDC_LABEL + 2},
    {.kind = eCtl::Int, .id = 1201, .offset = offsetof(P, kumo2), .label = IDC_LABEL + 3},
    {.kind = eCtl::Int, .id = 1203, .offset = offsetof(P, chiku), .label = IDC_LABEL + 4},
    {.kind = eCtl::Int, .id = 1205, .offset = offsetof(P, shift1), .label = IDC_LABEL + 5},
    {.kind = eCtl::Int, .id = 1207, .offset = offsetof(P, shift2), .label = IDC_LABEL + 6},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(P, close), .label = 1264},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(P, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(P, low), .label = 1270},
};

// One line's row: label, width, style, colour and, when it has them, marker and text colour.
void Row(std::vector<sControl>& rows, int record, uint32_t label, const int (&ids)[5])
{
    const auto at = [record](size_t field) { return record + int(field); };
    rows.push_back({.kind = eCtl::Label, .id = -1, .label = label});
    rows.push_back({.kind = eCtl::Int, .id = ids[0], .offset = at(offsetof(sLineI, width)), .block = A, .lo = 0, .hi = 100});
    rows.push_back({.kind = eCtl::StyleNoNull, .id = ids[1], .offset = at(offsetof(sLineI, penStyle)), .block = A});
    rows.push_back({.kind = eCtl::Colour, .id = ids[2], .offset = at(offsetof(sLineI, lineColor)), .block = A});
    if (ids[3] == 0)
        return;
    rows.push_back({.kind = eCtl::Check, .id = ids[3], .offset = at(offsetof(sLineI, showMarker)), .block = A});
    rows.push_back({.kind = eCtl::Colour, .id = ids[4], .offset = at(offsetof(sLineI, markerTextColor)), .block = A,
                    .enabledBy = ids[3]});
}

std::vector<sControl> IchimokuAppearance()
{
    std::vector<sControl> rows;
    Row(rows, offsetof(L, tenkan), IDC_LABEL + 0, {1485, 1486, 1487, 1488, 1489});
    Row(rows, offsetof(L, kijun), IDC_LABEL + 1, {1555, 1559, 1576, 1578, 1701});
    Row(rows, offsetof(L, kumo1), IDC_LABEL + 2, {1581, 1584, 1563, 1565, 1014});
    rows.push_back({.kind = eCtl::Colour, .id = 1089, .offset = int(offsetof(L, kumo2) + offsetof(sLineI, lineColor)),
                    .block = A, .label = IDC_LABEL + 3});
    Row(rows, offsetof(L, chikou), IDC_LABEL + 4, {1567, 1085, 1086, 0, 0});
    return rows;
}

// The "Kumo:" row's width, style and marker are both cloud lines'.
void CorrectIchimokuLook(std::span<uint8_t> look)
{
    for (size_t f : {offsetof(sLineI, showMarker), offsetof(sLineI, penStyle), offsetof(sLineI, width)})
        std::memcpy(look.data() + offsetof(L, kumo2) + f, look.data() + offsetof(L, kumo1) + f, 4);
}

bool OpenIchimokuSheet(const sSheetRequest& request)
{
    static const std::vector<sControl> appearance = IchimokuAppearance();
    return RunIndicatorSheet(request, {.paramDialog = 440, .params = kIchimokuParams, .appearanceDialog = 441,
                                       .appearance = appearance, .correctAppearance = CorrectIchimokuLook});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CIchimoku::kTypeId, kh::OpenIchimokuSheet);

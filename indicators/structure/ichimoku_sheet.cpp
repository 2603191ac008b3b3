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

constexpr int Field(int record, size_t field) { return record + int(field); }
#define KH_LINE_ROW(rec, label_, w, st, col, show, text)                                                                   \
    {.kind = eCtl::Label, .id = -1, .label = label_},                                                                    \
        {.kind = eCtl::Int, .id = w, .offset = Field(offsetof(L, rec), offsetof(sLineI, width)), .block = A},           \
        {.kind = eCtl::StyleNoNull, .id = st, .offset = Field(offsetof(L, rec), offsetof(sLineI, penStyle)), .block = A}, \
        {.kind = eCtl::Colour, .id = col, .offset = Field(offsetof(L, rec), offsetof(sLineI, lineColor)), .block = A},

constexpr sControl kIchimokuAppearance[] = {
    KH_LINE_ROW(tenkan, IDC_LABEL + 0, 1485, 1486, 1487)
    {.kind = eCtl::Check, .id = 1488, .offset = Field(offsetof(L, tenkan), offsetof(sLineI, showMarker)), .block = A},
    {.kind = eCtl::Colour, .id = 1489, .offset = Field(offsetof(L, tenkan), offsetof(sLineI, markerTextColor)), .block = A,
     .enabledBy = 1488},
    KH_LINE_ROW(kijun, IDC_LABEL + 1, 1555, 1559, 1576)
    {.kind = eCtl::Check, .id = 1578, .offset = Field(offsetof(L, kijun), offsetof(sLineI, showMarker)), .block = A},
    {.kind = eCtl::Colour, .id = 1701, .offset = Field(offsetof(L, kijun), offsetof(sLineI, markerTextColor)), .block = A,
     .enabledBy = 1578},
    KH_LINE_ROW(kumo1, IDC_LABEL + 2, 1581, 1584, 1563)
    {.kind = eCtl::Check, .id = 1565, .offset = Field(offsetof(L, kumo1), offsetof(sLineI, showMarker)), .block = A},
    {.kind = eCtl::Colour, .id = 1014, .offset = Field(offsetof(L, kumo1), offsetof(sLineI, markerTextColor)), .block = A,
     .enabledBy = 1565},
    {.kind = eCtl::Colour, .id = 1089, .offset = Field(offsetof(L, kumo2), offsetof(sLineI, lineColor)), .block = A,
     .label = IDC_LABEL + 3},
    KH_LINE_ROW(chikou, IDC_LABEL + 4, 1567, 1085, 1086)
};
#undef KH_LINE_ROW

// The "Kumo:" row's width, style and marker are both cloud lines'.
void CorrectIchimokuLook(std::span<uint8_t> look)
{
    for (size_t f : {offsetof(sLineI, showMarker), offsetof(sLineI, penStyle), offsetof(sLineI, width)})
        std::memcpy(look.data() + offsetof(L, kumo2) + f, look.data() + offsetof(L, kumo1) + f, 4);
}

bool OpenIchimokuSheet(const sSheetRequest& request)
{
    return RunIndicatorSheet(request, {.paramDialog = 440, .params = kIchimokuParams, .appearanceDialog = 441,
                                       .appearance = kIchimokuAppearance, .correctAppearance = CorrectIchimokuLook});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CIchimoku::kTypeId, kh::OpenIchimokuSheet);

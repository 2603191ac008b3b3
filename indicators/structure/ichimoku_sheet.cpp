// Ichimoku's sheet: seven lengths and shifts with three series (440) and one row per line with
// the cloud colour (441); the "Kumo:" row styles both cloud lines.

#include <cstddef>
#include <cstring>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/structure/ichimoku.h"
#include "indicators/structure/linerows.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
// Marks a control whose offset counts from the appearance block; the colour row below needs it
// because it is written out by hand.
constexpr eBlock A = eBlock::Appearance;
using P = sIchimokuParam;
using L = sIchimokuAppearance;

// Each offset is a position in sIchimokuParam, so a field's type must suit the control kind that
// edits it. The kumo1 and chiku rows change no line: the first is just stored, the second appears
// in the label.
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

// The rows are built at run time because AddLineRow() appends to a vector. Each call takes a line
// record's offset, a caption and five control ids; Chikou passes 0 for the last two.
std::vector<sControl> IchimokuAppearance()
{
    std::vector<sControl> rows;
    AddLineRow(rows, offsetof(L, tenkan), IDC_LABEL + 0, {1485, 1486, 1487, 1488, 1489});
    AddLineRow(rows, offsetof(L, kijun), IDC_LABEL + 1, {1555, 1559, 1576, 1578, 1701});
    AddLineRow(rows, offsetof(L, kumo1), IDC_LABEL + 2, {1581, 1584, 1563, 1565, 1014});
    // Kumo2 gets a single colour control instead of a full row. The offset is the record's place
    // in the block plus the colour's place in the record.
    rows.push_back({.kind = eCtl::Colour, .id = 1089, .offset = int(offsetof(L, kumo2) + offsetof(sLineI, lineColor)),
                    .block = A, .label = IDC_LABEL + 3});
    AddLineRow(rows, offsetof(L, chikou), IDC_LABEL + 4, {1567, 1085, 1086, 0, 0});
    return rows;
}

// The "Kumo:" row's width, style and marker are both cloud lines'.
void CorrectIchimokuLook(std::span<uint8_t> look)
{
    // Copies three 4-byte fields from kumo1 to kumo2. The line colour is left out deliberately: in
    // kumo2 it is the cloud colour, which has its own control, and copying it would overwrite the
    // user's choice.
    for (size_t f : {offsetof(sLineI, showMarker), offsetof(sLineI, penStyle), offsetof(sLineI, width)})
        std::memcpy(look.data() + offsetof(L, kumo2) + f, look.data() + offsetof(L, kumo1) + f, 4);
}

bool OpenIchimokuSheet(const sSheetRequest& request)
{
    // Built once, on the first opening, and kept for later ones, so the rows stay alive for as
    // long as a sheet refers to them.
    static const std::vector<sControl> appearance = IchimokuAppearance();
    return RunIndicatorSheet(request, {.paramDialog = 440, .params = kIchimokuParams, .appearanceDialog = 441,
                                       .appearance = appearance, .correctAppearance = CorrectIchimokuLook});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CIchimoku::kTypeId, kh::OpenIchimokuSheet);

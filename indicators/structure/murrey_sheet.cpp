// Murrey Math's sheet: the period and three series (565), one width and style for every line and
// a colour per pair of lines about [4/8] (566).

#include <cstddef>
#include <cstring>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/structure/murrey.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr eBlock A = eBlock::Appearance;
// Byte offset of a line's colour within sMurreyAppearance. A record takes 20 bytes (260 / 13), so
// Colour(2) is 40 plus the field's own offset.
constexpr int Colour(int line) { return line * int(sizeof(sLineF)) + int(offsetof(sLineF, lineColor)); }

constexpr sControl kMurreyParams[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sMurreyParam, length), .label = IDC_LABEL + 0},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sMurreyParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sMurreyParam, data), .label = 1264},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sMurreyParam, low), .label = 1270},
};

constexpr sControl kMurreyAppearance[] = {
    {.kind = eCtl::Float, .id = 1547, .offset = offsetof(sLineF, width), .block = A, .label = IDC_LABEL + 0,
     .decimals = 1, .lo = 0, .hi = 100},
    {.kind = eCtl::Style, .id = 1548, .offset = offsetof(sLineF, penStyle), .block = A, .label = IDC_LABEL + 1},
    {.kind = eCtl::Colour, .id = 1561, .offset = Colour(0), .block = A, .label = IDC_LABEL + 2},
    {.kind = eCtl::Colour, .id = 1568, .offset = Colour(1), .block = A, .label = IDC_LABEL + 3},
    {.kind = eCtl::Colour, .id = 1553, .offset = Colour(2), .block = A, .label = IDC_LABEL + 4},
    {.kind = eCtl::Colour, .id = 1564, .offset = Colour(3), .block = A, .label = IDC_LABEL + 5},
    {.kind = eCtl::Colour, .id = 1114, .offset = Colour(4), .block = A, .label = IDC_LABEL + 6},
    {.kind = eCtl::Colour, .id = 1580, .offset = Colour(5), .block = A, .label = IDC_LABEL + 7},
    {.kind = eCtl::Colour, .id = 1087, .offset = Colour(6), .block = A, .label = IDC_LABEL + 8},
};

// The first line's width and style are every line's; each upper line takes its lower partner's
// colour.
void CorrectMurreyLook(std::span<uint8_t> look)
{
    // Works on a typed copy, as the bytes of `look` need not be aligned for the struct. The span
    // must hold at least sizeof(sMurreyAppearance) bytes, because both copies use that size
    // unchecked.
    sMurreyAppearance a;
    std::memcpy(&a, look.data(), sizeof a);
    for (sLineF& r : a.lines) {
        r.width = a.lines[0].width;
        r.penStyle = a.lines[0].penStyle;
    }
    for (int k = 0; k < 6; ++k)
        a.lines[kMurreyLines - 1 - k].lineColor = a.lines[k].lineColor;
    std::memcpy(look.data(), &a, sizeof a);
}

// Passing CorrectMurreyLook here is what lets the appearance page edit seven colours and one width
// for thirteen lines.
bool OpenMurreySheet(const sSheetRequest& request)
{
    return RunIndicatorSheet(request, {.paramDialog = 565, .params = kMurreyParams, .appearanceDialog = 566,
                                       .appearance = kMurreyAppearance, .correctAppearance = CorrectMurreyLook});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CMurrey::kTypeId, kh::OpenMurreySheet);

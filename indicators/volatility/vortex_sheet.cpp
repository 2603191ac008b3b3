// The Vortex's sheet: its period and three series (621) and its two lines on the Stochastic's
// appearance template (482), rows "% K:" (VI+) and "% D:" (VI-).

#include <cstddef>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/volatility/vortex.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
// Marks a row's offset as counted in the appearance block. The parameter rows below leave the
// block out and take its default.
constexpr eBlock A = eBlock::Appearance;
// Where each line starts in sVortexAppearance: 0 for plus and 20 for minus, as two sLineI fill its
// 40 bytes. A row adds the field's own offset within sLineI to this.
constexpr int kPlus = offsetof(sVortexAppearance, plus), kMinus = offsetof(sVortexAppearance, minus);

// Period is shown first but lies last in sVortexParam, at byte 12; offsetof keeps each row on its
// field whatever the order.
constexpr sControl kVortexParams[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sVortexParam, period), .label = IDC_LABEL + 0},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sVortexParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sVortexParam, reference), .label = 1264},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sVortexParam, low), .label = 1270},
};

// Five rows for each line in the same order: width, pen style, colour, marker check and marker
// text colour. The enabledBy value is the id of the check for the same line (1145 follows 1143,
// 1017 follows 1111), so a changed id has to be changed in both places. Widths are bounded to 0 to
// 100.
constexpr sControl kVortexAppearance[] = {
    {.kind = eCtl::Int, .id = 1135, .offset = kPlus + offsetof(sLineI, width), .block = A, .label = IDC_LABEL + 0,
     .lo = 0, .hi = 100},
    {.kind = eCtl::Style, .id = 1137, .offset = kPlus + offsetof(sLineI, penStyle), .block = A},
    {.kind = eCtl::Colour, .id = 1139, .offset = kPlus + offsetof(sLineI, lineColor), .block = A},
    {.kind = eCtl::Check, .id = 1143, .offset = kPlus + offsetof(sLineI, showMarker), .block = A},
    {.kind = eCtl::Colour, .id = 1145, .offset = kPlus + offsetof(sLineI, markerTextColor), .block = A, .label = 1144,
     .enabledBy = 1143},
    {.kind = eCtl::Int, .id = 1140, .offset = kMinus + offsetof(sLineI, width), .block = A, .label = IDC_LABEL + 1,
     .lo = 0, .hi = 100},
    {.kind = eCtl::Style, .id = 1141, .offset = kMinus + offsetof(sLineI, penStyle), .block = A},
    {.kind = eCtl::Colour, .id = 1142, .offset = kMinus + offsetof(sLineI, lineColor), .block = A},
    {.kind = eCtl::Check, .id = 1111, .offset = kMinus + offsetof(sLineI, showMarker), .block = A},
    {.kind = eCtl::Colour, .id = 1017, .offset = kMinus + offsetof(sLineI, markerTextColor), .block = A, .label = 1107,
     .enabledBy = 1111},
};

bool OpenVortexSheet(const sSheetRequest& request)
{
    return RunIndicatorSheet(request, {.paramDialog = 621, .params = kVortexParams, .appearanceDialog = 482,
                                       .appearance = kVortexAppearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CVortex::kTypeId, kh::OpenVortexSheet);

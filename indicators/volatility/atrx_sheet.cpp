// ATRX's sheet: period, bars back, trigger pips, factor and the three series (592), and the
// two stop lines with one marker check (593).

#include <cstddef>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/volatility/atrx.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr eBlock A = eBlock::Appearance;
// longStop lies at byte 0 and shortStop at byte 20, as each sLineF takes 20 bytes.
constexpr int kLong = offsetof(sATRXAppearance, longStop), kShort = offsetof(sATRXAppearance, shortStop);

// The rows with an offset address sATRXParam; its typicalPrice has no row, so this page does not
// offer it. The factor's three decimals match the %1.3f in CATRX::MakeLabel.
constexpr sControl kATRXParams[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sATRXParam, period), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1643, .offset = offsetof(sATRXParam, barsBack), .label = IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1644, .offset = offsetof(sATRXParam, triggerPips), .label = IDC_LABEL + 2},
    {.kind = eCtl::Float, .id = 1645, .offset = offsetof(sATRXParam, factor), .label = IDC_LABEL + 3, .decimals = 3},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sATRXParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sATRXParam, close), .label = 1264},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sATRXParam, low), .label = 1270},
};

// Label numbers restart at IDC_LABEL + 0 because this page is a dialog of its own. Check 1550 is
// bound to longStop.showMarker yet serves both lines: CATRX::Paint reads that one flag for either
// price label, so shortStop.showMarker has no row. Both text colours refer to the check by id, so
// its place at the end of the table does not matter.
constexpr sControl kATRXAppearance[] = {
    {.kind = eCtl::Float, .id = 1216, .offset = kLong + offsetof(sLineF, width), .block = A, .label = IDC_LABEL + 0,
     .decimals = 1, .lo = 0, .hi = 100},
    {.kind = eCtl::Style, .id = 1217, .offset = kLong + offsetof(sLineF, penStyle), .block = A},
    {.kind = eCtl::Colour, .id = 1561, .offset = kLong + offsetof(sLineF, lineColor), .block = A},
    {.kind = eCtl::Colour, .id = 1223, .offset = kLong + offsetof(sLineF, markerTextColor), .block = A, .label = 1144,
     .enabledBy = 1550},
    {.kind = eCtl::Float, .id = 1106, .offset = kShort + offsetof(sLineF, width), .block = A, .label = IDC_LABEL + 1,
     .decimals = 1, .lo = 0, .hi = 100},
    {.kind = eCtl::Style, .id = 1108, .offset = kShort + offsetof(sLineF, penStyle), .block = A},
    {.kind = eCtl::Colour, .id = 1568, .offset = kShort + offsetof(sLineF, lineColor), .block = A},
    {.kind = eCtl::Colour, .id = 1231, .offset = kShort + offsetof(sLineF, markerTextColor), .block = A,
     .enabledBy = 1550},
    {.kind = eCtl::Check, .id = 1550, .offset = kLong + offsetof(sLineF, showMarker), .block = A, .label = IDC_LABEL + 2},
};

bool OpenATRXSheet(const sSheetRequest& request)
{
    // No rule table is passed here: the width limits of 0 to 100 sit in the appearance rows
    // themselves, and the checks of period, bars back and factor are in CATRX::FixParams.
    return RunIndicatorSheet(request, {.paramDialog = 592, .params = kATRXParams, .appearanceDialog = 593,
                                       .appearance = kATRXAppearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CATRX::kTypeId, kh::OpenATRXSheet);

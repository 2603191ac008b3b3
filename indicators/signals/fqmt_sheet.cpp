// The FQMT Indicator's sheet: period and the three series (613), the two lines and "Show
// Signals" (618), with the shared Levels and Alerts pages.

#include <cstddef>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/signals/fqmt.h"
#include "resources/resource.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr eBlock A = eBlock::Appearance;
// Where each line's sLineI starts inside sCoGLook. The rows below add a field's offset within
// sLineI to it, so both lines share one layout and differ only in the base.
constexpr int kMain = offsetof(sCoGLook, main), kSignal = offsetof(sCoGLook, signal);

// All offsets here count from the start of sCoGParam. The high and low series do not enter the
// oscillator: they only place the sell and buy arrows on the price pane.
constexpr sControl kCoGParams[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sCoGParam, length), .label = IDC_LABEL + 0},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sCoGParam, series), .label = 1264},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sCoGParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sCoGParam, low), .label = 1270},
};

// Each line has a width, style, colour, marker check and marker colour. enabledBy names the id of
// the check that governs the marker colour, 1143 for the main line and 1111 for the signal line,
// so renumbering a check means changing its dependent row too.
constexpr sControl kCoGLook[] = {
    {.kind = eCtl::Int, .id = 1135, .offset = kMain + offsetof(sLineI, width), .block = A, .label = IDC_LABEL + 0,
     .lo = 0, .hi = 100},
    {.kind = eCtl::Style, .id = 1137, .offset = kMain + offsetof(sLineI, penStyle), .block = A},
    {.kind = eCtl::Colour, .id = 1139, .offset = kMain + offsetof(sLineI, lineColor), .block = A},
    {.kind = eCtl::Check, .id = 1143, .offset = kMain + offsetof(sLineI, showMarker), .block = A},
    {.kind = eCtl::Colour, .id = 1145, .offset = kMain + offsetof(sLineI, markerTextColor), .block = A, .label = 1144,
     .enabledBy = 1143},
    {.kind = eCtl::Int, .id = 1140, .offset = kSignal + offsetof(sLineI, width), .block = A, .label = IDC_LABEL + 1,
     .lo = 0, .hi = 100},
    {.kind = eCtl::Style, .id = 1141, .offset = kSignal + offsetof(sLineI, penStyle), .block = A},
    {.kind = eCtl::Colour, .id = 1142, .offset = kSignal + offsetof(sLineI, lineColor), .block = A},
    {.kind = eCtl::Check, .id = 1111, .offset = kSignal + offsetof(sLineI, showMarker), .block = A},
    {.kind = eCtl::Colour, .id = 1017, .offset = kSignal + offsetof(sLineI, markerTextColor), .block = A,
     .label = IDC_LABEL + 2, .enabledBy = 1111},
    {.kind = eCtl::Check, .id = 1657, .offset = offsetof(sCoGLook, showSignals), .block = A},
};

// Parameters and appearance are separate dialogs here, so each table may hold only controls of its
// own dialog.
bool OpenCoGSheet(const sSheetRequest& request)
{
    return RunIndicatorSheet(request, {.paramDialog = 613, .params = kCoGParams, .appearanceDialog = 618, .appearance = kCoGLook});
}

} // namespace

} // namespace kh

// OpenCoGSheet is local to this source file, so the line that names it has to stay here.
KH_OBJECT_SHEET(kh::CCoG::kTypeId, kh::OpenCoGSheet);

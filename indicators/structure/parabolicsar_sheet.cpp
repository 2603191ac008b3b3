// Parabolic SAR's sheet: start, step, stop, where the value shows and the two series (543), and
// the dot colour with its price-scale marker (544).

#include <cstddef>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/structure/parabolicsar.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr eBlock A = eBlock::Appearance;

// Three decimals match the label built by MakeLabel, where the default start reads 0.020. The two
// enum items cover the values 0 and 1 that FixParams accepts for the type.
constexpr sControl kParSARParams[] = {
    {.kind = eCtl::Float, .id = 1360, .offset = offsetof(sParSARParam, start), .label = IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Float, .id = 1378, .offset = offsetof(sParSARParam, step), .label = IDC_LABEL + 1, .decimals = 3},
    {.kind = eCtl::Float, .id = 1379, .offset = offsetof(sParSARParam, stop), .label = IDC_LABEL + 2, .decimals = 3},
    {.kind = eCtl::Enum, .id = 1546, .offset = offsetof(sParSARParam, type), .label = IDC_LABEL + 3,
     .firstItem = res::IDS_SAR_CURRENT_BAR, .items = 2},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sParSARParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sParSARParam, low), .label = 1270},
};

// Offsets point straight into sParSARAppearance, as it has no line records. The marker's text
// colour is tied to check box 1550, so a new id there must be changed in enabledBy as well.
constexpr sControl kParSARAppearance[] = {
    {.kind = eCtl::Colour, .id = 1549, .offset = offsetof(sParSARAppearance, dotColour), .block = A, .label = IDC_LABEL + 0},
    {.kind = eCtl::Check, .id = 1550, .offset = offsetof(sParSARAppearance, showMarker), .block = A},
    {.kind = eCtl::Colour, .id = 1012, .offset = offsetof(sParSARAppearance, markerTextColour), .block = A, .label = 1144,
     .enabledBy = 1550},
};

// Needs no correction step like Murrey Math's: each of the three appearance fields has a control
// of its own, and none is derived from another.
bool OpenParSARSheet(const sSheetRequest& request)
{
    return RunIndicatorSheet(request, {.paramDialog = 543, .params = kParSARParams, .appearanceDialog = 544,
                                       .appearance = kParSARAppearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CParabolicSAR::kTypeId, kh::OpenParSARSheet);

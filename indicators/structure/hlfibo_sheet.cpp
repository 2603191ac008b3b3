// High/Low Fibonacci's sheet: its length and two series (548), the two lines (547), and after
// Levels and Alerts the "  Fibo Levels  " page (462) on its level list.

#include <cstddef>

#include "indicators/sheetkit/fibolevels.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/structure/hlfibo.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

constexpr sControl kHLFiboParams[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sHLFiboParam, length), .label = IDC_LABEL + 0},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sHLFiboParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sHLFiboParam, low), .label = 1270},
};

CPropertyPage* MakeHLFiboLevels(CIndicatorSheet& sheet)
{
    return new CFiboLevelsPage(sheet.Object(), QStringLiteral("HLFibo"), 462, sheet.Request().services);
}

constexpr sExtraPage kHLFiboPages[] = {{MakeHLFiboLevels, 462, 4}};

bool OpenHLFiboSheet(const sSheetRequest& request)
{
    static const std::vector<sControl> appearance =
        TwoLineControls(offsetof(sHLFiboAppearance, highest), offsetof(sHLFiboAppearance, lowest));
    return RunIndicatorSheet(request, {.paramDialog = 548, .params = kHLFiboParams, .appearanceDialog = 547,
                                       .appearance = appearance, .extraPages = kHLFiboPages});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CHLFibo::kTypeId, kh::OpenHLFiboSheet);

// SHI Channel's sheet: the bars searched, the fractal's half-width and two series (505), the up,
// middle and down rows (504), and after Levels and Alerts the "  Fibo Levels  " page (462).

#include <cstddef>

#include "indicators/sheetkit/fibolevels.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/structure/linerows.h"
#include "indicators/structure/shichannel.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// Controls reach sSHIChannelParam by byte offset, so the compiler does not notice when a field's
// type stops fitting its control's kind; change the two together.
constexpr sControl kSHIParams[] = {
    {.kind = eCtl::Int, .id = 1387, .offset = offsetof(sSHIChannelParam, allBars), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1388, .offset = offsetof(sSHIChannelParam, fractalBars), .label = IDC_LABEL + 1},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sSHIChannelParam, high), .label = 1265},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sSHIChannelParam, low), .label = 1270},
};

// Nothing here keeps or deletes the page: the raw pointer goes to whoever calls this through
// kSHIPages.
CPropertyPage* MakeSHIFiboLevels(CIndicatorSheet& sheet)
{
    return new CFiboLevelsPage(sheet.Object(), QStringLiteral("SHIFibo"), 462, sheet.Request().services);
}

// The 462 repeats the page number that MakeSHIFiboLevels passes to the page, so change both
// together.
constexpr sExtraPage kSHIPages[] = {{MakeSHIFiboLevels, 462, 4}};

bool OpenSHIChannelSheet(const sSheetRequest& request)
{
    using A = sSHIChannelAppearance;
    // Built once, at the first opening. The arguments run up, middle, down while the record stores
    // up, down, middle; named offsets keep each row on its own line style.
    static const std::vector<sControl> appearance =
        UpMiddleDownControls(offsetof(A, up), offsetof(A, middle), offsetof(A, down));
    return RunIndicatorSheet(request, {.paramDialog = 505, .params = kSHIParams, .appearanceDialog = 504,
                                       .appearance = appearance, .extraPages = kSHIPages});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CSHIChannel::kTypeId, kh::OpenSHIChannelSheet);

// The sheet of Pit Volume Share: no parameters (509) and the line look with "Show as:" (562).

#include "indicators/volume/pitvolshare.h"
#include "indicators/volume/volumesheets.h"

namespace kh {

namespace {

bool OpenPitVolShareSheet(const sSheetRequest& request)
{
    static const std::vector<sControl> look = PlotLookRows(offsetof(sShareLook, line), offsetof(sShareLook, plotType));
    return RunIndicatorSheet(request, {.paramDialog = 509, .params = kNoParamRows, .appearanceDialog = 562,
                                       .appearance = look});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CPitVolShare::kTypeId, kh::OpenPitVolShareSheet);

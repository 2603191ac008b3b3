// The sheet of Open Interest: no parameters (607) and the line look with "Show as:" (608).

#include "indicators/volume/openinterest.h"
#include "indicators/volume/volumesheets.h"

namespace kh {

namespace {

bool OpenOpenIntSheet(const sSheetRequest& request)
{
    static const std::vector<sControl> look = PlotLookRows(0, offsetof(sPlotLook, plotType));
    return RunIndicatorSheet(request, {.paramDialog = 607, .params = kNoParamRows, .appearanceDialog = 608,
                                       .appearance = look});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::COpenInt::kTypeId, kh::OpenOpenIntSheet);

// The sheets of Total Bid (607, 609) and Total Offer (607, 610): no parameters and the line look
// with "Show as:".

#include "indicators/volume/totalbo.h"
#include "indicators/volume/volumesheets.h"

namespace kh {

namespace {

bool OpenTotalSheet(const sSheetRequest& request, uint32_t appearanceDialog)
{
    static const std::vector<sControl> look = PlotLookRows(0, offsetof(sPlotLook, plotType));
    return RunIndicatorSheet(request, {.paramDialog = 607, .params = kNoParamRows,
                                       .appearanceDialog = appearanceDialog, .appearance = look});
}

bool OpenTotalBidSheet(const sSheetRequest& request) { return OpenTotalSheet(request, 609); }
bool OpenTotalOfferSheet(const sSheetRequest& request) { return OpenTotalSheet(request, 610); }

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CTotalBid::kTypeId, kh::OpenTotalBidSheet);
KH_OBJECT_SHEET(kh::CTotalOffer::kTypeId, kh::OpenTotalOfferSheet);

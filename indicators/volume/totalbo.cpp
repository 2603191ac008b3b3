/*
 * Describes two indicators that each plot one volume line, one for bids and one for offers. There
 * is no calculation here: the constructors in the header hand these descriptors to CCopiedLine,
 * together with default parameters and looks, and the registrations at the end tie each class to
 * its kind number.
 */
#include "indicators/volume/totalbo.h"

#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kBidOutputs[] = {{u"TotalBid Value", 0, eWidth::F32, CIndicator::kLine, u"BidT: "}};
constexpr sOutputLine kOfferOutputs[] = {{u"TotalOffer Value", 0, eWidth::F32, CIndicator::kLine, u"OfferT: "}};
} // namespace

// The preferred source line, 14, equals the one in kParamDefaults in the header, as 15 does for
// CTotalOffer; a change to one needs the same change to the other.
const sIndicatorDescriptor CTotalBid::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CTotalBid",
    .displayName = u"Total Bid Volume",
    .catalogue = {kCataloguePit, 6, u"Total Bid Volume"},
    .key = u"Total Bid",
    .stem = u"TotalBid",
    .paramSize = sizeof(sSeriesParam),
    .appearanceSize = sizeof(sPlotLook),
    .outputs = kBidOutputs,
    .preferredSourceLine = 14,
    .ownPane = true,
    .scaleKey = u"ScaleTotalBO",
    .digitsFromSource = false,
    .digits = 0,
    .widthAtLeastOne = false,
    .sheetCaption = u"Total Bid Volume Settings",
};

const sIndicatorDescriptor CTotalOffer::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CTotalOffer",
    .displayName = u"Total Offer Volume",
    .catalogue = {kCataloguePit, 7, u"Total Offer Volume"},
    .key = u"Total Offer",
    .stem = u"TotalOffer",
    .paramSize = sizeof(sSeriesParam),
    .appearanceSize = sizeof(sPlotLook),
    .outputs = kOfferOutputs,
    .preferredSourceLine = 15,
    .ownPane = true,
    .scaleKey = u"ScaleTotalBO",
    .digitsFromSource = false,
    .digits = 0,
    .widthAtLeastOne = false,
    .sheetCaption = u"Total Offer Volume Settings",
};

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CTotalBid, kh::CTotalBid::kTypeId);
KH_CHART_OBJECT_KIND(kh::CTotalOffer, kh::CTotalOffer::kTypeId);

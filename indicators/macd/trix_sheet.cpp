// The TRIX sheet: period and data series (487); the line and its plot type "Show as:" (488). The
// plot type is the object's, not the view's: the page writes it into the object on Apply.

#include <cstddef>

#include "indicators/macd/trix.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

constexpr sControl kTRIXParams[] = {
    {.kind = eCtl::Float, .id = 1031, .offset = offsetof(sTripleParam, length), .label = res::IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sTripleParam, series), .label = 1264},
};

bool OpenTRIXSheet(const sSheetRequest& request)
{
    static const std::vector<sControl> appearance = [] {
        std::vector<sControl> rows = SingleLineControls(eWidth::I32, offsetof(sRatioAppearance, line));
        // The object's plot type, kept by the page after its copy of the block.
        rows.push_back({.kind = eCtl::Enum, .id = 1467, .offset = sizeof(sRatioAppearance), .block = eBlock::Appearance,
                        .label = res::IDC_LABEL + 10, .firstItem = res::IDS_SHOW_AS_LINE, .items = 3});
        return rows;
    }();
    return RunIndicatorSheet(request, {.paramDialog = 487, .params = kTRIXParams, .appearanceDialog = 488,
                                       .appearance = appearance});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CTRIX::kTypeId, kh::OpenTRIXSheet);

// The trend line's sheet: its parameters (501: two anchors with time pickers, attach combos and
// prices, the extensions) and its appearance (500).

#include <cstddef>

#include "resources/resource.h"
#include "tools/kit/anchorpair.h"
#include "tools/kit/toolsheet.h"
#include "tools/trend.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 501, kAppearanceDialog = 500;

// The rows and pickers of the kit's anchor pair fit this block.
static_assert(offsetof(sTrendParam, price2) == offsetof(sAnchorPair, price2) &&
              offsetof(sTrendParam, time2) == offsetof(sAnchorPair, time2));

std::vector<sControl> TrendParams(const CKitTool& tool)
{
    std::vector<sControl> rows = AnchorPairParams(tool);
    rows.push_back({.kind = eCtl::Check, .id = 1371, .offset = offsetof(sTrendParam, extendLeft)});
    rows.push_back({.kind = eCtl::Check, .id = 1372, .offset = offsetof(sTrendParam, extendRight)});
    return rows;
}

std::vector<sControl> TrendAppearance(const CKitTool&) { return ToolLineControls(false); }

// The pickers and attach combos beside each anchor's price; "No" enables the price.
void ExtendTrend(CToolSheet& sheet)
{
    auto& tool = static_cast<CToolTrend&>(sheet.Tool());
    AddAnchorPairRows(
        sheet, [&tool](int n) { return tool.Attach(n); }, [&tool](int n, int code) { tool.SetAttach(n, code); });
}

bool OpenTrendSheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog, .params = TrendParams, .appearanceDialog = kAppearanceDialog,
                                  .appearance = TrendAppearance, .extend = ExtendTrend});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolTrend::kTypeId, kh::OpenTrendSheet);

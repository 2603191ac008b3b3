// The regression lines' sheet: its parameters (695: two anchors with time pickers, attach combos
// and prices, the right extension, the channel width) and its appearance (500, the trend line's).

#include <cstddef>

#include "resources/resource.h"
#include "tools/kit/anchorpair.h"
#include "tools/kit/toolsheet.h"
#include "tools/regression.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 695, kAppearanceDialog = 500;

// The rows and pickers of the kit's anchor pair fit this block.
static_assert(offsetof(sRegressionParam, price2) == offsetof(sAnchorPair, price2) &&
              offsetof(sRegressionParam, time2) == offsetof(sAnchorPair, time2));

std::vector<sControl> RegressionParams(const CKitTool& tool)
{
    std::vector<sControl> rows = AnchorPairParams(tool);
    rows.push_back({.kind = eCtl::Check, .id = 1372, .offset = offsetof(sRegressionParam, extendRight)});
    rows.push_back({.kind = eCtl::Double, .id = 1547, .offset = offsetof(sRegressionParam, channelWidth),
                    .label = res::IDC_LABEL + 4, .decimals = 3});
    return rows;
}

std::vector<sControl> RegressionAppearance(const CKitTool&) { return ToolLineControls(false); }

// Extend left has no control here: the block keeps the value it has.
void ExtendRegression(CToolSheet& sheet)
{
    auto& tool = static_cast<CToolRegression&>(sheet.Tool());
    AddAnchorPairRows(
        sheet, [&tool](int n) { return tool.Attach(n); }, [&tool](int n, int code) { tool.SetAttach(n, code); });
}

bool OpenRegressionSheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog, .params = RegressionParams, .appearanceDialog = kAppearanceDialog,
                                  .appearance = RegressionAppearance, .extend = ExtendRegression});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolRegression::kTypeId, kh::OpenRegressionSheet);

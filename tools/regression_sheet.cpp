// The regression lines' sheet: its parameters (695: two anchors with time pickers, attach combos
// and prices, the right extension, the channel width) and its appearance (500, the trend line's).

#include <cstddef>

#include "resources/resource.h"
#include "tools/kit/toolsheet.h"
#include "tools/regression.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 695, kAppearanceDialog = 500;

std::vector<sControl> RegressionParams(const CKitTool& tool)
{
    const int digits = tool.GetDigits();
    return {
        {.kind = eCtl::Heading, .id = 1529},
        {.kind = eCtl::Float, .id = 1367, .offset = offsetof(sRegressionParam, price1), .label = res::IDC_LABEL + 0, .decimals = digits},
        {.kind = eCtl::Heading, .id = 1530},
        {.kind = eCtl::Float, .id = 1370, .offset = offsetof(sRegressionParam, price2), .label = res::IDC_LABEL + 0, .decimals = digits},
        {.kind = eCtl::Check, .id = 1372, .offset = offsetof(sRegressionParam, extendRight)},
        {.kind = eCtl::Double, .id = 1547, .offset = offsetof(sRegressionParam, channelWidth), .label = res::IDC_LABEL + 4, .decimals = 3},
    };
}

std::vector<sControl> RegressionAppearance(const CKitTool&) { return ToolLineControls(false); }

// Extend left has no control here: the block keeps the value it has.
void ExtendRegression(CToolSheet& sheet)
{
    auto& tool = static_cast<CToolRegression&>(sheet.Tool());
    AddAnchorRows(sheet, {.dialog = kParamDialog,
                          .times = {tool.Time(1), tool.Time(2)},
                          .attach = {tool.Attach(1), tool.Attach(2)},
                          .timeOffset = {offsetof(sRegressionParam, time1), offsetof(sRegressionParam, time2)},
                          .price = {1367, 1370},
                          .setAttach = [&tool](int anchor, int code) { tool.SetAttach(anchor, code); }});
}

bool OpenRegressionSheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog, .params = RegressionParams, .appearanceDialog = kAppearanceDialog,
                                  .appearance = RegressionAppearance, .extend = ExtendRegression});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolRegression::kTypeId, kh::OpenRegressionSheet);

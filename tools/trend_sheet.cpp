// The trend line's sheet: its parameters (501: two anchors with time pickers, attach combos and
// prices, the extensions) and its appearance (500).

#include <cstddef>

#include "resources/resource.h"
#include "tools/kit/toolsheet.h"
#include "tools/trend.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 501, kAppearanceDialog = 500;

// Offsets are byte positions in sTrendParam, so a Float entry must point at a float field there.
// The decimals are read from the tool once, when the table is built.
std::vector<sControl> TrendParams(const CKitTool& tool)
{
    const int digits = tool.GetDigits();
    return {
        {.kind = eCtl::Heading, .id = 1529},
        {.kind = eCtl::Float, .id = 1367, .offset = offsetof(sTrendParam, price1), .label = res::IDC_LABEL + 0, .decimals = digits},
        {.kind = eCtl::Heading, .id = 1530},
        {.kind = eCtl::Float, .id = 1370, .offset = offsetof(sTrendParam, price2), .label = res::IDC_LABEL + 0, .decimals = digits},
        {.kind = eCtl::Check, .id = 1371, .offset = offsetof(sTrendParam, extendLeft)},
        {.kind = eCtl::Check, .id = 1372, .offset = offsetof(sTrendParam, extendRight)},
    };
}

std::vector<sControl> TrendAppearance(const CKitTool&) { return ToolLineControls(false); }

// The price ids repeat those of the Float controls in TrendParams and must change with them. Each
// row has to stay with one anchor: 1367 edits price1 there, so its row here carries time1.
constexpr sAnchorControls kAnchors[] = {
    {.picker = 1366, .combo = 1616, .price = 1367, .timeOffset = offsetof(sTrendParam, time1)},
    {.picker = 1369, .combo = 1617, .price = 1370, .timeOffset = offsetof(sTrendParam, time2)},
};

// The pickers and attach combos beside each anchor's price; "No" enables the price.
void ExtendTrend(CToolSheet& sheet)
{
    // The cast is unchecked; it holds because the sheet is registered below under CToolTrend's own
    // kind id.
    auto& tool = static_cast<CToolTrend&>(sheet.Tool());
    // The attach codes go through the tool itself, not through an entry of TrendParams. The
    // lambdas hold a reference, so the tool must outlive whatever calls them.
    AddAnchorRows(
        sheet.Parameters(), kAnchors, [&tool](int n) { return tool.Attach(n); },
        [&tool](int n, int code) { tool.SetAttach(n, code); });
}

bool OpenTrendSheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog, .params = TrendParams, .appearanceDialog = kAppearanceDialog,
                                  .appearance = TrendAppearance, .extend = ExtendTrend});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolTrend::kTypeId, kh::OpenTrendSheet);

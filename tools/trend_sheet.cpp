// The trend line's sheet: its parameters (501: two anchors with time pickers, attach combos and
// prices, the extensions) and its appearance (500).

#include <cstddef>
#include <cstring>

#include "resources/resource.h"
#include "tools/kit/toolsheet.h"
#include "tools/trend.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 501, kAppearanceDialog = 500;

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

void ExtendTrend(CToolSheet& sheet)
{
    auto& tool = static_cast<CToolTrend&>(sheet.Tool());
    CToolBlockPage* page = sheet.Parameters();
    const uint32_t attach = res::IDC_LABEL + 3;
    const sAnchorControls anchors[] = {
        {1366, 1616, 1367, res::IDC_LABEL + 1, attach, tool.Time(1), tool.Attach(1)},
        {1369, 1617, 1370, res::IDC_LABEL + 2, attach, tool.Time(2), tool.Attach(2)},
    };
    const sAnchorEdits made = AddAnchorControls(page, anchors);
    page->OnStore([&tool, made](std::span<uint8_t> block) {
        sTrendParam p;
        std::memcpy(&p, block.data(), sizeof p);
        p.time1 = made.Time(0);
        p.time2 = made.Time(1);
        std::memcpy(block.data(), &p, sizeof p);
        for (int n = 1; n <= 2; ++n)
            tool.SetAttach(n, made.Attach(size_t(n - 1)));
    });
}

bool OpenTrendSheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog, .params = TrendParams, .appearanceDialog = kAppearanceDialog,
                                  .appearance = TrendAppearance, .extend = ExtendTrend});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolTrend::kTypeId, kh::OpenTrendSheet);

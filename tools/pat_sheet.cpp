// The trade plan's sheet: its parameters (615: base price, buy, the three distances in points)
// and its appearance (616: a row per line, Base, Enter, Stop and Limit).

#include <cstddef>

#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"
#include "tools/kit/toolsheet.h"
#include "tools/pat.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 615, kAppearanceDialog = 616;

std::vector<sControl> PATParams(const CKitTool& tool)
{
    return {
        ToolPrice(1273, offsetof(sPATParam, basePrice), tool.GetDigits()),
        {.kind = eCtl::Check, .id = 1049, .offset = offsetof(sPATParam, buy)},
        {.kind = eCtl::Int, .id = 1656, .offset = offsetof(sPATParam, enter), .label = res::IDC_LABEL + 1},
        {.kind = eCtl::Int, .id = 1379, .offset = offsetof(sPATParam, stop), .label = res::IDC_LABEL + 2},
        {.kind = eCtl::Int, .id = 1330, .offset = offsetof(sPATParam, limit), .label = res::IDC_LABEL + 3},
    };
}

std::vector<sControl> PATAppearance(const CKitTool&)
{
    // Width, style, colour, "Show marker", text colour of each line.
    constexpr int kRows[4][5] = {{1547, 1548, 1549, 1550, 1012},
                                 {1216, 1217, 1561, 1221, 1223},
                                 {1106, 1108, 1568, 1234, 1231},
                                 {1110, 1112, 1553, 1237, 1235}};
    std::vector<sControl> rows;
    for (int k = 0; k < 4; ++k) {
        rows.push_back({.kind = eCtl::Heading, .id = -1, .label = res::IDC_LABEL + 10 + uint32_t(k)});
        for (const sControl& c : LineRecordControls(eWidth::F32, k * int(sizeof(sLineF)), kRows[k], res::IDC_LABEL + 4))
            rows.push_back(c);
    }
    return rows;
}

bool OpenPATSheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog, .params = PATParams, .appearanceDialog = kAppearanceDialog,
                                  .appearance = PATAppearance});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolPAT::kTypeId, kh::OpenPATSheet);

// Andrew's Pitchfork's sheet: its parameters (464: three anchors with time pickers, attach combos
// and prices), its appearance (463) and its Fibonacci levels (462).

#include <cstddef>
#include <cstring>

#include "indicators/sheetkit/fibolevels.h"
#include "resources/resource.h"
#include "tools/kit/toolsheet.h"
#include "tools/pitchfork.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 464, kAppearanceDialog = 463, kLevelsDialog = 462;

std::vector<sControl> PitchforkParams(const CKitTool& tool)
{
    const int digits = tool.GetDigits();
    const uint32_t price = res::IDC_LABEL + 0;
    return {
        {.kind = eCtl::Heading, .id = 1529},
        {.kind = eCtl::Float, .id = 1367, .offset = offsetof(sPitchforkParam, price1), .label = price, .decimals = digits},
        {.kind = eCtl::Heading, .id = 1530},
        {.kind = eCtl::Float, .id = 1370, .offset = offsetof(sPitchforkParam, price2), .label = price, .decimals = digits},
        {.kind = eCtl::Heading, .id = 1532},
        {.kind = eCtl::Float, .id = 1376, .offset = offsetof(sPitchforkParam, price3), .label = price, .decimals = digits},
    };
}

// Width, the five drawn styles, colour.
std::vector<sControl> PitchforkAppearance(const CKitTool&)
{
    std::vector<sControl> rows = ToolLineControls(false);
    std::erase_if(rows, [](const sControl& c) { return c.id != 1547 && c.id != 1548 && c.id != 1549; });
    for (sControl& c : rows)
        if (c.kind == eCtl::Style)
            c.kind = eCtl::StyleNoNull;
    return rows;
}

void ExtendPitchfork(CToolSheet& sheet)
{
    auto& tool = static_cast<CToolPitchfork&>(sheet.Tool());
    CToolBlockPage* page = sheet.Parameters();
    const uint32_t attach = res::IDC_LABEL + 4;
    const sAnchorControls anchors[] = {
        {1366, 1616, 1367, res::IDC_LABEL + 1, attach, tool.Time(1), tool.Attach(1)},
        {1369, 1617, 1370, res::IDC_LABEL + 2, attach, tool.Time(2), tool.Attach(2)},
        {1374, 1621, 1376, res::IDC_LABEL + 3, attach, tool.Time(3), tool.Attach(3)},
    };
    const sAnchorEdits made = AddAnchorControls(page, anchors);
    // The page counts as changed from the start.
    page->SetChanged();
    page->OnStore([&tool, made](std::span<uint8_t> block) {
        sPitchforkParam p;
        std::memcpy(&p, block.data(), sizeof p);
        p.time1 = made.Time(0);
        p.time2 = made.Time(1);
        p.time3 = made.Time(2);
        std::memcpy(block.data(), &p, sizeof p);
        for (int k = 1; k <= 3; ++k)
            tool.SetAttach(k, made.Attach(size_t(k - 1)));
    });
}

CPropertyPage* PitchforkLevels(CToolSheet& sheet)
{
    return new CFiboLevelsPage(sheet.Tool(), QStringLiteral("Pitchfork"), kLevelsDialog, sheet.Request().services);
}

bool OpenPitchforkSheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog,
                                  .params = PitchforkParams,
                                  .appearanceDialog = kAppearanceDialog,
                                  .appearance = PitchforkAppearance,
                                  .extend = ExtendPitchfork,
                                  .extraPage = PitchforkLevels,
                                  .extraDialog = kLevelsDialog,
                                  .alerts = false});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolPitchfork::kTypeId, kh::OpenPitchforkSheet);

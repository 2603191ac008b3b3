// Andrew's Pitchfork's sheet: its parameters (464: three anchors with time pickers, attach combos
// and prices), its appearance (463) and its Fibonacci levels (462).

#include <cstddef>

#include "resources/resource.h"
#include "tools/kit/anchortrio.h"
#include "tools/kit/toolsheet.h"
#include "tools/pitchfork.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 464, kAppearanceDialog = 463;

// Width, the five drawn styles, colour.
std::vector<sControl> PitchforkAppearance(const CKitTool&)
{
    // Starts from the line controls shared by the tools and keeps three of them by control id, so
    // a changed id in the shared set would silently drop a row here. The style control is switched
    // to the kind without the null pen, which would make the tool's main lines invisible.
    std::vector<sControl> rows = ToolLineControls(false);
    std::erase_if(rows, [](const sControl& c) { return c.id != 1547 && c.id != 1548 && c.id != 1549; });
    for (sControl& c : rows)
        if (c.kind == eCtl::Style)
            c.kind = eCtl::StyleNoNull;
    return rows;
}

constexpr uint32_t kAttachLabel = res::IDC_LABEL + 4;
// One entry per anchor, in anchor order: each ties its dialog controls to the offset of its own
// time in the parameter block.
constexpr sAnchorControls kAnchors[] = {
    {.picker = 1366, .combo = 1616, .price = 1367, .timeOffset = offsetof(sPitchforkParam, time1), .timeLabel = res::IDC_LABEL + 1,
     .attachLabel = kAttachLabel},
    {.picker = 1369, .combo = 1617, .price = 1370, .timeOffset = offsetof(sPitchforkParam, time2), .timeLabel = res::IDC_LABEL + 2,
     .attachLabel = kAttachLabel},
    {.picker = 1374, .combo = 1621, .price = 1376, .timeOffset = offsetof(sPitchforkParam, time3), .timeLabel = res::IDC_LABEL + 3,
     .attachLabel = kAttachLabel},
};

void ExtendPitchfork(CToolSheet& sheet)
{
    // The cast is unchecked; it holds because this sheet is registered for the pitchfork's type id
    // alone.
    auto& tool = static_cast<CToolPitchfork&>(sheet.Tool());
    CToolBlockPage* page = sheet.Parameters();
    // The attach codes have no offset in the table above, so the combos reach them through the
    // tool by anchor number. The callbacks hold a reference to the tool, which must outlive the
    // page's use of them.
    AddAnchorRows(
        page, kAnchors, [&tool](int n) { return tool.Attach(n); }, [&tool](int n, int code) { tool.SetAttach(n, code); });
    // The page counts as changed from the start.
    page->SetChanged();
}

bool OpenPitchforkSheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog,
                                  .params = AnchorTrioParams,
                                  .appearanceDialog = kAppearanceDialog,
                                  .appearance = PitchforkAppearance,
                                  .extend = ExtendPitchfork,
                                  .levelsKey = u"Pitchfork",
                                  .alerts = false});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolPitchfork::kTypeId, kh::OpenPitchforkSheet);

// The Fibonacci extension's sheet: its three anchors with their attach combos (460), its
// polyline (461) and its levels.

#include "tools/fiboe.h"
#include "tools/kit/toolsheet.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 460, kAppearanceDialog = 461;

bool OpenFiboESheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog, .params = AnchorTrioParams, .appearanceDialog = kAppearanceDialog,
                                  .appearance = OneLineAppearance, .extend = AddAnchorTrioRows,
                                  .levelsKey = CToolFiboE::kLevelsKey, .alerts = false});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolFiboE::kTypeId, kh::OpenFiboESheet);

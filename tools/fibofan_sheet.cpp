// The Fibonacci fan's sheet: its two anchors (468), its base line (467) and its levels.

#include "tools/fibofan.h"
#include "tools/kit/toolsheet.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 468, kAppearanceDialog = 467;

bool OpenFiboFanSheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog, .params = AnchorPairParams, .appearanceDialog = kAppearanceDialog,
                                  .appearance = OneLineAppearance, .extend = AddAnchorPairPickers,
                                  .levelsKey = CToolFiboFan::kLevelsKey, .alerts = false});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolFiboFan::kTypeId, kh::OpenFiboFanSheet);

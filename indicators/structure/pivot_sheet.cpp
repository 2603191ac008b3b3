// Pivot's editor, "Pivot Points Properties" (367): the shared Pivot Points table and checks, and
// the "Show current day only" flag the kind keeps beside its blocks.

#include "indicators/sheetkit/editor.h"
#include "indicators/structure/pivot.h"
#include "indicators/structure/pivoteditor.h"

namespace kh {

namespace {

const sEditorFlag kCurrentDayOnly = {
    .id = kPivotCurrentDayOnlyControl,
    .get = [](const CKitIndicator& o) { return static_cast<const CPivot&>(o).CurrentDayOnly(); },
    .set = [](CKitIndicator& o, bool on) { static_cast<CPivot&>(o).SetCurrentDayOnly(on); },
};

bool OpenPivotEditor(const sSheetRequest& request)
{
    if (!dynamic_cast<CPivot*>(&request.object))
        return false;
    return RunIndicatorEditor(request, {.dialog = kPivotEditorDialog, .controls = kPivotEditorControls,
                                        .rules = kPivotEditorRules, .flag = &kCurrentDayOnly, .fold = eFold::Open});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CPivot::kTypeId, kh::OpenPivotEditor);

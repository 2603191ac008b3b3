// QStick's sheet: its length and first series (522) and the single-line appearance (521).

#include <cstddef>
#include <cstring>

#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/structure/qstick.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

constexpr sControl kQStickParams[] = {
    {.kind = eCtl::Float, .id = 1541, .offset = offsetof(sQStickParam, length), .label = IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sQStickParam, first), .label = 1264},
};

// The page has no control for the subtrahend: an applied page takes the open.
void CorrectQStick(std::span<uint8_t> param) { std::memset(param.data() + offsetof(sQStickParam, second), 0, 4); }

bool OpenQStickSheet(const sSheetRequest& request)
{
    static const std::vector<sControl> appearance = SingleLineControls(eWidth::F32, offsetof(sQStickAppearance, line));
    return RunIndicatorSheet(request, {.paramDialog = 522, .params = kQStickParams, .appearanceDialog = 521,
                                       .appearance = appearance, .correct = CorrectQStick});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CQStick::kTypeId, kh::OpenQStickSheet);

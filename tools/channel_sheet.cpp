// The channel's sheet: its three anchors with their attach combos and the extensions (503), its
// lines and fill (502), its levels and the Alerts page.

#include <cstddef>
#include <cstring>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "resources/resource.h"
#include "resources/sheetstrings.h"
#include "tools/channel.h"
#include "tools/kit/toolsheet.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 503, kAppearanceDialog = 502;
constexpr int kFillType = 1412;

// The shared anchor rows come first and the two extension checks follow them.
std::vector<sControl> ChannelParams(const CKitTool& tool)
{
    std::vector<sControl> rows = AnchorTrioParams(tool);
    rows.push_back({.kind = eCtl::Check, .id = 1371, .offset = offsetof(sChannelParam, extendLeft)});
    rows.push_back({.kind = eCtl::Check, .id = 1372, .offset = offsetof(sChannelParam, extendRight)});
    return rows;
}

std::vector<sControl> ChannelAppearance(const CKitTool&)
{
    constexpr eBlock A = eBlock::Appearance;
    // The bare offsets 12, 8 and 16 point into a line record. They fit because line is the first
    // member of sChannelAppearance; a field put before it would shift them all.
    return {
        {.kind = eCtl::Int, .id = 1547, .offset = 12, .block = A, .label = res::IDC_LABEL + 0},
        {.kind = eCtl::Style, .id = 1548, .offset = 8, .block = A, .label = res::IDC_LABEL + 1},
        {.kind = eCtl::Colour, .id = 1549, .offset = 16, .block = A, .label = res::IDC_LABEL + 2},
        {.kind = eCtl::Colour, .id = 1699, .offset = offsetof(sChannelAppearance, fillColor), .block = A,
         .label = res::IDC_LABEL + 2},
    };
}

void ExtendChannel(CToolSheet& sheet)
{
    AddAnchorTrioRows(sheet);

    // "None", "Solid", "Cross": any other stored type hatches, as "Cross" does.
    CToolBlockPage* page = sheet.Appearance();
    auto* fill = new QComboBox(page);
    Name(fill, kFillType);
    fill->addItems({QStringLiteral("None"), QStringLiteral("Solid"), QStringLiteral("Cross")});
    sChannelAppearance a;
    std::memcpy(&a, page->Block().data(), sizeof a);
    // A stored type of 7, say, shows as "Cross" and is written back as 2, which paints the same.
    fill->setCurrentIndex(a.fillType <= 1 ? int(a.fillType) : 2);
    // Read once before adding, because the first added widget raises the row count and the combo
    // would land a row below its label.
    const int row = page->Grid()->rowCount();
    page->Grid()->addWidget(new QLabel(SheetText(kAppearanceDialog, res::IDC_LABEL + 4), page), row, 0);
    page->Grid()->addWidget(fill, row, 1);
    // activated fires for the user's choice only, so setting the index above does not mark the
    // page as changed.
    QObject::connect(fill, &QComboBox::activated, page, [page] { page->SetChanged(); });
    // The item's index is the stored type, so the order None, Solid, Cross must match the values
    // 0, 1, 2 that Paint tests. The combo is a child of the page, which keeps the captured pointer
    // good while the page lives.
    page->OnStore([fill](std::span<uint8_t> block) {
        const uint32_t type = uint32_t(fill->currentIndex());
        std::memcpy(block.data() + offsetof(sChannelAppearance, fillType), &type, sizeof type);
    });
}

bool OpenChannelSheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog, .params = ChannelParams, .appearanceDialog = kAppearanceDialog,
                                  .appearance = ChannelAppearance, .extend = ExtendChannel,
                                  .levelsKey = CToolChannel::kLevelsKey});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolChannel::kTypeId, kh::OpenChannelSheet);

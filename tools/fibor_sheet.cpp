// The Fibonacci retracement's sheet: its two anchors (465), its main and base lines with the
// three display options (466), and its levels with the same-style box.

#include <cstddef>
#include <cstring>

#include <QCheckBox>
#include <QGridLayout>

#include "indicators/sheetkit/fibolevels.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"
#include "tools/fibor.h"
#include "tools/kit/toolsheet.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 465, kAppearanceDialog = 466;

// Byte positions of the two line records in the appearance block; the controls below add the
// position of a field inside the record.
constexpr int kMain = offsetof(sFiboRAppearance, main), kBase = offsetof(sFiboRAppearance, base);

// Binds the controls straight to bytes of the block: within a line record the whole-pixel width is
// at 12, the pen style at 8 and the colour at 16. A change to the layout of sLineAppearance or to
// the packing must be followed here.
std::vector<sControl> FiboRAppearance(const CKitTool&)
{
    constexpr eBlock A = eBlock::Appearance;
    return {
        {.kind = eCtl::Int, .id = 1547, .offset = kMain + 12, .block = A, .label = res::IDC_LABEL + 0},
        {.kind = eCtl::Style, .id = 1548, .offset = kMain + 8, .block = A, .label = res::IDC_LABEL + 1},
        {.kind = eCtl::Colour, .id = 1549, .offset = kMain + 16, .block = A, .label = res::IDC_LABEL + 2},
        {.kind = eCtl::Heading, .id = -1, .label = res::IDC_LABEL + 3},
        {.kind = eCtl::Int, .id = 1106, .offset = kBase + 12, .block = A, .label = res::IDC_LABEL + 0},
        {.kind = eCtl::Style, .id = 1108, .offset = kBase + 8, .block = A, .label = res::IDC_LABEL + 1},
        {.kind = eCtl::Colour, .id = 1568, .offset = kBase + 16, .block = A, .label = res::IDC_LABEL + 2},
    };
}

void ExtendFiboR(CToolSheet& sheet)
{
    auto& tool = static_cast<CToolFiboR&>(sheet.Tool());
    AddAnchorPairPickers(sheet);

    // The display options belong to the tool, not to the view's block.
    CToolBlockPage* page = sheet.Appearance();
    const sFiboROptions o = tool.Options();
    struct Box {
        int id;
        uint8_t on;
    };
    std::vector<QCheckBox*> boxes;
    // The order matters: the store callback below reads the boxes by index as prices, ratios and
    // extended lines, the field order of sFiboROptions.
    for (const Box& b : {Box{1715, o.showPrices}, Box{1537, o.showValues}, Box{1299, o.extendLines}}) {
        auto* box = new QCheckBox(SheetText(kAppearanceDialog, uint32_t(b.id)), page);
        Name(box, b.id);
        box->setChecked(b.on != 0);
        // rowCount grows with each box added, so each gets a row of its own below the existing
        // controls, two columns wide.
        page->Grid()->addWidget(box, page->Grid()->rowCount(), 0, 1, 2);
        // Qt emits clicked for user action and not for setChecked, so filling in the initial state
        // does not mark the page as changed.
        QObject::connect(box, &QCheckBox::clicked, page, [page] { page->SetChanged(); });
        boxes.push_back(box);
    }
    // The tool is captured by reference and must outlive the page; the vector of box pointers is
    // copied, as the local one ends with this function.
    page->OnStore([&tool, boxes](std::span<uint8_t> block) {
        // The edited block also becomes the template for new views.
        tool.SetPropertiesBlock(block.data(), block.size());
        tool.SetOptions({uint8_t(boxes[0]->isChecked()), uint8_t(boxes[1]->isChecked()), uint8_t(boxes[2]->isChecked())});
    });
    sheet.Levels()->BindSameStyle(tool.SameStyle(), [&tool](bool on) { tool.SetSameStyle(on); });
}

bool OpenFiboRSheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog, .params = AnchorPairParams, .appearanceDialog = kAppearanceDialog,
                                  .appearance = FiboRAppearance, .extend = ExtendFiboR, .levelsKey = CToolFiboR::kLevelsKey,
                                  .alerts = false});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolFiboR::kTypeId, kh::OpenFiboRSheet);

// The horizontal line's sheet: its parameters (496: price, comment side, comment, font) and its
// appearance (495, with the marker's text colour).

#include <cstddef>
#include <cstring>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "resources/resource.h"
#include "resources/sheetstrings.h"
#include "tools/hline.h"
#include "tools/kit/toolsheet.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 496, kAppearanceDialog = 495;

// Comment and font are left out here because ExtendHL builds their widgets.
std::vector<sControl> HLParams(const CKitTool& tool)
{
    return {
        ToolPrice(1273, offsetof(sHLParam, price), tool.GetDigits()),
        {.kind = eCtl::Check, .id = 1371, .offset = offsetof(sHLParam, commentOnLeft)},
    };
}

std::vector<sControl> HLAppearance(const CKitTool&) { return ToolLineControls(true); }

void ExtendHL(CToolSheet& sheet)
{
    // The cast is unchecked. It holds because this sheet is tied to CToolHL::kTypeId at the end of
    // the file.
    auto& tool = static_cast<CToolHL&>(sheet.Tool());
    CToolBlockPage* page = sheet.Parameters();
    QGridLayout* grid = page->Grid();
    auto* comment = new QLineEdit(tool.Comment(), page);
    Name(comment, 1204);
    comment->setMaxLength(255);
    // Read before anything is added: the font button takes this row, the comment's label and field
    // the next.
    const int row = grid->rowCount();
    // The page's font until it is applied.
    const std::shared_ptr<sLogFont> chosen = AddFontButton(page, row, tool.Param().font);
    grid->addWidget(new QLabel(SheetText(kParamDialog, res::IDC_LABEL + 1), page), row + 1, 0);
    grid->addWidget(comment, row + 1, 1);
    QObject::connect(comment, &QLineEdit::textEdited, page, [page] { page->SetChanged(); });
    // Starts from the block's present bytes, so the price and the comment side set by the table
    // controls are kept.
    page->OnStore([comment, chosen](std::span<uint8_t> block) {
        sHLParam p;
        std::memcpy(&p, block.data(), sizeof p);
        p.font = *chosen;
        // Clearing all 256 units terminates the new text and removes the tail of a longer old one:
        // "Support" written over "Resistance" would otherwise read "Supportnce".
        std::fill(std::begin(p.comment), std::end(p.comment), u'\0');
        // The cut at 255 keeps the last unit zero. The local string also keeps the buffer behind
        // utf16() alive during the copy.
        const QString text = comment->text().left(255);
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), p.comment);
        std::memcpy(block.data(), &p, sizeof p);
    });
}

bool OpenHLSheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog, .params = HLParams, .appearanceDialog = kAppearanceDialog,
                                  .appearance = HLAppearance, .extend = ExtendHL});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolHL::kTypeId, kh::OpenHLSheet);

// The text tool's sheet: its parameters (657: price, content, text, font and the 32 pictures),
// its colour (656) and its alerts.

#include <cstddef>
#include <cstring>
#include <memory>

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>

#include "resources/resource.h"
#include "resources/sheetstrings.h"
#include "tools/kit/toolsheet.h"
#include "tools/text.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

// Dialog numbers of the two pages; SheetText also looks up the parameter page's labels by the
// first.
constexpr uint32_t kParamDialog = 657, kAppearanceDialog = 656;
constexpr uint32_t L = res::IDC_LABEL;

// The picture buttons' ids, for pictures 0..31.
constexpr int kPictureButtons[kTextPictures] = {1658, 1659, 1661, 1663, 1666, 1668, 1670, 1671, 1672, 1673, 1674,
                                                1675, 1676, 1677, 1678, 1679, 1680, 1681, 1682, 1683, 1684, 1685,
                                                1686, 1687, 1688, 1689, 1690, 1691, 1692, 1693, 1694, 1695};

std::vector<sControl> TextParams(const CKitTool& tool)
{
    // Only the price is a plain table row; the other controls are built by hand in ExtendText.
    return {ToolPrice(1273, offsetof(sTextParam, price), tool.GetDigits())};
}

std::vector<sControl> TextAppearance(const CKitTool&)
{
    // The appearance block is a single four-byte colour, hence offset 0.
    return {{.kind = eCtl::Colour, .id = 1549, .offset = 0, .block = eBlock::Appearance, .label = L + 0}};
}

void ExtendText(CToolSheet& sheet)
{
    // The cast holds because this sheet is registered for CToolText's kind id alone.
    auto& tool = static_cast<CToolText&>(sheet.Tool());
    CToolBlockPage* page = sheet.Parameters();
    const sTextParam& p = tool.Param();
    // The list follows the order of eTextContent, whose values start at 1: index 0 is content 1.
    // OnStore below adds the 1 back, so the list and the enum must change together.
    auto* content = AddListCombo(page, 1642, L + 1,
                                 {QStringLiteral("Text only"), QStringLiteral("Image only"), QStringLiteral("Text and Image")},
                                 int(p.content) - 1);
    auto* text = new QLineEdit(tool.Text(), page);
    Name(text, 1152);
    // 4095 characters, one less than the array, leaving room for the closing zero.
    text->setMaxLength(int(std::size(p.text)) - 1);
    QObject::connect(text, &QLineEdit::textEdited, page, [page] { page->SetChanged(); });
    QGridLayout* grid = page->Grid();
    // Taken once, before the text row is added; the font button and the pictures go at fixed
    // distances below it.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(SheetText(kParamDialog, L + 2), page), row, 0);
    grid->addWidget(text, row, 1);
    const std::shared_ptr<sLogFont> chosen = AddFontButton(page, row + 1, p.font);
    // The pictures, eight a row; the chosen one is shown pressed.
    auto* pictures = new QGridLayout;
    auto* group = new QButtonGroup(page);
    group->setExclusive(true);
    for (int i = 0; i < kTextPictures; ++i) {
        auto* b = new QToolButton(page);
        Name(b, kPictureButtons[i]);
        b->setCheckable(true);
        b->setIcon(QPixmap::fromImage(TintedPicture(i, 0)));
        b->setIconSize(QSize(kPictureSize, kPictureSize));
        // The button's id in the group is the picture's number, so checkedId can be stored
        // directly.
        group->addButton(b, i);
        // Picture 13 lands in row 1, column 5.
        pictures->addWidget(b, i / 8, i % 8);
    }
    grid->addLayout(pictures, row + 2, 0, 1, 2);
    // A stored number without a button gives null here, and then none is pressed. With text only,
    // none is pressed either.
    if (QAbstractButton* b = group->button(int(p.picture)); b && p.content != kTextOnly)
        b->setChecked(true);
    // idClicked comes from the user's clicks, so the setChecked above doesn't mark the page as
    // changed.
    QObject::connect(group, &QButtonGroup::idClicked, page, [page] { page->SetChanged(); });
    // The handler holds its own share of the chosen font, keeping it alive until the page stores.
    page->OnStore([content, text, group, chosen](std::span<uint8_t> block) {
        sTextParam q;
        // Starts from the block's present contents, so fields not set here, such as the time,
        // survive the copy back.
        std::memcpy(&q, block.data(), sizeof q);
        q.content = uint32_t(content->currentIndex() + 1);
        // checkedId is -1 while no button is pressed; the stored picture number is then kept.
        if (group->checkedId() >= 0)
            q.picture = uint32_t(group->checkedId());
        q.font = *chosen;
        SetFixedText(q.text, text->text());
        std::memcpy(block.data(), &q, sizeof q);
    });
}

bool OpenTextSheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog,
                                  .params = TextParams,
                                  .appearanceDialog = kAppearanceDialog,
                                  .appearance = TextAppearance,
                                  .extend = ExtendText,
                                  .paramSaveAsDefault = true});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolText::kTypeId, kh::OpenTextSheet);

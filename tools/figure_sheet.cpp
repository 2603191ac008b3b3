// The figure's sheet: its parameters (470: two anchors with time pickers and prices) and its
// appearance (469: shape, border, fill, text with its font and place).

#include <cstddef>
#include <cstring>
#include <memory>

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

#include "resources/resource.h"
#include "tools/figure.h"
#include "tools/kit/toolsheet.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 470, kAppearanceDialog = 469;
constexpr uint32_t L = res::IDC_LABEL;

std::vector<sControl> FigureParams(const CKitTool& tool)
{
    const int digits = tool.GetDigits();
    return {
        {.kind = eCtl::Heading, .id = 1529},
        {.kind = eCtl::Float, .id = 1367, .offset = offsetof(sFigureParam, price1), .label = L + 0, .decimals = digits},
        {.kind = eCtl::Heading, .id = 1530},
        {.kind = eCtl::Float, .id = 1370, .offset = offsetof(sFigureParam, price2), .label = L + 0, .decimals = digits},
    };
}

std::vector<sControl> FigureAppearance(const CKitTool&)
{
    constexpr eBlock A = eBlock::Appearance;
    return {
        {.kind = eCtl::Heading, .id = -1, .label = L + 10},
        {.kind = eCtl::Float, .id = 1547, .offset = offsetof(sFigureAppearance, width), .block = A, .label = L + 0, .decimals = 1,
         .lo = 0, .hi = 100},
        {.kind = eCtl::StyleNoNull, .id = 1548, .offset = offsetof(sFigureAppearance, penStyle), .block = A, .label = L + 1},
        {.kind = eCtl::Colour, .id = 1549, .offset = offsetof(sFigureAppearance, borderColor), .block = A, .label = L + 2},
        {.kind = eCtl::Heading, .id = -1, .label = L + 11},
        {.kind = eCtl::Colour, .id = 1699, .offset = offsetof(sFigureAppearance, fillColor), .block = A, .label = L + 2},
        {.kind = eCtl::Heading, .id = -1, .label = L + 12},
        {.kind = eCtl::Colour, .id = 1560, .offset = offsetof(sFigureAppearance, textColor), .block = A, .label = L + 2},
    };
}

void ExtendFigure(CToolSheet& sheet)
{
    auto& tool = static_cast<CToolFigure&>(sheet.Tool());
    CToolBlockPage* params = sheet.Parameters();
    const sAnchorControls anchors[] = {
        {1366, 0, 1367, L + 1, 0, tool.Time(1)},
        {1369, 0, 1370, L + 2, 0, tool.Time(2)},
    };
    const sAnchorEdits made = AddAnchorControls(params, anchors);
    params->OnStore([made](std::span<uint8_t> block) {
        sFigureParam p;
        std::memcpy(&p, block.data(), sizeof p);
        p.time1 = made.Time(0);
        p.time2 = made.Time(1);
        std::memcpy(block.data(), &p, sizeof p);
    });

    CToolBlockPage* page = sheet.Appearance();
    sFigureAppearance look;
    std::memcpy(&look, page->Block().data(), sizeof look);
    look.text[std::size(look.text) - 1] = 0;
    auto* kind = AddListCombo(page, 1546, L + 3,
                              {QStringLiteral("Rectangle"), QStringLiteral("Round Rectangle"), QStringLiteral("Ellipse")}, int(look.kind));
    auto* fill = AddListCombo(page, 1551, L + 4,
                              {QStringLiteral("Solid"), QStringLiteral("Horizontal"), QStringLiteral("Vertical"), QStringLiteral("FDiagonal"),
                               QStringLiteral("BDiagonal"), QStringLiteral("Cross"), QStringLiteral("DiagCross")},
                              int(look.fillType));
    auto* text = new QLineEdit(FixedText(look.text), page);
    Name(text, 1152);
    text->setMaxLength(int(std::size(look.text)) - 1);
    QObject::connect(text, &QLineEdit::textEdited, page, [page] { page->SetChanged(); });
    QGridLayout* grid = page->Grid();
    const int row = grid->rowCount();
    grid->addWidget(text, row, 1);
    const std::shared_ptr<sLogFont> chosen = AddFontButton(page, row + 1, look.font);
    auto* place = AddListCombo(page, 1556, L + 5,
                               {QStringLiteral("Center"), QStringLiteral("Top-Left"), QStringLiteral("Top-Right"),
                                QStringLiteral("Bottom-Left"), QStringLiteral("Bottom-Right")},
                               int(look.placement));
    page->OnStore([kind, fill, text, place, chosen](std::span<uint8_t> block) {
        sFigureAppearance a;
        std::memcpy(&a, block.data(), sizeof a);
        a.kind = uint32_t(kind->currentIndex());
        a.fillType = uint32_t(fill->currentIndex());
        a.placement = uint32_t(place->currentIndex());
        a.font = *chosen;
        SetFixedText(a.text, text->text());
        std::memcpy(block.data(), &a, sizeof a);
    });
}

bool OpenFigureSheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog,
                                  .params = FigureParams,
                                  .appearanceDialog = kAppearanceDialog,
                                  .appearance = FigureAppearance,
                                  .extend = ExtendFigure,
                                  .alerts = false});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolFigure::kTypeId, kh::OpenFigureSheet);

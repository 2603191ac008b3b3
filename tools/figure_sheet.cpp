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
#include "tools/kit/anchorpair.h"
#include "tools/kit/toolsheet.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

// The control and appearance tables further down bind to the records by byte offset, so a field
// that moves in sFigureParam or sFigureAppearance is followed at the next build.
constexpr uint32_t kParamDialog = 470, kAppearanceDialog = 469;
constexpr uint32_t L = res::IDC_LABEL;

// The anchors' rows are the shared two-anchor ones: the record starts the same way.
static_assert(offsetof(sFigureParam, price1) == offsetof(sAnchorPair, price1) &&
              offsetof(sFigureParam, price2) == offsetof(sAnchorPair, price2));

// Lists only the rows that map straight onto one field. Shape, fill type, text, font and placement
// get their widgets in ExtendFigure, because they need a list, a string or a font button.
// showMarker, markerTextColor and carried have no control on either side and keep what the block
// holds.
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

// Adds what the tables cannot express: the anchor rows on the parameter page, then five hand-made
// fields on the appearance page. Those five are filled once from the page's block here and go back
// to it only through the OnStore handler at the end.
void ExtendFigure(CToolSheet& sheet)
{
    static constexpr sAnchorControls kAnchors[] = {
        {.picker = 1366, .price = 1367, .timeOffset = offsetof(sFigureParam, time1), .timeLabel = L + 1},
        {.picker = 1369, .price = 1370, .timeOffset = offsetof(sFigureParam, time2), .timeLabel = L + 2},
    };
    AddAnchorRows(sheet.Parameters(), kAnchors, {}, {});

    CToolBlockPage* page = sheet.Appearance();
    // The block is plain bytes, so it is copied into a real record rather than read through a
    // cast. It must hold at least the 2184 bytes of sFigureAppearance.
    sFigureAppearance look;
    std::memcpy(&look, page->Block().data(), sizeof look);
    // Terminates the local copy only: a text that fills all 1024 units still ends inside the
    // array, and the block itself is not touched.
    look.text[std::size(look.text) - 1] = 0;
    // The index is stored as the value, so the entries must stay in the order of eFigureKind:
    // Ellipse is entry 2, kFigureEllipse.
    auto* kind = AddListCombo(page, 1546, L + 3,
                              {QStringLiteral("Rectangle"), QStringLiteral("Round Rectangle"), QStringLiteral("Ellipse")}, int(look.kind));
    // The same rule holds for fill types: Solid is 0 and the hatches follow as 1 to 6, so
    // BDiagonal is stored as 4.
    auto* fill = AddListCombo(page, 1551, L + 4,
                              {QStringLiteral("Solid"), QStringLiteral("Horizontal"), QStringLiteral("Vertical"), QStringLiteral("FDiagonal"),
                               QStringLiteral("BDiagonal"), QStringLiteral("Cross"), QStringLiteral("DiagCross")},
                              int(look.fillType));
    auto* text = new QLineEdit(FixedText(look.text), page);
    Name(text, 1152);
    // At most 1023 units, which leaves the last one for the terminator.
    text->setMaxLength(int(std::size(look.text)) - 1);
    QObject::connect(text, &QLineEdit::textEdited, page, [page] { page->SetChanged(); });
    QGridLayout* grid = page->Grid();
    // Taken before the text field is added, so the field lands in a fresh row and the font button
    // in the one below it.
    const int row = grid->rowCount();
    grid->addWidget(text, row, 1);
    // Shared with the store handler, which holds its own reference and reads the font as it stands
    // at the moment of storing.
    const std::shared_ptr<sLogFont> chosen = AddFontButton(page, row + 1, look.font);
    // In the order of eFigurePlacement: Bottom-Left is entry 3, kTextBottomLeft.
    auto* place = AddListCombo(page, 1556, L + 5,
                               {QStringLiteral("Center"), QStringLiteral("Top-Left"), QStringLiteral("Top-Right"),
                                QStringLiteral("Bottom-Left"), QStringLiteral("Bottom-Right")},
                               int(look.placement));
    // Reads the whole record, replaces five fields and writes it back, so the width, pen style and
    // colours already in the block survive. Starting from a default record would reset them.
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
                                  .params = AnchorPairParams,
                                  .appearanceDialog = kAppearanceDialog,
                                  .appearance = FigureAppearance,
                                  .extend = ExtendFigure,
                                  .alerts = false});
}

} // namespace

} // namespace kh

// The opener sits in an unnamed namespace, so this line has to stay in the same source file to
// reach it.
KH_TOOL_SHEET(kh::CToolFigure::kTypeId, kh::OpenFigureSheet);

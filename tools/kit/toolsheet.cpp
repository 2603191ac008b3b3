/*
 * Builds and runs a drawing tool's property sheet. Each block page copies the tool's parameter or
 * appearance bytes, binds a control table to the copy and, on Apply, gathers the controls into it
 * before handing it to the tool or the view. The sheet makes its pages from the kind's design,
 * whose hooks add controls through the helpers below: combos, font button, anchor rows. Those
 * helpers keep their values in the widgets or in shared copies until the page's store callback
 * writes them into the block.
 */
#include "tools/kit/toolsheet.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <QComboBox>
#include <QFontDialog>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "chart/model/objectview.h"
#include "indicators/sheetkit/fibolevels.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"
#include "tools/kit/anchorpair.h"
#include "tools/kit/anchortrio.h"
#include "tools/kit/kittool.h"
#include "tools/kit/timepicker.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

constexpr uint32_t kLevelsDialog = 462;

} // namespace

std::vector<sControl> ToolLineControls(bool textColour)
{
    std::vector<sControl> rows = SingleLineControls(eWidth::F32);
    // Control 1012 is the marker text colour; a kind without marker text gets the other rows
    // unchanged.
    if (!textColour)
        std::erase_if(rows, [](const sControl& c) { return c.id == 1012; });
    return rows;
}

// Calls the sheet's Tool() and, for an appearance page, View(), so the sheet must have its request
// and tool set before it makes a page.
CToolBlockPage::CToolBlockPage(CToolSheet& sheet, eBlock block, uint32_t dialog, std::vector<sControl> rows,
                               bool saveAsDefault)
    : CPropertyPage(int(dialog)), m_sheet(sheet), m_which(block), m_dialog(dialog), m_rows(std::move(rows))
{
    const CKitTool& tool = sheet.Tool();
    if (block == eBlock::Param) {
        const std::span<const uint8_t> p = tool.ParamBytes();
        m_block.assign(p.begin(), p.end());
    } else {
        m_block = tool.AppearanceBlockOf(sheet.View());
    }
    auto* layout = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    layout->addLayout(m_grid);
    // The copy is filled before the table is built on it, since the table shows the values found
    // there and Store later brings the edits back to it.
    sTableContext ctx;
    ctx.dialog = dialog;
    (block == eBlock::Param ? ctx.param : ctx.appearance) = m_block;
    m_table = new CControlTable(this, m_grid, ctx, m_rows, [this] { SetChanged(); });
    layout->addStretch();
    if (saveAsDefault)
        connect(AddSaveAsDefaultRow(this, layout, dialog), &QPushButton::clicked, this, [this] { SaveAsDefault(); });
}

bool CToolBlockPage::Validate() { return m_table->Validate(); }

// Brings the table's values into the copy first and the kind's own controls second, so where both
// write the same bytes the kind's value wins. Only then is the whole block handed on.
void CToolBlockPage::Apply()
{
    m_table->Store();
    if (m_store)
        m_store(m_block);
    const sSheetServices& services = m_sheet.Request().services;
    CKitTool& tool = m_sheet.Tool();
    if (m_which == eBlock::Param) {
        // A refused block leaves early, so the page stays marked as changed and no chart is
        // recalculated.
        if (!tool.ApplyParams(m_block))
            return;
        tool.ParamsApplied();
        if (services.recalc)
            services.recalc(QString(), -10);
    } else {
        if (CChartObjectView* view = m_sheet.View())
            view->SetAppearance(m_block.data(), uint32_t(m_block.size()));
        if (services.refreshSymbolCharts)
            services.refreshSymbolCharts(QString());
    }
    SetChanged(false);
}

// Validates by itself because the button calls it directly, then applies, which is what brings the
// controls' current values into the block that is written as the default.
void CToolBlockPage::SaveAsDefault()
{
    if (!Validate())
        return;
    Apply();
    if (m_which == eBlock::Param)
        m_sheet.Tool().WriteParamDefault(m_block);
    else
        m_sheet.Tool().WriteAppearanceDefault(m_block);
}

// Keeps a copy of the request but only a reference to the tool, so the tool must outlive the
// sheet. The pages are created first, then extended, then added in tab order, with the kind's own
// pages last.
CToolSheet::CToolSheet(const sSheetRequest& request, CKitTool& tool, const sToolSheetDesign& design)
    : CPropertySheet(QString::fromUtf16(tool.Descriptor().sheetCaption ? tool.Descriptor().sheetCaption : u""),
                     kWithApply, request.parent ? request.parent : ActiveWindow())
    , m_request(request)
    , m_tool(tool)
{
    m_params = new CToolBlockPage(*this, eBlock::Param, design.paramDialog, design.params ? design.params(tool) : std::vector<sControl>{},
                                  design.paramSaveAsDefault);
    m_appearance = new CToolBlockPage(*this, eBlock::Appearance, design.appearanceDialog,
                                      design.appearance ? design.appearance(tool) : std::vector<sControl>{}, true);
    // Stays null for a kind without alerts, as the levels page does without a key, so a hook must
    // test Alerts() and Levels() before using them.
    m_alerts = design.alerts ? MakeAlertsPage(tool, request.services) : nullptr;
    if (design.levelsKey)
        m_levels = new CFiboLevelsPage(tool, QString::fromUtf16(design.levelsKey), kLevelsDialog, request.services);
    // Runs once the standard pages exist, so the hook can reach their grids and tables, and before
    // the first of them is added to the sheet.
    if (design.extend)
        design.extend(*this);
    AddPage(m_params, DialogText(design.paramDialog, 0));
    AddPage(m_appearance, DialogText(design.appearanceDialog, 0));
    if (m_levels)
        AddPage(m_levels, DialogText(kLevelsDialog, 0));
    if (m_alerts)
        AddPage(m_alerts, DialogText(res::IDD_ALERTS_INDICATOR, 0));
    if (design.pages)
        design.pages(*this);
    // Any start page other than 0 opens Appearance; 0 opens Parameters.
    ShowPage(request.startPage ? static_cast<CPropertyPage*>(m_appearance) : m_params);
}

QComboBox* AddListCombo(CToolBlockPage* page, int id, uint32_t label, const QStringList& items, int current)
{
    auto* combo = new QComboBox(page);
    Name(combo, id);
    combo->addItems(items);
    // An index outside the list selects the first entry: with three items, 5 and -1 both become 0.
    // It is set before the signal is connected, so opening the sheet does not mark the page
    // changed.
    combo->setCurrentIndex(current >= 0 && current < items.size() ? current : 0);
    QGridLayout* grid = page->Grid();
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(SheetText(page->Dialog(), label), page), row, 0);
    grid->addWidget(combo, row, 1);
    QObject::connect(combo, &QComboBox::currentIndexChanged, page, [page] { page->SetChanged(); });
    return combo;
}

// The returned copy is shared with the button's handler. The caller's store callback can hold it
// too and will see the latest choice when Apply runs.
std::shared_ptr<sLogFont> AddFontButton(CToolBlockPage* page, int row, const sLogFont& font)
{
    auto* button = new QPushButton(SheetText(page->Dialog(), 1006), page);
    Name(button, 1006);
    // Without this, Enter pressed in the dialog could open the font dialog instead of reaching the
    // sheet's default button.
    button->setAutoDefault(false);
    page->Grid()->addWidget(button, row, 1);
    auto chosen = std::make_shared<sLogFont>(font);
    chosen->Sanitise();
    QObject::connect(button, &QPushButton::clicked, page, [page, chosen] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, ToQFont(*chosen), page);
        // The previous choice is the base, so fields a QFont cannot hold are carried on through
        // repeated visits to the dialog.
        if (ok)
            *chosen = FromQFont(f, *chosen);
        page->SetChanged();
    });
    return chosen;
}

CChartObjectView* CToolSheet::View() const { return m_request.view ? m_request.view : m_tool.GetCurrentView(); }

// Reads each anchor's time from the page's block, so the block must reach at least 8 bytes past
// every timeOffset. The table's rows must already exist, as the price edits are looked up by id.
// The tool sees the changes only through the store callback set at the end.
void AddAnchorRows(CToolBlockPage* page, std::span<const sAnchorControls> anchors, std::function<int(int)> attach,
                   std::function<void(int, int)> setAttach)
{
    QGridLayout* grid = page->Grid();
    struct Made {
        QDateTimeEdit* picker;
        QComboBox* combo;
        size_t offset;
    };
    std::vector<Made> made;
    const std::span<const uint8_t> block = page->Block();
    for (size_t n = 0; n < anchors.size(); ++n) {
        const sAnchorControls& a = anchors[n];
        FILETIME time = 0;
        // Copied bytewise because the block is a plain byte array and the offset promises no
        // alignment.
        std::memcpy(&time, block.data() + a.timeOffset, sizeof time);
        auto* picker = MakeLocalTimePicker(page, a.picker, time);
        // The row number is taken before anything is added; the combo then goes on row + 1, and
        // the next anchor starts below both.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(SheetText(page->Dialog(), a.timeLabel ? a.timeLabel : res::IDC_LABEL + 1), page), row, 0);
        grid->addWidget(picker, row, 1);
        QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, page, [page] { page->SetChanged(); });
        QComboBox* combo = nullptr;
        if (a.combo) {
            combo = new QComboBox(page);
            Name(combo, a.combo);
            combo->addItems({QStringLiteral("No"), QStringLiteral("High"), QStringLiteral("Low")});
            const int code = attach ? attach(int(n) + 1) : -1;
            // Codes 1 and 2 are also the positions of "High" and "Low" in the list; anything else,
            // such as -1, shows "No".
            combo->setCurrentIndex(code == 1 || code == 2 ? code : 0);
            grid->addWidget(new QLabel(SheetText(page->Dialog(), a.attachLabel ? a.attachLabel : res::IDC_LABEL + 3), page), row + 1, 0);
            grid->addWidget(combo, row + 1, 1);
            QWidget* price = page->Table().Control(a.price);
            // An attached anchor's price cannot be typed: the edit is open only while the combo
            // shows "No". The lambda takes pointers by value because it outlives this loop pass.
            const auto enable = [price, combo] {
                if (price)
                    price->setEnabled(combo->currentIndex() == 0);
            };
            // Called once by hand so the edit starts in the right state; the signal fires only on
            // later changes.
            enable();
            QObject::connect(combo, &QComboBox::currentIndexChanged, page, [page, enable] {
                enable();
                page->SetChanged();
            });
        }
        made.push_back({picker, combo, a.timeOffset});
    }
    // The list and the setter are captured by value because the callback runs long after this
    // function returns. A page holds a single store callback, so another OnStore call on the same
    // page replaces this one.
    page->OnStore([made, setAttach](std::span<uint8_t> block) {
        for (size_t n = 0; n < made.size(); ++n) {
            const FILETIME time = PickedTime(made[n].picker);
            std::memcpy(block.data() + made[n].offset, &time, sizeof time);
            if (made[n].combo && setAttach) {
                const int i = made[n].combo->currentIndex();
                // Turns the list position back into a code: 0 becomes -1, 1 and 2 stay. The anchor
                // number starts at 1, and the call comes before the page's block is applied.
                setAttach(int(n) + 1, i == 0 ? -1 : i);
            }
        }
    });
}

// The price ids 1367 and 1370 must match those in the anchor tables below, which use them to find
// the edits to enable or disable.
std::vector<sControl> AnchorPairParams(const CKitTool& tool)
{
    const int digits = tool.GetDigits();
    return {
        {.kind = eCtl::Heading, .id = 1529},
        ToolPrice(1367, offsetof(sAnchorPair, price1), digits),
        {.kind = eCtl::Heading, .id = 1530},
        ToolPrice(1370, offsetof(sAnchorPair, price2), digits),
    };
}

void AddAnchorPairPickers(CToolSheet& sheet)
{
    static constexpr sAnchorControls kAnchors[] = {
        {.picker = 1366, .price = 1367, .timeOffset = offsetof(sAnchorPair, time1)},
        {.picker = 1369, .price = 1370, .timeOffset = offsetof(sAnchorPair, time2)},
    };
    // Without combos neither function is called, so empty ones will do and the price edits are
    // left as the table made them.
    AddAnchorRows(sheet.Parameters(), kAnchors, {}, {});
}

void AddAnchorPairRows(CToolSheet& sheet, std::function<int(int)> attach, std::function<void(int, int)> setAttach)
{
    static constexpr sAnchorControls kAnchors[] = {
        {.picker = 1366, .combo = 1616, .price = 1367, .timeOffset = offsetof(sAnchorPair, time1)},
        {.picker = 1369, .combo = 1617, .price = 1370, .timeOffset = offsetof(sAnchorPair, time2)},
    };
    // The anchor table is read only during this call, while the two functions are moved on and
    // live in the page's callback.
    AddAnchorRows(sheet.Parameters(), kAnchors, std::move(attach), std::move(setAttach));
}

// Same layout as the pair with a third point; ids 1367, 1370 and 1376 tie each price to its anchor
// row.
std::vector<sControl> AnchorTrioParams(const CKitTool& tool)
{
    const int digits = tool.GetDigits();
    const auto price = [digits](int id, size_t offset) { return ToolPrice(id, offset, digits); };
    return {
        {.kind = eCtl::Heading, .id = 1529}, price(1367, offsetof(sAnchorTrio, price1)),
        {.kind = eCtl::Heading, .id = 1530}, price(1370, offsetof(sAnchorTrio, price2)),
        {.kind = eCtl::Heading, .id = 1532}, price(1376, offsetof(sAnchorTrio, price3)),
    };
}

void AddAnchorTrioRows(CToolSheet& sheet)
{
    static constexpr sAnchorControls kAnchors[] = {
        {.picker = 1366, .combo = 1616, .price = 1367, .timeOffset = offsetof(sAnchorTrio, time1)},
        {.picker = 1369, .combo = 1617, .price = 1370, .timeOffset = offsetof(sAnchorTrio, time2)},
        {.picker = 1374, .combo = 1621, .price = 1376, .timeOffset = offsetof(sAnchorTrio, time3)},
    };
    // Attach codes are read from and set on the tool itself, not the block, so another kind of
    // tool gets no rows at all.
    auto* tool = dynamic_cast<CAnchorTrioTool*>(&sheet.Tool());
    if (!tool)
        return;
    // Both lambdas keep the raw tool pointer, which holds as long as the tool outlives the sheet.
    AddAnchorRows(
        sheet.Parameters(), kAnchors, [tool](int n) { return tool->Attach(n); },
        [tool](int n, int code) { tool->SetAttach(n, code); });
}

std::vector<sControl> OneLineAppearance(const CKitTool&)
{
    constexpr eBlock A = eBlock::Appearance;
    // The offsets are byte positions in the appearance block: style at 8, width as a float at 12,
    // colour at 16. The bytes before 8 have no row here, so they go back as they were copied.
    return {
        {.kind = eCtl::Float, .id = 1547, .offset = 12, .block = A, .label = res::IDC_LABEL + 0, .decimals = 1},
        {.kind = eCtl::Style, .id = 1548, .offset = 8, .block = A, .label = res::IDC_LABEL + 1},
        {.kind = eCtl::Colour, .id = 1549, .offset = 16, .block = A, .label = res::IDC_LABEL + 2},
    };
}

bool RunToolSheet(const sSheetRequest& request, const sToolSheetDesign& design)
{
    // The request carries a general chart object; the cast is what makes sure it has the parameter
    // and appearance blocks the pages need.
    auto* tool = dynamic_cast<CKitTool*>(&request.object);
    if (!tool)
        return false;
    CToolSheet sheet(request, *tool, design);
    // The result says how the sheet was closed, not whether Apply was used while it was open.
    return sheet.exec() == QDialog::Accepted;
}

} // namespace kh

/*
 * Builds the tabbed property sheet of an indicator and carries edits between its controls and the
 * indicator object. A block page copies the object's parameter or appearance bytes, lets a control
 * table edit that copy in place, and writes it back on Apply. Validating a parameter page reads
 * the controls on trial and puts the old bytes back, so applying reads them again. The sheet
 * gathers the block, levels, alerts and extra pages into tabs, and RunIndicatorSheet shows it
 * modally.
 */
#include "indicators/sheetkit/indicatorsheet.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "chart/model/objectview.h"
#include "indicators/kit/kitindicator.h"
#include "indicators/sheetkit/levels.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "resources/sheetstrings.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr int kSaveAsDefault = 1083;
constexpr float kMaxWidth = 100;

CPropertyPage* EmptyAlertsPage(CChartObject&, const sSheetServices&)
{
    return new CSteppedPage(int(res::IDD_ALERTS_INDICATOR), [] {});
}

AlertsPageMaker& AlertsMaker()
{
    // A static inside a function is set up at its first use, so a maker installed while other
    // files' globals are being initialised is not overwritten later.
    static AlertsPageMaker maker = EmptyAlertsPage;
    return maker;
}

// One line record's rows: width, style, colour, "Show" and the text colour it enables.
void LineRows(std::vector<sControl>& rows, int offset, eCtl width, int decimals, const int (&ids)[5], uint32_t textLabel)
{
    // The record holds Show at 0, text colour at 4, style at 8, width at 12 and line colour at 16.
    // For a second record at offset 20 the width is therefore found at 32 and the line colour at
    // 36.
    const auto at = [offset](size_t field) { return offset + int(field); };
    rows.push_back({.kind = width, .id = ids[0], .offset = at(12), .block = eBlock::Appearance, .label = IDC_LABEL + 0,
                    .decimals = decimals, .lo = 0, .hi = kMaxWidth});
    rows.push_back({.kind = eCtl::Style, .id = ids[1], .offset = at(8), .block = eBlock::Appearance, .label = IDC_LABEL + 1});
    rows.push_back({.kind = eCtl::Colour, .id = ids[2], .offset = at(16), .block = eBlock::Appearance, .label = IDC_LABEL + 2});
    rows.push_back({.kind = eCtl::Check, .id = ids[3], .offset = at(0), .block = eBlock::Appearance});
    rows.push_back({.kind = eCtl::Colour, .id = ids[4], .offset = at(4), .block = eBlock::Appearance, .label = textLabel,
                    .enabledBy = ids[3]});
}

} // namespace

std::vector<sControl> SingleLineControls(eWidth width, int offset)
{
    std::vector<sControl> rows;
    LineRows(rows, offset, width == eWidth::F32 ? eCtl::Float : eCtl::Int, 1, {1547, 1548, 1549, 1550, 1012}, 1560);
    // LineRows puts width, style and colour first, so index 3 sets this caption just above the
    // Show box; a change of the order there has to be followed here.
    rows.insert(rows.begin() + 3, sControl{.kind = eCtl::Label, .id = -1, .label = IDC_LABEL + 3});
    return rows;
}

std::vector<sControl> TwoLineControls(int offset1, int offset2)
{
    std::vector<sControl> rows;
    rows.push_back({.kind = eCtl::Label, .id = -1, .label = IDC_LABEL + 5});
    LineRows(rows, offset1, eCtl::Int, 0, {1171, 1175, 1009, 1165, 1169}, IDC_LABEL + 4);
    rows.push_back({.kind = eCtl::Label, .id = -1, .label = IDC_LABEL + 6});
    LineRows(rows, offset2, eCtl::Int, 0, {1172, 1174, 1173, 1166, 1170}, 1168);
    return rows;
}

std::vector<sControl> LineRecordControls(eWidth width, int offset, const int (&ids)[5], uint32_t textLabel)
{
    std::vector<sControl> rows;
    LineRows(rows, offset, width == eWidth::F32 ? eCtl::Float : eCtl::Int, width == eWidth::F32 ? 1 : 0, ids, textLabel);
    return rows;
}

AlertsPageMaker SetAlertsPageMaker(AlertsPageMaker maker)
{
    const AlertsPageMaker old = AlertsMaker();
    // Null goes back to the empty page, so the stored maker is never null and MakeAlertsPage can
    // call it untested.
    AlertsMaker() = maker ? maker : EmptyAlertsPage;
    return old;
}

QPushButton* AddSaveAsDefaultRow(QWidget* page, QBoxLayout* layout, uint32_t dialog)
{
    auto* row = new QHBoxLayout;
    auto* save = new QPushButton(SheetText(dialog, kSaveAsDefault), page);
    Name(save, kSaveAsDefault);
    // In a dialog Qt makes push buttons auto-default, and Enter in an edit field could then press
    // this one and store a default by accident.
    save->setAutoDefault(false);
    row->addStretch();
    row->addWidget(save);
    layout->addLayout(row);
    return save;
}

CPropertyPage* MakeAlertsPage(CChartObject& object, const sSheetServices& services)
{
    return AlertsMaker()(object, services);
}

void ShowParamsNotUsable(QWidget* owner, const CKitIndicator& object, std::span<const uint8_t> block)
{
    // The kind's own mending of a copy names each value it refuses and what it would take instead.
    std::vector<uint8_t> copy(block.begin(), block.end());
    const QStringList changes = object.AdjustParams(copy);
    QString text = res::String(res::IDS_PARAMS_NOT_USABLE);
    if (!changes.isEmpty())
        text += QStringLiteral("\n\nThe nearest values it takes:\n") + changes.join(u'\n');
    MessageBox(owner, text, res::String(res::IDS_INVALID_PARAMETERS), MB_OK | MB_ICONERROR);
}

// ---------------------------------------------------------------- pages

CBlockPage::CBlockPage(CIndicatorSheet& sheet, eBlock block, uint32_t dialog, std::span<const sControl> rows)
    : CPropertyPage(int(dialog)), m_sheet(sheet), m_which(block)
{
    const CKitIndicator& object = sheet.Object();
    const std::span<const uint8_t> source =
        block == eBlock::Param ? object.ParamBytes() : object.AppearanceOf(sheet.View());
    m_block.assign(source.begin(), source.end());
    if (block == eBlock::Appearance) {
        // The kind's own page fields are joined on behind the view's appearance bytes, so one
        // table can edit both. This has to come before the table is made, since growing the vector
        // could move the bytes the table's span views.
        const std::vector<uint8_t> fields = object.AppearancePageFields();
        m_block.insert(m_block.end(), fields.begin(), fields.end());
    }

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    sTableContext ctx;
    ctx.dialog = dialog;
    (block == eBlock::Param ? ctx.param : ctx.appearance) = m_block;
    ctx.source = object.GetSource();
    ctx.canChooseSource = sheet.Request().canChooseSource;
    m_table = new CControlTable(this, grid, ctx, rows, [this] { SetChanged(); });
    layout->addStretch();

    // A page without a field has nothing to store: no "Save as Default" there.
    const bool fields = std::any_of(rows.begin(), rows.end(), [](const sControl& c) {
        return c.kind != eCtl::Heading && c.kind != eCtl::Label;
    });
    if (fields) {
        QPushButton* save = AddSaveAsDefaultRow(this, layout, dialog);
        connect(save, &QPushButton::clicked, this, [this] { SaveAsDefault(); });
    }
}

void CBlockPage::Read()
{
    m_table->Store();
    // The corrections get a span over m_block, so they can change its bytes but not its size,
    // which the table and the split in Apply depend on.
    if (m_which == eBlock::Param && m_sheet.Design().correct)
        m_sheet.Design().correct(m_block);
    if (m_which == eBlock::Appearance && m_sheet.Design().correctAppearance)
        m_sheet.Design().correctAppearance(m_block);
}

bool CBlockPage::Validate()
{
    if (!m_table->Validate())
        return false;
    if (m_which != eBlock::Param)
        return true;
    // A trial read: the page's copy changes only when it is applied.
    const std::vector<uint8_t> kept = m_block;
    Read();
    const std::vector<uint8_t> typed = m_block;
    std::copy(kept.begin(), kept.end(), m_block.begin());  // the table holds the copy's storage
    const bool usable = m_sheet.Object().CheckParams(typed);
    if (!usable)
        ShowParamsNotUsable(this, m_sheet.Object(), typed);
    return usable;
}

void CBlockPage::Apply()
{
    Read();
    const sSheetServices& services = m_sheet.Request().services;
    CKitIndicator& object = m_sheet.Object();
    if (m_which == eBlock::Param) {
        // A refusal leaves before SetChanged(false), so the page stays marked as changed and no
        // chart is calculated again.
        if (!object.ApplyParams(m_block))
            return;
        if (services.recalc)
            services.recalc(QString(), -10);
    } else {
        // The first appearanceSize bytes go to the view and the rest to the object. With an
        // appearanceSize of 40 and 8 bytes of page fields, the view gets bytes 0 to 39 and the
        // object 40 to 47. Without a view the page fields are still applied.
        const size_t size = object.Descriptor().appearanceSize;
        if (CChartObjectView* view = m_sheet.View())
            view->SetAppearance(m_block.data(), uint32_t(size));
        object.ApplyAppearancePageFields(std::span<const uint8_t>(m_block).subspan(size));
        if (services.refreshSymbolCharts)
            services.refreshSymbolCharts(object.GetSymbolName());
    }
    SetChanged(false);
}

bool CBlockPage::HasHelp() const { return m_sheet.Object().Descriptor().helpContext != 0; }

void CBlockPage::Help()
{
    const uint32_t context = m_sheet.Object().Descriptor().helpContext;
    if (context && m_sheet.Request().services.showHelp)
        m_sheet.Request().services.showHelp(context);
}

void CBlockPage::SaveAsDefault()
{
    if (!Validate())
        return;
    // Validate leaves m_block as it was, so Apply must run before the copy holds what is to be
    // stored.
    Apply();
    // An appearance default holds only the view's bytes; the page fields joined on behind them are
    // left out.
    if (m_which == eBlock::Param)
        m_sheet.Object().WriteParamDefault(m_block);
    else
        m_sheet.Object().WriteAppearanceDefault(std::span<const uint8_t>(m_block).first(m_sheet.Object().Descriptor().appearanceSize));
}

// ---------------------------------------------------------------- sheet

CIndicatorSheet::CIndicatorSheet(const sSheetRequest& request, CKitIndicator& object, const sIndicatorSheetDesign& design)
    : CPropertySheet(QString::fromUtf16(object.Descriptor().sheetCaption ? object.Descriptor().sheetCaption : u""),
                     kWithApply | kWithHelp, request.parent ? request.parent : ActiveWindow())
    , m_request(request)
    , m_object(object)
    , m_design(design)
{
    // The block pages ask this sheet for its object, view and request while they are built, so
    // those members are set in the initialiser list, ahead of the pages.
    m_params = new CBlockPage(*this, eBlock::Param, design.paramDialog, design.params);
    m_appearance = new CBlockPage(*this, eBlock::Appearance, design.appearanceDialog, design.appearance);
    m_levels = new CLevelsIndicator(object, request.services);
    m_alerts = MakeAlertsPage(object, request.services);
    struct sTab {
        CPropertyPage* page;
        uint32_t dialog;
    };
    std::vector<sTab> tabs = {{m_params, design.paramDialog},
                              {m_appearance, design.appearanceDialog},
                              {m_levels, res::IDD_LEVELS_INDICATOR},
                              {m_alerts, res::IDD_ALERTS_INDICATOR}};
    // Extras go in one by one, each position clamped to the tabs present by then. With four tabs,
    // positions 4 and 9 both land after Alerts; a second extra at 4 lands ahead of the first. An
    // extra without a maker, or whose maker gives null, is skipped.
    for (const sExtraPage& extra : design.extraPages)
        if (CPropertyPage* page = extra.make ? extra.make(*this) : nullptr)
            tabs.insert(tabs.begin() + std::clamp<ptrdiff_t>(extra.position, 0, ptrdiff_t(tabs.size())), {page, extra.dialog});
    for (const sTab& t : tabs)
        AddPage(t.page, DialogText(t.dialog, 0));
    // The Appearance page announces itself changed the first time it opens, so Apply lights.
    connect(Tabs(), &QTabWidget::currentChanged, this, [this](int) {
        // The flag keeps this to the first visit: after an Apply, coming back to the page does not
        // mark it again.
        if (!m_appearanceOpened && CurrentPropertyPage() == m_appearance) {
            m_appearanceOpened = true;
            m_appearance->SetChanged();
        }
    });
    // Comes after the connection, so that opening straight on the Appearance page also reaches the
    // handler above.
    ShowPage(request.startPage ? static_cast<CPropertyPage*>(m_appearance) : m_params);
}

CChartObjectView* CIndicatorSheet::View() const
{
    // Looked up at each call: with no view in the request, a change of the object's current view
    // while the sheet is open sends the next Apply to the new one.
    return m_request.view ? m_request.view : m_object.GetCurrentView();
}

bool RunIndicatorSheet(const sSheetRequest& request, const sIndicatorSheetDesign& design)
{
    auto* object = dynamic_cast<CKitIndicator*>(&request.object);
    if (!object)
        return false;
    CIndicatorSheet sheet(request, *object, design);
    return sheet.exec() == QDialog::Accepted;
}

} // namespace kh

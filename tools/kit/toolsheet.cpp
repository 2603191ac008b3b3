#include "tools/kit/toolsheet.h"

#include <algorithm>

#include <QComboBox>
#include <QFontDialog>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "chart/model/objectview.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/sheetstrings.h"
#include "tools/kit/kittool.h"
#include "tools/kit/timepicker.h"
#include "ui/dialogkit.h"

namespace kh {

std::vector<sControl> ToolLineControls(bool textColour)
{
    std::vector<sControl> rows = SingleLineControls(eWidth::F32);
    if (!textColour)
        std::erase_if(rows, [](const sControl& c) { return c.id == 1012; });
    return rows;
}

CToolBlockPage::CToolBlockPage(CToolSheet& sheet, eBlock block, uint32_t dialog, std::vector<sControl> rows,
                               bool saveAsDefault)
    : CPropertyPage(int(dialog)), m_sheet(sheet), m_which(block), m_dialog(dialog), m_rows(std::move(rows))
{
    const CKitTool& tool = sheet.Tool();
    if (block == eBlock::Param) {
        const std::span<const uint8_t> p = tool.ParamBytes();
        m_block.assign(p.begin(), p.end());
    } else {
        m_block = tool.AppearanceBytes(sheet.View());
    }
    auto* layout = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    layout->addLayout(m_grid);
    sTableContext ctx;
    ctx.dialog = dialog;
    (block == eBlock::Param ? ctx.param : ctx.appearance) = m_block;
    m_table = new CControlTable(this, m_grid, ctx, m_rows, [this] { SetChanged(); });
    layout->addStretch();
    if (saveAsDefault)
        connect(AddSaveAsDefaultRow(this, layout, dialog), &QPushButton::clicked, this, [this] { SaveAsDefault(); });
}

void CToolBlockPage::Apply()
{
    m_table->Store();
    if (m_store)
        m_store(m_block);
    const sSheetServices& services = m_sheet.Request().services;
    CKitTool& tool = m_sheet.Tool();
    if (m_which == eBlock::Param) {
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

void CToolBlockPage::SaveAsDefault()
{
    Apply();
    if (m_which == eBlock::Param)
        m_sheet.Tool().WriteParamDefault(m_block);
    else
        m_sheet.Tool().WriteAppearanceDefault(m_block);
}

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
    m_alerts = design.alerts ? MakeAlertsPage(tool, request.services) : nullptr;
    if (design.extend)
        design.extend(*this);
    AddPage(m_params, DialogText(design.paramDialog, 0));
    AddPage(m_appearance, DialogText(design.appearanceDialog, 0));
    if (design.extraPage)
        AddPage(design.extraPage(*this), DialogText(design.extraDialog, 0));
    if (m_alerts)
        AddPage(m_alerts, DialogText(res::IDD_ALERTS_INDICATOR, 0));
    ShowPage(request.startPage ? static_cast<CPropertyPage*>(m_appearance) : m_params);
}

FILETIME sAnchorEdits::Time(size_t anchor) const { return PickedTime(pickers[anchor]); }

int sAnchorEdits::Attach(size_t anchor) const
{
    const int i = combos[anchor] ? combos[anchor]->currentIndex() : 0;
    return i <= 0 ? -1 : i;
}

sAnchorEdits AddAnchorControls(CToolBlockPage* page, std::span<const sAnchorControls> anchors)
{
    sAnchorEdits made;
    QGridLayout* grid = page->Grid();
    for (const sAnchorControls& a : anchors) {
        auto* picker = MakeLocalTimePicker(page, a.picker, a.time);
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(SheetText(page->Dialog(), a.timeLabel), page), row, 0);
        grid->addWidget(picker, row, 1);
        QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, page, [page] { page->SetChanged(); });
        made.pickers.push_back(picker);
        QComboBox* combo = nullptr;
        if (a.combo) {
            combo = new QComboBox(page);
            Name(combo, a.combo);
            combo->addItems({QStringLiteral("No"), QStringLiteral("High"), QStringLiteral("Low")});
            combo->setCurrentIndex(a.attach == 1 || a.attach == 2 ? a.attach : 0);
            grid->addWidget(new QLabel(SheetText(page->Dialog(), a.attachLabel), page), row + 1, 0);
            grid->addWidget(combo, row + 1, 1);
            QWidget* price = page->Table().Control(a.price);
            const auto enable = [price, combo] {
                if (price)
                    price->setEnabled(combo->currentIndex() == 0);
            };
            enable();
            QObject::connect(combo, &QComboBox::currentIndexChanged, page, [page, enable] {
                enable();
                page->SetChanged();
            });
        }
        made.combos.push_back(combo);
    }
    return made;
}

QComboBox* AddListCombo(CToolBlockPage* page, int id, uint32_t label, const QStringList& items, int current)
{
    auto* combo = new QComboBox(page);
    Name(combo, id);
    combo->addItems(items);
    combo->setCurrentIndex(current >= 0 && current < items.size() ? current : 0);
    QGridLayout* grid = page->Grid();
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(SheetText(page->Dialog(), label), page), row, 0);
    grid->addWidget(combo, row, 1);
    QObject::connect(combo, &QComboBox::currentIndexChanged, page, [page] { page->SetChanged(); });
    return combo;
}

std::shared_ptr<sLogFont> AddFontButton(CToolBlockPage* page, int row, const sLogFont& font)
{
    auto* button = new QPushButton(SheetText(page->Dialog(), 1006), page);
    Name(button, 1006);
    button->setAutoDefault(false);
    page->Grid()->addWidget(button, row, 1);
    auto chosen = std::make_shared<sLogFont>(font);
    chosen->Sanitise();
    QObject::connect(button, &QPushButton::clicked, page, [page, chosen] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, ToQFont(*chosen), page);
        if (ok)
            *chosen = FromQFont(f, *chosen);
        page->SetChanged();
    });
    return chosen;
}

CChartObjectView* CToolSheet::View() const { return m_request.view ? m_request.view : m_tool.GetCurrentView(); }

bool RunToolSheet(const sSheetRequest& request, const sToolSheetDesign& design)
{
    auto* tool = dynamic_cast<CKitTool*>(&request.object);
    if (!tool)
        return false;
    CToolSheet sheet(request, *tool, design);
    return sheet.exec() == QDialog::Accepted;
}

} // namespace kh

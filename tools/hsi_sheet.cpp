// HSI's sheet: its parameters (614: base price, buy), its appearance (495, the base line with
// the marker's text colour), Alerts and its levels (701). The levels page edits the tool's
// levels at once: each through the Fibonacci line dialog, all of them given the base line's
// attributes while "Same Style/Color for all levels" is checked, stored as "HSILines".

#include <cmath>
#include <cstddef>
#include <vector>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/kit/helpers.h"
#include "indicators/sheetkit/fibolevels.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"
#include "tools/hsi.h"
#include "tools/kit/toolsheet.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 614, kAppearanceDialog = 495, kLevelsDialog = 701;

std::vector<sControl> HSIParams(const CKitTool& tool)
{
    return {
        ToolPrice(1273, offsetof(sHSIParam, basePrice), tool.GetDigits()),
        {.kind = eCtl::Check, .id = 1049, .offset = offsetof(sHSIParam, buy)},
    };
}

std::vector<sControl> HSIAppearance(const CKitTool&) { return ToolLineControls(true); }

QString DistanceText(float distance)
{
    const double whole = std::trunc(double(distance));
    return FormatDouble(whole == 0 ? 0.0 : whole, 0);  // no "-0"
}

class CHSILevelsPage final : public CPropertyPage {
public:
    CHSILevelsPage(CToolHSI& tool, sSheetServices services)
        : CPropertyPage(int(kLevelsDialog)), m_tool(tool), m_services(std::move(services))
    {
        auto* layout = new QVBoxLayout(this);
        m_list = new QTreeWidget(this);
        SetUpLevelList(m_list, m_shown);
        layout->addWidget(m_list);
        m_same = new QCheckBox(DialogText(kLevelsDialog, 1660), this);
        Name(m_same, 1660);
        m_same->setChecked(tool.SameStyle());
        layout->addWidget(m_same);
        auto* buttons = new QHBoxLayout;
        auto button = [&](int id) {
            auto* b = new QPushButton(DialogText(kLevelsDialog, uint32_t(id)), this);
            Name(b, id);
            b->setAutoDefault(false);
            buttons->addWidget(b);
            return b;
        };
        connect(button(1380), &QPushButton::clicked, this, [this] { OnModify(); });
        buttons->addStretch();
        connect(button(1083), &QPushButton::clicked, this,
                [this] { m_tool.SaveDefaultLevels(QString::fromUtf16(CToolHSI::kLevelsKey)); });
        layout->addLayout(buttons);
        connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnModify(); });
        connect(m_same, &QCheckBox::toggled, this, [this](bool on) {
            SetChanged();
            m_tool.SetSameStyle(on);
            Refresh();
        });
        Refresh();
    }

    void OnModify()
    {
        const QList<QTreeWidgetItem*> items = m_list->selectedItems();
        const int row = items.isEmpty() ? -1 : m_list->indexOfTopLevelItem(items.front());
        sLevelLine* level = m_tool.GetLevel(row);
        if (!level)
            return;
        sLevelLine copy = *level;
        if (!EditFiboLine(copy, this, kAnyLevelValue))
            return;
        copy.value = CKitTool::SafePrice(copy.value);
        *level = copy;
        SetChanged();
        // Checked, the edited level takes the base line's attributes again.
        m_tool.SetSameStyle(m_same->isChecked());
        Refresh();
    }

    void Apply() override
    {
        SetChanged(false);
        if (m_services.refreshSymbolCharts)
            m_services.refreshSymbolCharts(QString());
    }

private:
    // The rows from the tool's levels (each distance as a whole number, cut towards zero, however
    // large), and the charts repainted.
    void Refresh()
    {
        m_shown.clear();
        for (int i = 0; i < m_tool.GetLevelCount(); ++i)
            m_shown.push_back(*m_tool.GetLevel(i));
        const int selected = m_list->currentIndex().row();
        m_list->clear();
        for (const sLevelLine& l : m_shown)
            m_list->addTopLevelItem(new QTreeWidgetItem({DistanceText(l.value)}));
        if (selected >= 0 && selected < m_list->topLevelItemCount())
            m_list->setCurrentItem(m_list->topLevelItem(selected));
        if (m_services.refreshSymbolCharts)
            m_services.refreshSymbolCharts(QString());
    }

    CToolHSI& m_tool;
    sSheetServices m_services;
    std::vector<sLevelLine> m_shown;
    QTreeWidget* m_list;
    QCheckBox* m_same;
};

void AddLevelsPage(CToolSheet& sheet)
{
    auto& tool = static_cast<CToolHSI&>(sheet.Tool());
    sheet.AddPage(new CHSILevelsPage(tool, sheet.Request().services), DialogText(kLevelsDialog, 0));
}

bool OpenHSISheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog, .params = HSIParams, .appearanceDialog = kAppearanceDialog,
                                  .appearance = HSIAppearance, .pages = AddLevelsPage});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolHSI::kTypeId, kh::OpenHSISheet);

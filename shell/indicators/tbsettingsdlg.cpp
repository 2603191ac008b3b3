/*
 * Builds a modal tabbed sheet from a fixed table of pages. Each page scans the toolbar's indicator
 * catalogue once per category it lists and makes a check box for every match, ticked when the
 * toolbar already has that button. A click goes straight from the box to the toolbar through the
 * shared CIndTBFrame reference, so that frame must outlive the sheet.
 */
#include "shell/indicators/tbsettingsdlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/charts/availableindicators.h"
#include "shell/indicators/indtoolbar.h"

namespace kh {

namespace {

// 462 x 242 dialog units of "MS Shell Dlg" 8.
constexpr int kPageWidth = 693;
// With base units of 6 x 13 pixels, 462 * 6 / 4 = 693 and 242 * 13 / 8 = 393 after truncation.
constexpr int kPageHeight = 393;

} // namespace

const std::vector<sTBPageDef>& ToolbarPages()
{
    static const std::vector<sTBPageDef> pages = {
        {u"Trend Following", 598, {AvailableIndicators::kTrend}},
        {u"Oscillators", 599, {AvailableIndicators::kOscillators}},
        {u"General", 600, {AvailableIndicators::kGeneral}},
        {u"Pit Data", 602, {AvailableIndicators::kPit}},
        {u"Bill Williams", 603, {AvailableIndicators::kBillWilliams}},
        {u"Other", 601,
         {AvailableIndicators::kNamed, AvailableIndicators::kPatterns, AvailableIndicators::kElliott,
          AvailableIndicators::kBrisko}},
    };
    return pages;
}

CTBPage::CTBPage(CIndTBFrame& toolbar, const sTBPageDef& def, QWidget* parent) : QWidget(parent), m_toolbar(toolbar)
{
    setObjectName(QString::number(def.dialog));
    setMinimumSize(kPageWidth, kPageHeight);
    m_font.setFamily(QStringLiteral("Verdana"));
    m_font.setPixelSize(12);  // a 15-pixel cell
    m_font.setWeight(QFont::Normal);
    m_font.setFixedPitch(true);
    m_font.setStyleHint(QFont::TypeWriter);
    // Both counters run on across the page's categories, so ids and grid places stay unique on a
    // page with several; they start afresh on the next page.
    int nextId = kFirstId;
    int row = 0;
    for (uint32_t category : def.categories)
        CreateCategoryChecks(category, nextId, row);
}

void CTBPage::CreateCategoryChecks(uint32_t category, int& nextId, int& row)
{
    const AvailableIndicators& catalogue = m_toolbar.Catalogue();
    for (int i = 0; i < catalogue.Count(); ++i) {
        const sIndicatorUsage& e = catalogue.At(i);
        if (e.Category() != category)
            continue;
        const int n = row++;
        auto* box = new QCheckBox(e.Name(), this);
        box->setObjectName(QString::number(nextId++));
        box->setFont(m_font);
        // Boxes fill a column of kRows before starting the next: box 23 is column 1, row 3, so x =
        // 310 and y = 74. The last row ends at 380, inside the page height.
        box->setGeometry(20 + 290 * (n / kRows), 20 + 18 * (n % kRows), 250, 18);
        const int kind = int(e.Kind());
        box->setProperty("kind", kind);
        box->setChecked(m_toolbar.HasButton(kind));
        // clicked comes only from the user, so the setChecked above cannot change the toolbar
        // while the page is being built.
        connect(box, &QCheckBox::clicked, this, [this, box] {
            m_toolbar.SetButton(box->property("kind").toInt(), box->isChecked() ? 1 : 0);
        });
        m_boxes.push_back(box);
    }
}

CTBSettingsDlg::CTBSettingsDlg(CIndTBFrame& toolbar, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Customize Indicators Toolbar panel"));
    setModal(true);
    m_tabs = new QTabWidget(this);
    for (const sTBPageDef& def : ToolbarPages())
        m_tabs->addTab(new CTBPage(toolbar, def, m_tabs), QString::fromUtf16(def.title));
    m_tabs->setCurrentIndex(0);
    // No Apply: every tick has already changed the toolbar, and both buttons only close.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    if (parent)
        move(parent->geometry().center() - rect().center());
}

CTBPage* CTBSettingsDlg::Page(int index) const
{
    // An index outside the tabs gives null, since QTabWidget::widget returns null there and the
    // cast passes it on.
    return qobject_cast<CTBPage*>(m_tabs->widget(index));
}

} // namespace kh

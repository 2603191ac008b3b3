/*
 * Runs a tabbed dialog whose pages write back what they edit on OK or Apply. Both buttons lead to
 * ApplyAll, which picks the pages concerned, validates them and only then applies them. The sheet
 * works on the pages' visited and changed flags directly, and Refresh derives the state of the
 * Apply and Help buttons from the changed flags, the current page and the sheet's own help. It
 * therefore has to run after one of these changes.
 */
#include "ui/propertysheet.h"

#include "ui/dialogkit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kh {

CPropertyPage::CPropertyPage(int id, QWidget* parent) : QWidget(parent) { Name(this, id); }

void CPropertyPage::SetChanged(bool on)
{
    // A page may be marked before it joins a sheet; AddPage then refreshes the buttons.
    m_changed = on;
    if (m_sheet)
        m_sheet->Refresh();
}

CSteppedPage::CSteppedPage(int id, std::function<void()> apply, std::function<bool()> validate,
                           std::function<void()> help)
    : CPropertyPage(id), m_apply(std::move(apply)), m_validate(std::move(validate)), m_help(std::move(help))
{
}

namespace {

QPushButton* SheetButton(QDialog* sheet, const QString& text, int id)
{
    auto* b = new QPushButton(text, sheet);
    Name(b, id);
    b->setAutoDefault(false);
    return b;
}

} // namespace

void CPropertySheet::ShowHelp()
{
    if (m_sheetHelp)
        m_sheetHelp();
    else if (CPropertyPage* page = CurrentPropertyPage(); page && page->HasHelp())
        page->Help();
}

void CPropertySheet::keyPressEvent(QKeyEvent* event)
{
    // F1 counts only without modifiers and on a sheet with a Help button; other keys keep
    // QDialog's handling, such as Escape to cancel.
    if (m_help && event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

CPropertySheet::CPropertySheet(const QString& title, unsigned options, QWidget* parent)
    : QDialog(parent), m_options(options), m_tabs(new QTabWidget(this))
{
    setWindowTitle(title);
    setModal(true);
    m_ok = SheetButton(this, QStringLiteral("OK"), kOk);
    m_ok->setDefault(true);
    m_cancel = SheetButton(this, QStringLiteral("Cancel"), kCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    if (options & kWithApply) {
        m_apply = SheetButton(this, QStringLiteral("&Apply"), kApply);
        buttons->addWidget(m_apply);
        connect(m_apply, &QPushButton::clicked, this, [this] { ApplyAll(); });
    }
    if (options & kWithHelp) {
        m_help = SheetButton(this, QStringLiteral("Help"), kHelp);
        buttons->addWidget(m_help);
        connect(m_help, &QPushButton::clicked, this, [this] { ShowHelp(); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A page counts as shown once the user (or the sheet) turns to it, not when it is added.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int) {
        // QTabWidget makes the first added tab current and emits this signal from within addTab;
        // m_adding keeps that from counting as a visit.
        if (CPropertyPage* page = CurrentPropertyPage(); page && !m_adding)
            page->m_visited = true;
        Refresh();
    });
    Refresh();
}

void CPropertySheet::AddPage(CPropertyPage* page, const QString& title)
{
    page->m_sheet = this;
    m_pages.push_back(page);
    m_adding = true;
    m_tabs->addTab(page, title);
    m_adding = false;
    // Every tab stays in sight: the sheet is never narrower than its tab row.
    m_tabs->setMinimumWidth(m_tabs->tabBar()->sizeHint().width() + 8);
    Refresh();
}

void CPropertySheet::ShowPage(CPropertyPage* page)
{
    m_tabs->setCurrentWidget(page);
    // Set here as well, because no signal comes when the page is already current.
    page->m_visited = true;
}

CPropertyPage* CPropertySheet::CurrentPropertyPage() const
{
    return qobject_cast<CPropertyPage*>(m_tabs->currentWidget());
}

QPushButton* CPropertySheet::ButtonById(int id) const
{
    switch (id) {
    case kOk: return m_ok;
    case kCancel: return m_cancel;
    case kApply: return m_apply;
    case kHelp: return m_help;
    default: return nullptr;
    }
}

bool CPropertySheet::IsChanged() const
{
    return std::any_of(m_pages.begin(), m_pages.end(), [](const CPropertyPage* p) { return p->IsChanged(); });
}

std::vector<CPropertyPage*> CPropertySheet::Applying() const
{
    std::vector<CPropertyPage*> pages;
    // The current page is tested apart from the flag, since the first tab shows without having
    // been marked as visited.
    for (CPropertyPage* p : m_pages)
        if ((m_options & kApplyEveryPage) || p->Visited() || p == CurrentPropertyPage())
            pages.push_back(p);
    return pages;
}

bool CPropertySheet::ApplyAll()
{
    const std::vector<CPropertyPage*> pages = Applying();
    // Two passes: if the third page refuses, the first two have not been written yet.
    for (CPropertyPage* p : pages)
        if (!p->Validate()) {
            ShowPage(p);
            return false;
        }
    for (CPropertyPage* p : pages) {
        p->Apply();
        // Cleared directly, as SetChanged would refresh the buttons once per page; one Refresh
        // follows below.
        p->m_changed = false;
    }
    // The hook runs once the pages are applied and, on OK, before the dialog closes.
    OnApplied();
    Refresh();
    return true;
}

// The OK button is connected to QDialog::accept, which is virtual, so the click arrives here; a
// refusing page keeps the sheet open.
void CPropertySheet::accept()
{
    if (ApplyAll())
        QDialog::accept();
}

void CPropertySheet::Refresh()
{
    if (m_apply)
        m_apply->setEnabled(IsChanged());
    if (m_help) {
        const CPropertyPage* page = CurrentPropertyPage();
        m_help->setEnabled(m_sheetHelp || (page && page->HasHelp()));
    }
}

void CPropertySheet::SetSheetHelp(std::function<void()> help)
{
    m_sheetHelp = std::move(help);
    Refresh();
}

} // namespace kh

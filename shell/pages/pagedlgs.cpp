/*
 * Puts up two modal dialogs over the list of workspaces: one edits a name and a comment, the other
 * lists the pages and switches, adds, renames and deletes them. The rename dialog writes into
 * strings its caller owns, and does so when accepted; the switching dialog sends its page commands
 * through IPageCommands and brings its rows in line afterwards. What ties the two sides together
 * is position: the row number is the page index passed to the frame, so rows have to be added and
 * removed in step with the pages.
 */
#include "shell/pages/pagedlgs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/msgbox.h"
#include "ui/dialogkit.h"
#include "shell/frameservices.h"
#include "shell/pages/workspace.h"

namespace kh {

namespace {
// The page list stores each text in 256 UTF-16 units including a closing zero, so 255 is the
// longest text that comes back whole.
constexpr int kPageChars = 255;
}

// The two strings are bound by reference and must outlive the dialog. They change in accept()
// alone, so Cancel leaves the caller's values as they were.
CPageRenameDlg::CPageRenameDlg(QString& name, QString& comment, QWidget* parent)
    : QDialog(parent), m_name(name), m_comment(comment)
{
    setObjectName(QStringLiteral("227"));
    WholeCaption(this, QStringLiteral("Rename the Workspace"));
    auto* form = new QFormLayout;
    m_nameEdit = new QLineEdit(name, this);
    Name(m_nameEdit, 1016);
    m_nameEdit->setMaxLength(kPageChars);
    m_commentEdit = new QLineEdit(comment, this);
    Name(m_commentEdit, 1204);
    m_commentEdit->setMaxLength(kPageChars);
    form->addRow(QStringLiteral("Name:"), m_nameEdit);
    form->addRow(QStringLiteral("Comment:"), m_commentEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept() is virtual: the connection through QDialog::accept still runs the override that
    // copies the texts out.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CPageRenameDlg::accept()
{
    m_name = m_nameEdit->text().left(kPageChars);
    m_comment = m_commentEdit->text().left(kPageChars);
    QDialog::accept();
}

CPageSwitchDlg::CPageSwitchDlg(IPageCommands& frame, QWidget* parent) : QDialog(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("364"));
    WholeCaption(this, QStringLiteral("Workspace Switching"));
    m_list = new QTreeWidget(this);
    Name(m_list, 1019);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description")});
    m_list->setColumnWidth(0, 100);
    m_list->setColumnWidth(1, 150);
    for (int i = 0; i < frame.Workspaces().Count(); ++i)
        AddRow(i);
    // An active index without a row gives a null item here, and the list then keeps its own
    // current row.
    if (QTreeWidgetItem* active = m_list->topLevelItem(frame.ActivePageIndex()))
        m_list->setCurrentItem(active);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (SelectedRow() >= 0)
            accept();
    });
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* sw = buttons->addButton(QStringLiteral("Switch"), QDialogButtonBox::AcceptRole);
    Name(sw, 1);
    sw->setDefault(true);
    Name(buttons->addButton(QDialogButtonBox::Cancel), 2);
    // Buttons with ActionRole do not raise accepted or rejected, so New and Rename need
    // connections of their own and do not close the dialog by themselves.
    QPushButton* add = buttons->addButton(QStringLiteral("New"), QDialogButtonBox::ActionRole);
    Name(add, 1390);
    QPushButton* rename = buttons->addButton(QStringLiteral("Rename"), QDialogButtonBox::ActionRole);
    Name(rename, 1391);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &CPageSwitchDlg::OnNew);
    connect(rename, &QPushButton::clicked, this, &CPageSwitchDlg::OnRename);
    auto* del = new QShortcut(QKeySequence::Delete, m_list);
    connect(del, &QShortcut::activated, this, &CPageSwitchDlg::OnDelete);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

// Appends at the end whatever the index is, so callers must add pages in page order.
void CPageSwitchDlg::AddRow(int index)
{
    CWorkspace* page = m_frame.Workspaces().GetAt(index);
    if (!page)
        return;
    auto* item = new QTreeWidgetItem({page->Name(), page->Description()});
    m_list->addTopLevelItem(item);
}

int CPageSwitchDlg::SelectedRow() const
{
    QTreeWidgetItem* item = m_list->currentItem();
    return item ? m_list->indexOfTopLevelItem(item) : -1;
}

// With no current row the dialog still closes, and the active page stays.
void CPageSwitchDlg::accept()
{
    const int row = SelectedRow();
    if (row >= 0)
        m_frame.SwitchPage(row);
    QDialog::accept();
}

void CPageSwitchDlg::OnNew()
{
    m_frame.NewPage();
    AddRow(m_frame.ActivePageIndex());
    m_list->setCurrentItem(m_list->topLevelItem(m_list->topLevelItemCount() - 1));
    m_list->setFocus();
    // Calls the base directly: the override would ask the frame to switch to a page that AddRow
    // above already takes to be the active one.
    QDialog::accept();
}

void CPageSwitchDlg::OnRename()
{
    const int row = SelectedRow();
    CWorkspace* page = m_frame.Workspaces().GetAt(row);
    if (page) {
        // The rename dialog edits these copies, so the page is untouched until OK.
        QString name = page->Name(), comment = page->Description();
        CPageRenameDlg dlg(name, comment, this);
        if (dlg.exec() == QDialog::Accepted) {
            page->SetName(name);
            page->SetDescription(comment);
            m_frame.OnPageRenamed(page);
        }
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        item->setText(0, page->Name());
        item->setText(1, page->Description());
    }
    m_list->setFocus();
}

void CPageSwitchDlg::OnDelete()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    if (m_list->topLevelItemCount() == 1) {
        MessageBox(this, QStringLiteral("You cannot remove Last Workspace in the system"),
                   QStringLiteral("Delete Wprkspace"), MB_OK | MB_ICONERROR);
        return;
    }
    if (MessageBox(this, QStringLiteral("Do you want to Delete this Workspace?"), QStringLiteral("Delete Workspace"),
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // A page whose deletion cannot be written stays (the user is told): so does its row, or the
    // rows below would pick the wrong pages.
    const int pages = m_frame.Workspaces().Count();
    m_frame.DeletePage(row);
    if (m_frame.Workspaces().Count() == pages)
        return;
    // takeTopLevelItem hands the item over to the caller, hence the delete. Removing row 1 of 4
    // moves rows 2 and 3 up to 1 and 2, matching the shortened page list.
    delete m_list->takeTopLevelItem(row);
    m_list->setFocus();
}

} // namespace kh

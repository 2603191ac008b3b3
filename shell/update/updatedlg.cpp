/*
 * Shows the updater's file list and progress and passes the user's clicks back to it. The dialog
 * takes no decisions: its buttons call CUpdater, and the rows, texts and percentages arrive
 * through CUpdateUi. CUpdateUi holds the dialog in a QPointer, so calls that arrive while no
 * dialog exists do nothing.
 */
#include "shell/update/updatedlg.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "resources/resource.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

constexpr uint32_t kDialog = res::IDD_UPDATE_PROGRESS;

// Returns the same pointer with its concrete type, so a control can be created, named and stored
// in one expression.
template <class W>
W* Named(W* w, int id)
{
    Name(w, id);
    return w;
}

// The range of 0 to 100 lets ShowProgress pass its percentages straight in.
QProgressBar* Bar(QWidget* parent, int id)
{
    auto* bar = Named(new QProgressBar(parent), id);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

} // namespace

CUpdateProgressDlg::CUpdateProgressDlg(CUpdater& updater, QWidget* parent) : QDialog(parent), m_updater(updater)
{
    Caption(this, kDialog);
    setModal(false);

    m_list = Named(new QTreeWidget(this), 1153);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({DialogText(kDialog, res::IDC_LABEL + 0), DialogText(kDialog, res::IDC_LABEL + 1)});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(false);
    m_list->setColumnWidth(0, 150);
    m_list->setColumnWidth(1, 100);
    m_total = Named(new QLabel(QStringLiteral("0"), this), 1359);
    m_start = Button(this, kDialog, 1360);
    m_cancel = Button(this, kDialog, 2);
    m_fileText = Named(new QLabel(this), 1361);
    m_fileBar = Bar(this, 1362);
    m_allText = Named(new QLabel(this), 1363);
    m_allBar = Bar(this, 1364);
    // By default QLabel renders text that looks like HTML; these show what they are given letter
    // for letter.
    for (QLabel* l : {m_total, m_fileText, m_allText})
        l->setTextFormat(Qt::PlainText);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_list, 0, 0, 1, 3);
    grid->addWidget(m_total, 1, 0);
    grid->addWidget(m_start, 1, 1);
    grid->addWidget(m_cancel, 1, 2);
    grid->addWidget(m_fileText, 2, 0, 1, 3);
    grid->addWidget(m_fileBar, 3, 0, 1, 3);
    grid->addWidget(m_allText, 4, 0, 1, 3);
    grid->addWidget(m_allBar, 5, 0, 1, 3);

    connect(m_start, &QPushButton::clicked, this, &CUpdateProgressDlg::StartDownload);
    connect(m_cancel, &QPushButton::clicked, this, &CUpdateProgressDlg::reject);
}

void CUpdateProgressDlg::ShowFile(int row, const QString& name, uint32_t size, uint64_t total)
{
    // A row past the end is appended, whatever its number, so new rows have to come in ascending
    // order: row 5 in a list of two becomes the third line. An existing row is overwritten.
    QTreeWidgetItem* item = row < m_list->topLevelItemCount() ? m_list->topLevelItem(row) : new QTreeWidgetItem(m_list);
    item->setText(0, name);
    item->setText(1, QString::number(size));
    // The total is divided by 1024 with the remainder dropped, so 2500000 shows as 2441, while the
    // size in the row is shown undivided.
    m_total->setText(QString::number(total >> 10));
}

void CUpdateProgressDlg::ShowProgress(const sUpdateProgress& p)
{
    m_fileText->setText(p.fileText);
    m_fileBar->setValue(p.filePercent);
    m_allText->setText(p.totalText);
    m_allBar->setValue(p.totalPercent);
}

void CUpdateProgressDlg::ResetFileProgress()
{
    m_fileBar->setValue(0);
}

// The buttons go off before the updater is called, and nothing in the dialog turns them on again,
// so Start works once per dialog.
void CUpdateProgressDlg::StartDownload()
{
    m_start->setEnabled(false);
    m_cancel->setEnabled(false);
    m_updater.StartDownload();
}

// The base class is not called, so the dialog stays on screen until CloseUpdateDialog hides it.
void CUpdateProgressDlg::reject()
{
    m_updater.Cancel();
}

CUpdateUi::CUpdateUi(QWidget* parent, CUpdater& updater, std::function<void()> closeProgram)
    : m_parent(parent), m_updater(updater), m_closeProgram(std::move(closeProgram))
{
}

// If the parent was destroyed first, it took the dialog along; the QPointer is then null and the
// delete does nothing.
CUpdateUi::~CUpdateUi()
{
    delete m_dlg;
}

void CUpdateUi::OpenUpdateDialog()
{
    m_dlg = new CUpdateProgressDlg(m_updater, m_parent);
    // The size has to be settled before the move, which centers by rect(): a 400 by 200 dialog
    // over a frame centered at (600, 400) goes to (401, 301).
    m_dlg->adjustSize();
    if (m_parent)
        m_dlg->move(m_parent->frameGeometry().center() - m_dlg->rect().center());
    m_dlg->show();
}

void CUpdateUi::ShowUpdateFile(int row, const QString& name, uint32_t size, uint64_t total)
{
    if (m_dlg)
        m_dlg->ShowFile(row, name, size, total);
}

void CUpdateUi::ShowUpdateProgress(const sUpdateProgress& progress)
{
    if (m_dlg)
        m_dlg->ShowProgress(progress);
}

void CUpdateUi::ResetFileProgress()
{
    if (m_dlg)
        m_dlg->ResetFileProgress();
}

void CUpdateUi::CloseUpdateDialog()
{
    if (!m_dlg)
        return;
    // It may be the dialog's own button that got here.
    m_dlg->hide();
    // Deletion waits for the event loop because a button's click handler may still be on the
    // stack. Clearing the pointer at once makes later calls find no dialog.
    m_dlg->deleteLater();
    m_dlg = nullptr;
}

} // namespace kh

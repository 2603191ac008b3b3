// The page life cycle: start-up, new, switch, rename, delete, import, export and the tab row
// under the MDI area. The tabs mirror the page list, with "+" last.

#include "shell/pages/pagecommands.h"
#include "windows/quotes/marketwatch.h"
#include "windows/rates/rateswindows.h"

#include <algorithm>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>

#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/view/chartframe.h"
#include "chart/view/chartview.h"
#include "platform/atomicfile.h"
#include "platform/msgbox.h"
#include "resources/commands.h"
#include "shell/chartwindows.h"
#include "shell/charts/mainservices.h"
#include "shell/charts/registries.h"
#include "shell/frame/symboldlgs.h"
#include "shell/frame/commandrouter.h"
#include "shell/frame/frameui.h"
#include "shell/frame/mdiclient.h"
#include "shell/pages/pagedlgs.h"
#include "shell/settings/settings.h"
#include "shell/pages/workspace.h"
#include "windows/quotes/marketwatch.h"
#include "windows/quotes/timesales.h"

namespace kh {

namespace {

// This text is both the label and the tab's data. Page tabs are given no data, so a page that the
// user names "+" is still taken for a page.
const QString kPlusTab = QStringLiteral("+");

bool IsPlusTab(const QTabBar* tabs, int index) { return tabs->tabData(index).toString() == kPlusTab; }

// The layers window shows the chart in front on the page just read, or nothing: the charts that
// became active while the page opened were handed to it before they had their objects.
void ShowLayersOfChartInFront(IChartShell& frame)
{
    // currentSubWindow, unlike activeSubWindow, still names the window in front while another
    // application has the focus. A current window that is not a chart frame ends in the clearing
    // branch.
    const QMdiArea* mdi = frame.MdiClient();
    if (auto* front = mdi ? qobject_cast<CChartFrame*>(mdi->currentSubWindow()) : nullptr)
        frame.SetLayersView(&front->View());
    else
        frame.ClearLayersView();
}

} // namespace

// The lambdas only capture `this` here. m_workspaces and m_activeWorkspace are declared after
// m_autoSave and are not initialized yet when it is built, so none of the lambdas may run before
// the constructor ends; the timer is started at the end of Load.
CPageCommands::CPageCommands(IChartShell& frame, std::function<void()> titleChanged)
    : m_frame(frame), m_titleChanged(std::move(titleChanged)),
      m_autoSave([this] { return m_activeWorkspace; },
                 [this] {
                     // A page the index left out for want of its file has one now.
                     if (m_workspaces && m_workspaces->LeftOutPages())
                         m_workspaces->Save();
                 },
                 [this] { WriteHeldPages(); })
{
}

CPageCommands::~CPageCommands() = default;

// Gives -1 while there is no page list, that is before Load and after Release.
int CPageCommands::ActivePageIndex() const
{
    return m_workspaces ? m_workspaces->IndexOf(m_activeWorkspace) : -1;
}

void CPageCommands::Load()
{
    m_workspaces = std::make_unique<CWorkspaceList>(m_frame);
    const int count = m_workspaces->Load();
    QTabBar* tabs = m_frame.Ui().PageTabs();
    {
        const QSignalBlocker block(tabs);
        while (tabs->count() > 0)
            tabs->removeTab(0);
        // "+" goes in first, so that pages inserted at 0, 1, 2 and so on push it to the right and
        // it ends up last.
        const int plus = tabs->addTab(kPlusTab);
        tabs->setTabData(plus, kPlusTab);
        tabs->setTabToolTip(plus, QStringLiteral("Add New Workspace"));
    }
    ConnectPageTabs();
    const QString damaged = m_workspaces->LoadReport();
    if (!damaged.isEmpty()) {
        MessageBox(m_frame.MessageBoxOwner(), damaged, QStringLiteral("General Error"), MB_OK | MB_ICONWARNING);
        // Told once: the next start reads the list as it is now (an index that cannot be
        // written is told by the stores' alerts).
        if (count > 0)
            m_workspaces->Save();
    }
    if (count == 0) {
        // This saves the index itself, which is why the branch for a damaged list above leaves an
        // empty list unsaved.
        CreateDefaultPage();
    } else {
        for (int i = 0; i < count; ++i)
            AddPageTab(i, m_workspaces->GetAt(i));
        // The stored number may point past the pages that were read back, so it is brought into
        // range before GetAt uses it.
        m_frame.SettingsStore().ClampActivePage(count);
        const int active = m_frame.Settings().ActivePage;
        ActivatePage(m_workspaces->GetAt(active));
        LoadPageOrClose(m_activeWorkspace);
        const QSignalBlocker block(tabs);
        tabs->setCurrentIndex(active);
    }
    m_titleChanged();
    // Started last, so that no look of the timer can write the active page before its windows have
    // been read.
    m_autoSave.Start();
}

// The page's file is written before the index, because the index leaves out a page that has no
// file. If that write fails, the index is completed later, once the file exists. The tab goes in
// at 0, in front of "+".
void CPageCommands::CreateDefaultPage()
{
    CWorkspace* page = m_workspaces->AddNew();
    ActivatePage(page);
    if (!page->SaveWithBackup())
        ReportPageSaveError(page);
    m_workspaces->Save();
    AddPageTab(0, page);
    const QSignalBlocker block(m_frame.Ui().PageTabs());
    m_frame.Ui().PageTabs()->setCurrentIndex(0);
}

// Call it once: a second call would connect the signals again and every click would be handled
// twice. tabBarClicked comes from the mouse and not from setCurrentIndex, so selecting a tab from
// code does not open its page.
void CPageCommands::ConnectPageTabs()
{
    QTabBar* tabs = m_frame.Ui().PageTabs();
    tabs->setMovable(true);
    QObject::connect(tabs, &QTabBar::tabBarClicked, &m_frame.Window(), [this](int index) { OnPageTabClick(index); });
    QObject::connect(tabs, &QTabBar::tabMoved, &m_frame.Window(), [this](int from, int to) { OnPageTabMoved(from, to); });
    CCommandRouter& r = m_frame.Ui().Router();
    using namespace res::cmd;
    r.SetHandler(PageNew, [this] { NewPage(); });
    r.SetHandler(PageRename, [this] { RenamePage(); });
    r.SetHandler(PageSwitch, [this] { OpenPageSwitchDialog(); });
    r.SetHandler(PageDelete, [this] { DeleteSelectedPage(); });
    r.SetHandler(PageImport, [this] { ImportPage(); });
    r.SetHandler(PageExport, [this] { ExportPage(); });
    r.SetHandler(ReplaceInCharts, [this] {
        QString find, replace;
        CReplaceDlg dlg(find, replace, [this](QString& s, QWidget* parent) { return m_frame.SelectSymbol(s, parent); }, &m_frame.Window());
        if (dlg.exec() == QDialog::Accepted)
            ReplaceSymbolInCharts(find, replace);
    });
    r.SetHandler(ReplaceInQuotes, [this] {
        QString find, replace;
        CReplaceDlg dlg(find, replace, [this](QString& s, QWidget* parent) { return m_frame.SelectSymbol(s, parent); }, &m_frame.Window());
        if (dlg.exec() == QDialog::Accepted && !find.isEmpty())
            ReplaceSymbolInQuoteWindows(find, replace);
    });
    r.SetHandler(PlaceAllWindows, [this] {
        // A cascade, each window 20 pixels further right and down than the one before. Only the
        // position changes; size and visibility stay as they were.
        const std::pair<uint32_t, QPoint> places[] = {
            {Portfolios, {10, 10}}, {Layers, {30, 30}}, {SymbolsExchanges, {50, 50}}, {Alerts, {70, 70}}};
        for (const auto& [id, at] : places)
            if (QWidget* w = m_frame.Ui().ToolWindow(id))
                w->move(at);
    });
    r.SetHandler(CurrentValues, [this] {
        if (m_activeWorkspace)
            m_activeWorkspace->WriteCurrentValues();
    });
}

// Goes through the objects of every open chart view and has the registries exchange the symbol of
// those that are base data. The match is exact and case-sensitive. An empty or unchanged symbol
// does nothing, and a view is retitled and repainted only if one of its objects was changed.
void CPageCommands::ReplaceSymbolInCharts(const QString& from, const QString& to)
{
    if (!m_activeWorkspace || from.isEmpty() || to.isEmpty() || from == to)
        return;
    for (CChartView* view : m_frame.Charts().Views()) {
        bool changed = false;
        for (int i = 0; i < view->GetObjectViewCount(); ++i) {
            CChartObjectView* v = view->GetObjectViewAt(i);
            CChartObject* o = v ? v->GetObject() : nullptr;
            if (!o || !o->IsBaseData() || o->GetSymbolName() != from)
                continue;
            // Only a CIndicator has a period to carry over; other base data passes 0.
            const auto* series = dynamic_cast<const CIndicator*>(o);
            m_frame.Registries().ChangeDataSymbol(o, v, to, series ? series->GetPeriod() : 0, o->GetContinuousMode());
            changed = true;
        }
        if (changed) {
            view->UpdateTitle();
            view->update();
        }
    }
}

// Rates windows are reached through the frame, the other two kinds by walking the MDI children and
// testing each one's type. Children of other types are passed over.
void CPageCommands::ReplaceSymbolInQuoteWindows(const QString& from, const QString& to)
{
    if (!m_activeWorkspace || from.isEmpty() || to.isEmpty() || from == to)
        return;
    if (CRatesWindows* rates = m_frame.RatesWindows())
        rates->ReplaceSymbol(from, to);
    if (QMdiArea* mdi = m_frame.MdiClient())
        for (QMdiSubWindow* w : mdi->subWindowList(QMdiArea::CreationOrder)) {
            if (auto* sales = qobject_cast<CTSalesFrame*>(w))
                sales->View().ReplaceSymbol(from, to);
            else if (auto* watch = qobject_cast<CMarketWatchFrame*>(w))
                watch->View().ReplaceSymbol(from, to);
        }
}

// The index must not lie beyond the "+" tab. With two pages "+" is at 2, and inserting at 2 moves
// it to 3, so tab and list positions stay equal.
void CPageCommands::AddPageTab(int index, CWorkspace* page)
{
    QTabBar* tabs = m_frame.Ui().PageTabs();
    const QSignalBlocker block(tabs);
    tabs->insertTab(index, page->Name());
    tabs->setTabToolTip(index, page->Description());
}

// Only notes which page is active; it opens, saves and closes nothing, so callers leave the old
// page first and read the new one afterwards. The pointer is not owned: the page belongs to
// m_workspaces. With null the name is emptied, but the stored page number is kept.
void CPageCommands::ActivatePage(CWorkspace* page)
{
    m_activeWorkspace = page;
    m_activeWorkspaceName = page ? page->Name() : QString();
    if (page)
        m_frame.Settings().ActivePage = m_workspaces->IndexOf(page);
}

// The previous page must have been left already, since this neither saves nor closes it. The new
// page's file is written before the index, for the same reason as in CreateDefaultPage.
void CPageCommands::ShowAddedPage(CWorkspace* page)
{
    ActivatePage(page);
    const int index = m_workspaces->IndexOf(page);
    AddPageTab(index, page);
    {
        const QSignalBlocker block(m_frame.Ui().PageTabs());
        m_frame.Ui().PageTabs()->setCurrentIndex(index);
    }
    if (!page->SaveWithBackup())
        ReportPageSaveError(page);
    m_workspaces->Save();
    m_titleChanged();
}

void CPageCommands::LoadPageOrClose(CWorkspace* page)
{
    if (page->LoadWithRestore()) {
        ShowLayersOfChartInFront(m_frame);
        return;
    }
    qWarning("page %s: %s", qPrintable(page->FileName()), qPrintable(page->LastError()));
    ReportPageLoadError();
    // A failed read may have opened some windows before it stopped. The page itself stays in the
    // list and stays active.
    page->CloseAllWindows();
}

// A failed save does not stop the leaving: the windows are closed all the same, and what the disk
// refused is held by the page for WriteHeldPages. m_activeWorkspace still points to the left page
// afterwards, so each caller must activate a page, reload this one or set the pointer to null.
void CPageCommands::LeaveActivePage()
{
    if (!m_activeWorkspace)
        return;
    if (!m_activeWorkspace->SaveWithBackup()) {
        qWarning("page %s: %s", qPrintable(m_activeWorkspace->FileName()), qPrintable(m_activeWorkspace->LastError()));
        ReportPageSaveError(m_activeWorkspace);
    } else if (m_workspaces->LeftOutPages()) {
        // A page the index left out for want of its file has one now.
        m_workspaces->Save();
    }
    m_activeWorkspace->CloseAllWindows();
}

void CPageCommands::WriteHeldPages()
{
    if (!m_workspaces)
        return;
    // In the loop WriteHeld stands left of the ||, so it is called for each held page; the other
    // way round, the first success would keep the later pages from being tried.
    bool written = false;
    for (int i = 0; i < m_workspaces->Count(); ++i) {
        CWorkspace* page = m_workspaces->GetAt(i);
        // The active page's windows are newer than what it held when it was left.
        if (page != m_activeWorkspace && page->HoldsUnsaved())
            written = page->WriteHeld() || written;
    }
    // One save after the loop covers all the pages written in it.
    if (written && m_workspaces->LeftOutPages())
        m_workspaces->Save();
}

void CPageCommands::NewPage()
{
    if (!m_workspaces)
        return;
    LeaveActivePage();
    ShowAddedPage(m_workspaces->AddNew());
}

// The index is a position in the page list, which equals the tab's position because "+" comes
// after the pages. Choosing the page that is already active returns early, without saving or
// reading it again.
void CPageCommands::SwitchPage(int index)
{
    CWorkspace* page = m_workspaces ? m_workspaces->GetAt(index) : nullptr;
    if (!page || page == m_activeWorkspace)
        return;
    LeaveActivePage();
    ActivatePage(page);
    LoadPageOrClose(page);
    m_titleChanged();
    if (m_frame.MdiClient())
        m_frame.Ui().MdiClient()->ArrangeIcons();
    // The switch may come from the dialog and not from a click on a tab, so the tab row is brought
    // in line here.
    const QSignalBlocker block(m_frame.Ui().PageTabs());
    m_frame.Ui().PageTabs()->setCurrentIndex(index);
}

void CPageCommands::DeleteSelectedPage()
{
    if (!m_workspaces)
        return;
    // DeletePage makes the same test but returns silently; here the user is told why nothing
    // happens.
    if (m_workspaces->Count() <= 1) {
        MessageBox(m_frame.MessageBoxOwner(), QStringLiteral("Cannot delete Last Workspace in the system"),
                   QStringLiteral("Workspace Deleting"), MB_OK | MB_ICONERROR);
        return;
    }
    DeletePage(m_frame.Ui().PageTabs()->currentIndex());
}

// From Take to the reset, `taken` owns the page, so the raw pointer `page` stays valid for the
// message, for closing the windows and for deleting the file. No question is asked before
// deleting.
void CPageCommands::DeletePage(int index)
{
    CWorkspace* page = m_workspaces ? m_workspaces->GetAt(index) : nullptr;
    // The last page stays: there is always an active one.
    if (!page || m_workspaces->Count() <= 1)
        return;
    // The index first: a kill between the two leaves a file no page names, never a page
    // without its file. An index that cannot be written keeps the page, its tab and its file.
    std::unique_ptr<CWorkspace> taken = m_workspaces->Take(page);
    QString why;
    bool saved = false;
    {
        // Lives for this one save only, whose failure the message below reports together with the
        // reason.
        CCallerTellsSaveFailure tells;
        saved = m_workspaces->Save(&why);
    }
    if (!saved) {
        // The page goes back to its old position. Its tab was not touched yet and the object is
        // the same one, so m_activeWorkspace remains valid if it pointed here.
        m_workspaces->Insert(index, std::move(taken));
        MessageBox(m_frame.MessageBoxOwner(),
                   QStringLiteral("The workspace \"%1\" is not deleted: the list of workspaces cannot be saved.\n%2")
                       .arg(page->Name(), why),
                   QStringLiteral("Workspace Deleting"), MB_OK | MB_ICONERROR);
        return;
    }
    const bool wasActive = page == m_activeWorkspace;
    {
        const QSignalBlocker block(m_frame.Ui().PageTabs());
        m_frame.Ui().PageTabs()->removeTab(index);
    }
    if (wasActive) {
        // Closed without saving, as the file is about to go. The pointer is cleared before the
        // object is freed, so that nothing reaches a dead page through it.
        page->CloseAllWindows();
        m_activeWorkspace = nullptr;
    }
    page->DeletePageFile();
    taken.reset();
    if (!wasActive) {
        // The active page moves up when one before it goes: active at 3, page 1 deleted, and the
        // stored number becomes 2.
        m_frame.Settings().ActivePage = ActivePageIndex();
        return;
    }
    // The page that moved into the gap is opened, or the new last one if there is none. Of three
    // pages, deleting 0 opens the new 0, and deleting 2 opens min(2, 1) = 1.
    const int next = std::min(index, m_workspaces->Count() - 1);
    CWorkspace* now = m_workspaces->GetAt(next);
    ActivatePage(now);
    LoadPageOrClose(now);
    {
        const QSignalBlocker block(m_frame.Ui().PageTabs());
        m_frame.Ui().PageTabs()->setCurrentIndex(next);
    }
    m_titleChanged();
}

void CPageCommands::RenamePage()
{
    if (!m_activeWorkspace)
        return;
    // The dialog works on copies, so cancelling leaves the page as it was.
    QString name = m_activeWorkspace->Name(), comment = m_activeWorkspace->Description();
    CPageRenameDlg dlg(name, comment, &m_frame.Window());
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_activeWorkspace->SetName(name);
    m_activeWorkspace->SetDescription(comment);
    if (!m_activeWorkspace->SaveWithBackup())
        ReportPageSaveError(m_activeWorkspace);
    // Reached after a failed save too: the new name then still goes to the index, the tab and the
    // title.
    OnPageRenamed(m_activeWorkspace);
}

void CPageCommands::OnPageRenamed(CWorkspace* page)
{
    m_workspaces->Save();
    const int index = m_workspaces->IndexOf(page);
    QTabBar* tabs = m_frame.Ui().PageTabs();
    tabs->setTabText(index, page->Name());
    tabs->setTabToolTip(index, page->Description());
    // The name is held as a copy, which must be renewed before titleChanged runs. The page renamed
    // need not be the active one.
    if (page == m_activeWorkspace)
        m_activeWorkspaceName = page->Name();
    m_titleChanged();
}

// Leaves the active page before the import and reads it back if the import fails, which is why an
// active page is required. m_activeWorkspace keeps pointing to it meanwhile, so it need not be
// activated again.
void CPageCommands::ImportPage(const QString& path)
{
    if (!m_workspaces || !m_activeWorkspace)
        return;
    const int selected = m_frame.Ui().PageTabs()->currentIndex();
    CWorkspace* previous = m_activeWorkspace;
    LeaveActivePage();
    CWorkspace* page = path.isEmpty() ? m_workspaces->Import() : m_workspaces->ImportFrom(path);
    if (!page) {
        // Cancelling the file dialog is no error and stays silent; a failure with a given path is
        // always reported.
        if (!path.isEmpty() || !m_workspaces->LastImportCancelled())
            ReportPageLoadError();
        LoadPageOrClose(previous);
        m_titleChanged();
        const QSignalBlocker block(m_frame.Ui().PageTabs());
        m_frame.Ui().PageTabs()->setCurrentIndex(selected);
        return;
    }
    ShowAddedPage(page);
    // ShowAddedPage does not pass through LoadPageOrClose, which otherwise updates the layers
    // window.
    ShowLayersOfChartInFront(m_frame);
}

void CPageCommands::ExportPage()
{
    if (m_activeWorkspace)
        m_activeWorkspace->Export();
}

void CPageCommands::OpenPageSwitchDialog()
{
    if (!m_workspaces)
        return;
    CPageSwitchDlg dlg(*this, &m_frame.Window());
    dlg.exec();
}

void CPageCommands::OnPageTabClick(int index)
{
    QTabBar* tabs = m_frame.Ui().PageTabs();
    // tabBarClicked gives -1 for a press beside the tabs.
    if (index < 0 || index >= tabs->count())
        return;
    if (IsPlusTab(tabs, index))
        NewPage();
    else
        SwitchPage(index);
}

// The tab row has already changed when this runs; it repairs the place of "+" and then repeats the
// move in the page list. Signals are blocked because moveTab would raise tabMoved and enter this
// method again.
void CPageCommands::OnPageTabMoved(int from, int to)
{
    QTabBar* tabs = m_frame.Ui().PageTabs();
    const int last = tabs->count() - 1;
    const QSignalBlocker block(tabs);
    // "+" stays last whatever was dragged.
    if (IsPlusTab(tabs, to)) {
        // With A B C +, dragging "+" from 3 to 1 gives A + B C; moving it back restores the row,
        // and the page list was never touched.
        tabs->moveTab(to, from);
        return;
    }
    if (to == last) {
        // A page was dropped behind "+". Dragging A from 0 to 3 gives B C + A; the step back makes
        // it B C A +, and the list is told of a move from 0 to 2.
        tabs->moveTab(to, last - 1);
        to = last - 1;
    }
    // Equal when the last page was dragged over "+" and put back: C goes from 2 to 3 and returns
    // to 2, so the order has not changed.
    if (from == to || !m_workspaces)
        return;
    m_workspaces->Move(from, to);
    m_workspaces->Save();
    // The active page may have a new position even if another tab was dragged.
    m_frame.Settings().ActivePage = ActivePageIndex();
}

void CPageCommands::ReportPageLoadError() { kh::ReportPageLoadError(m_frame.MessageBoxOwner()); }
void CPageCommands::ReportPageSaveError(const CWorkspace* page)
{
    // A file the disk refused is told by the stores' alerts, once until a save works again.
    if (page->LastSaveFailedOnDisk())
        return;
    kh::ReportPageSaveError(m_frame.MessageBoxOwner(), page->Name(), page->FilePath(), page->LastError());
}

void CPageCommands::Close()
{
    if (m_activeWorkspace) {
        LeaveActivePage();
        m_activeWorkspace = nullptr;
    }
    // With m_activeWorkspace null, the page just left is no longer skipped, so a save the disk
    // refused a moment ago is tried once more.
    WriteHeldPages();
}

// Saves nothing, so Close has to come first. The pointer is cleared along with the list that owns
// the page; after this Workspaces() must not be called, as it dereferences the list.
void CPageCommands::Release()
{
    m_activeWorkspace = nullptr;
    m_workspaces.reset();
}

} // namespace kh

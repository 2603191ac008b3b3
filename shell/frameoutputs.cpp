/*
 * Passes what happens in the main frame on to its side outputs: the keyboard display, the
 * MetaStock export, the news windows, two tool windows and the preview over the page tabs. The
 * constructor registers listeners, command handlers, content builders and event filters, and the
 * destructor takes back the listeners and builders. A price event updates the display at once but
 * merely marks the symbol for the export; OnTimer() later writes the charts. ApplySettings()
 * configures display and export and may be run again whenever settings change.
 */
#include "shell/frameoutputs.h"

#include <QDateTime>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include "chart/model/chartobject.h"
#include "chart/view/chartframe.h"
#include "chart/view/chartview.h"
#include "core/app/appcore.h"
#include "platform/msgbox.h"
#include "resources/commands.h"
#include "shell/chartwindows.h"
#include "shell/frame/frameui.h"
#include "shell/frameservices.h"
#include "shell/pages/workspace.h"
#include "shell/settings/lcdsettings.h"
#include "shell/settings/settings.h"
#include "windows/lcd/lcdkeyboard.h"
#include "windows/metastock/metastock.h"
#include "windows/metastock/seriesexport.h"
#include "windows/news/newswindows.h"
#include "windows/quotes/portfolios.h"
#include "windows/tip/visualtip.h"
#include "windows/tour/tourwindow.h"
#include "windows/windowkinds.h"

namespace kh {

CFrameOutputs::CFrameOutputs(IChartShell& frame, IPageCommands& pages)
    : m_frame(frame)
    , m_pages(pages)
    , m_lcd(std::make_unique<CLcdKeyboard>(lcd::MakeDefaultDevice()))
    , m_ms(std::make_unique<CMsManager>())
{
    CAppCore* core = m_frame.Core();
    IWindowHost* host = m_frame.WindowHost();
    m_news = std::make_unique<CNewsWindows>(*host);
    core->News().SetListener(m_news.get());
    core->AddMarketListener(this);

    // Window commands of the kinds that are built open their windows.
    for (const sWindowKind& kind : BuiltInWindowKinds().All())
        if (kind.command && kind.openIn) {
            // The handler runs long after the loop, so it keeps its own copy of the function
            // instead of a reference to the loop's element.
            const auto open = kind.openIn;
            m_frame.Ui().Router().SetHandler(kind.command, [open, host] { open(*host); });
        }

    // The chart window's export command: the active docked chart goes out now.
    m_frame.Ui().Router().SetHandler(res::cmd::ExportChart, [this] {
        // The cast gives null when no window is active or the active one is not a chart. This
        // export skips the timer's due check but still needs the export to be enabled.
        auto* chart = qobject_cast<CChartFrame*>(m_frame.MdiClient()->activeSubWindow());
        if (!chart || !m_ms->Enabled())
            return;
        metastock::sSeriesExport out;
        if (const CChartObject* series = chart->View().GetOnlyMainSeries();
            series && metastock::CollectSeries(*series, out))
            m_ms->ExportSeries(out);
    });

    // The tour window's client fills the "Video Guide" tool window when it first shows; showing it
    // shows the guide.
    m_frame.Ui().SetToolContent(res::cmd::VideoGuide, [this](QWidget* guide) {
        auto* layout = new QVBoxLayout(guide);
        layout->setContentsMargins(0, 0, 0, 0);
        m_tour = new CTourFrame(guide);
        layout->addWidget(m_tour);
        // The filter lets eventFilter() see each Show of the tool window and choose what the tour
        // displays. m_tour stays null until this builder has run.
        guide->installEventFilter(this);
    });

    // The portfolios fill their tool window when it first shows; they read their files then and
    // follow quotes from there on.
    m_frame.Ui().SetToolContent(res::cmd::Portfolios, [this, host](QWidget* tool) {
        auto* layout = new QVBoxLayout(tool);
        layout->setContentsMargins(0, 0, 0, 0);
        m_portfolios = new CPortfoliosView(*host, tool);
        layout->addWidget(m_portfolios);
    });

    m_tip = new CVisualTipFrame(&m_frame.Window());
    m_tip->View().switchPage = [this](int page) { m_pages.SwitchPage(page); };
    if (QTabBar* tabs = m_frame.Ui().PageTabs()) {
        // Without tracking, move events arrive only while a mouse button is held, and hovering
        // would go unnoticed.
        tabs->setMouseTracking(true);
        tabs->installEventFilter(this);
    }

    m_lcd->Open(3, {}, {});
    // Runs last because it configures the display and the export, and may post a message box
    // through the frame.
    ApplySettings();
}

CFrameOutputs::~CFrameOutputs()
{
    // Windows not shown yet stay empty from here on.
    m_frame.Ui().SetToolContent(res::cmd::VideoGuide, nullptr);
    // Both builders capture this object, so they are withdrawn before it goes away.
    m_frame.Ui().SetToolContent(res::cmd::Portfolios, nullptr);
    delete m_portfolios;
    if (CAppCore* core = m_frame.Core()) {
        core->RemoveMarketListener(this);
        // The listener is cleared only if it is still ours; one set by someone else in the
        // meantime stays.
        if (core->News().Listener() == m_news.get())
            core->News().SetListener(nullptr);
    }
    // The tip is a child of the main window, but its page callback captures this object, so it
    // must not live on until the window is destroyed.
    delete m_tip;
}

void CFrameOutputs::ApplySettings()
{
    const sMainSettings& s = m_frame.Settings();
    m_ms->SetEachQuote(s.EachQuotes != 0);
    const QString folder = s.MSFolder.value_or(QString::fromLatin1(metastock::kDefaultFolder));
    m_ms->SetFolder(folder, m_frame.DataFolder());
    m_ms->SetEnabled(s.EnableExport != 0);
    // A folder the export refuses is told once for each setting, while the export is on.
    if (const QString why = m_ms->FolderRefusal(); m_ms->Enabled() && !why.isEmpty() && folder != m_toldFolder) {
        m_toldFolder = folder;
        void* owner = m_frame.MessageBoxOwner();
        const QString text = QStringLiteral("The MetaStock folder \"%1\" is not used: %2.\nNothing is exported until "
                                            "another folder is set.")
                                 .arg(folder.trimmed(), why);
        PostMessageBox(this, owner, text, text, QStringLiteral("MetaStock"), MB_OK | MB_ICONWARNING);
    }
    sLcdSettings lcd;
    // A damaged file shows the names read before the damage (the default symbols when there are
    // none); the settings sheet writes it anew.
    const LcdLoad load = LoadLcdSettings(m_frame.DataFolder(), lcd);
    CAppCore* core = m_frame.Core();
    // The defaults step in for a damaged file without readable names. An empty list from any other
    // load result is passed on as it is.
    m_lcd->SetLines(lcd.lineMode, load == LcdLoad::Damaged && lcd.symbols.isEmpty() ? CLcdKeyboard::DefaultSymbols() : lcd.symbols,
                    [core](const QString& name) { return core->FindOrCreateSymbol(name); });
}

void CFrameOutputs::OnTimer(FILETIME now)
{
    // The cast keeps the low 32 bits of the milliseconds, so the tick value wraps to 0 about every
    // 49.7 days.
    m_lcd->OnTimerTick(uint32_t(QDateTime::currentMSecsSinceEpoch()));
    if (m_ms->IsExportDue(now)) {
        // A due export writes all charts, so the marks are dropped; otherwise the next tick would
        // write the changed ones again.
        m_ms->TakeChanged();
        ExportCharts();
    } else if (m_ms->EachQuote()) {
        const std::set<QString> changed = m_ms->TakeChanged();
        if (!changed.empty())
            ExportCharts(&changed);
    }
}

// A null set means every chart, otherwise just those whose symbol is in it. Views without a single
// main series are skipped, as are series that CollectSeries() turns down.
void CFrameOutputs::ExportCharts(const std::set<QString>* symbols)
{
    if (!m_ms->Enabled())
        return;
    for (CChartView* view : m_frame.Charts().Views()) {
        const CChartObject* series = view->GetOnlyMainSeries();
        if (!series || (symbols && !symbols->count(series->GetSymbolName())))
            continue;
        metastock::sSeriesExport out;
        if (metastock::CollectSeries(*series, out))
            m_ms->ExportSeries(out);
    }
}

void CFrameOutputs::OnPrice(CSymbol& symbol)
{
    m_lcd->UpdateQuoteLine(symbol);
    // Marks are collected only while both options are on, so the set does not grow when nothing
    // would take it. Several prices of one symbol between two ticks lead to one export.
    if (m_ms->Enabled() && m_ms->EachQuote())
        m_ms->MarkChanged(symbol.GetName());
}

void CFrameOutputs::OnSymbolQuote(CSymbol& symbol, const sQuoteRecord&, bool) { OnPrice(symbol); }

void CFrameOutputs::OnSymbolTrade(CSymbol& symbol, const sTradeRecord&, bool, bool) { OnPrice(symbol); }

void CFrameOutputs::OnSymbolInformed(CSymbol& symbol) { m_lcd->UpdateQuoteLine(symbol); }

// Asks for the tool content first, so the tour can be used before its window was ever shown. The
// builder set in the constructor fills m_tour.
CTourFrame* CFrameOutputs::Tour()
{
    m_frame.Ui().BuildToolContent(res::cmd::VideoGuide);
    return m_tour;
}

CPortfoliosView* CFrameOutputs::Portfolios()
{
    m_frame.Ui().BuildToolContent(res::cmd::Portfolios);
    return m_portfolios;
}

void CFrameOutputs::ShowNewVersionDescription()
{
    if (!Tour())
        return;
    // Set before the call, so a Show event raised during it already finds the flag and does not
    // replace the description with the guide.
    m_newVersionShown = true;
    m_tour->ShowNewVersionDescription();
}

void CFrameOutputs::HoverTab(int tab)
{
    QTabBar* tabs = m_frame.Ui().PageTabs();
    QMdiArea* mdi = m_frame.MdiClient();
    if (!tabs || !mdi)
        return;
    sTabHover hover;
    hover.tab = tab;
    // A tab of -1 means the pointer is over no tab and gets an empty rectangle, because tabRect()
    // has nothing to return for it.
    hover.tabRect = tab >= 0 ? tabs->tabRect(tab) : QRect();
    hover.count = tabs->count();
    hover.selected = tabs->currentIndex();
    const QRect client(mdi->mapToGlobal(QPoint(0, 0)), mdi->size());
    OnPageTabHover(*m_tip, hover, client, [this](int page) {
        // The page is checked against the current count because the callback may run after pages
        // were removed; a missing page gives a null pixmap.
        CWorkspace* ws = page < m_pages.Workspaces().Count() ? m_pages.Workspaces().GetAt(page) : nullptr;
        return ws ? QPixmap::fromImage(ws->Thumbnail()) : QPixmap();
    });
}

bool CFrameOutputs::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_frame.Ui().PageTabs()) {
        if (e->type() == QEvent::MouseMove)
            HoverTab(static_cast<QTabBar*>(watched)->tabAt(static_cast<QMouseEvent*>(e)->position().toPoint()));
        else if (e->type() == QEvent::Leave)
            HoverTab(-1);
    } else if (m_tour && watched == m_tour->parentWidget() && e->type() == QEvent::Show) {
        // The guide command shows the guide; the first run of a new version its description.
        if (m_newVersionShown)
            m_newVersionShown = false;
        else
            m_tour->ShowVideoGuide();
    }
    // The base filter returns false, so the tabs and the tool window still handle these events
    // themselves.
    return QObject::eventFilter(watched, e);
}

} // namespace kh

#include "shell/mainframe.h"
#include "shell/frameoutputs.h"
#include "shell/chartwindows.h"
#include "windows/quotes/trafficlight.h"

#include "core/kit/datetext.h"
#include "platform/datafolder.h"
#include "platform/filetime.h"
#include "platform/keyring.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/toasts.h"
#include "platform/uithread.h"
#include "chart/model/chartobject.h"
#include "chart/model/fontfaces.h"
#include "resources/commands.h"
#include "resources/icons/icons.h"
#include "resources/resource.h"
#include "resources/resources.h"
#include "shell/charts/availableindicators.h"
#include "shell/charts/chartfactory.h"
#include "shell/charts/recalcpool.h"
#include "shell/frame/bandbar.h"
#include "shell/frame/symboldlgs.h"
#include "shell/frame/frameui.h"
#include "shell/frame/mdiclient.h"
#include "ui/dialogkit.h"
#include "shell/logindlg.h"
#include "shell/print/printcommands.h"
#include "shell/rateshost.h"
#include "windows/rates/rateswindows.h"
#include "shell/pages/pagecommands.h"
#include "shell/pages/workspace.h"
#include "shell/syntdlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QPainter>
#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPixmap>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kh {

namespace {

QPixmap ConnectionIcon(const QColor& c)
{
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(c);
    painter.setPen(c.darker());
    painter.drawEllipse(1, 1, 10, 10);
    return p;
}

QString Clock(const SYSTEMTIME& t, const char* zone)
{
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d %s", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute,
                             t.wSecond, zone);
}

} // namespace

CMainFrame::CMainFrame(const QString& profile)
    : m_registryPath(QString::fromLatin1(kRegistryRoot))
    , m_profile(profile)
    , m_language(QStringLiteral("English"))
    , m_exit([](int code) {
        // Nothing of this copy is open yet; no destructor runs beside the live window.
        std::fflush(nullptr);
        std::_Exit(code);
    })
    , m_settings(m_registryPath)
{
    // The interface language decides which resources every later window loads.
    if (auto ui = reg::Key::Open(m_registryPath + QStringLiteral("\\User Interface"))) {
        if (auto lang = ui->QueryString(QStringLiteral("Language"), 256 * 2))
            m_language = *lang;
    }
    res::UseLanguage(m_language, QCoreApplication::applicationDirPath());
    setWindowIcon(icons::Program());
}

namespace {

// The families that faces the machine lacks were drawn with, as a run found them: the next run
// draws them so at once (fontfaces.h), while the machine's fonts are the same.
const QString kFontsKey = QStringLiteral("\\Fonts");

void RestoreFontStandIns(const QString& registryPath)
{
    const auto key = reg::Key::Open(registryPath + kFontsKey);
    if (!key)
        return;
    const std::optional<QString> stamp = key->QueryString(QStringLiteral("Font Set"), 256);
    const std::optional<QString> standIns = key->QueryString(QStringLiteral("Stand-ins"), 16384);
    if (stamp && standIns)
        fontfaces::Restore(*stamp, standIns->split(u'\n', Qt::SkipEmptyParts));
}

void KeepFontStandIns(const QString& registryPath)
{
    const QString stamp = fontfaces::FontSetStamp();
    if (stamp.isEmpty())
        return;
    const QString standIns = fontfaces::Kept().join(u'\n');
    const auto key = reg::Key::Open(registryPath + kFontsKey);
    // Written only when it changed: the settings file is not rewritten for nothing.
    if (key && key->QueryString(QStringLiteral("Font Set")) == stamp && key->QueryString(QStringLiteral("Stand-ins")) == standIns)
        return;
    if (auto made = reg::Key::Create(registryPath + kFontsKey)) {
        made->SetString(QStringLiteral("Font Set"), stamp);
        made->SetString(QStringLiteral("Stand-ins"), standIns);
    }
}

} // namespace

CMainFrame::~CMainFrame()
{
    OnDestroy();
}

bool CMainFrame::OnCreate()
{
    // The program's own folder, never the current directory: the updater program runs from it.
    m_programFolder = QCoreApplication::applicationDirPath() + u'/';
    m_dataFolder = CreateDataFolder(m_profile);
    m_core = std::make_unique<CAppCore>(*this, m_registryPath, this);
    // Before any file of the folder is touched: a second copy would write the same histories.
    if (!m_core->TakeDataFolder()) {
        // Nothing of the folder is read or written by this copy.
        m_core.reset();
        m_exit(kSecondCopyExitCode);
        return false;
    }

    RestoreFontStandIns(m_registryPath);
    m_ui = new CFrameUi(*this);
    m_ui->CreateBars();
    m_mdi = m_ui->MdiClient();
    CreateStatusBar();
    m_ui->WatchStatusPanes();
    m_ui->CreateToolWindows();
    CreateIndicatorWindows();
    LoadSettings();
    m_glyphs.Create();
    CreateChartServices();
    m_print = std::make_unique<CPrintCommands>(*this);
    CreateRatesWindows();
    // The updater closes the program as a close box would, once the current message is done.
    m_updateUi = std::make_unique<CUpdateUi>(this, m_core->Updater(),
                                             [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); });
    m_core->Updater().SetView(m_updateUi.get());
    CreateAlertsWindow();
    CreateTrafficLight();
    m_core->Start(m_feedTiming);
    m_ui->FillExchangesTree();
    m_core->SetCatalogueObserver([this] { m_ui->FillExchangesTree(); });
    m_pages = std::make_unique<CPageCommands>(*this, [this] { UpdateTitle(); });
    m_pages->Load();
    m_ui->UpdateMenu();
    m_outputs = std::make_unique<CFrameOutputs>(*this, *m_pages);

    // Before the first tick: the tick stores this build as the last version run.
    if (m_settings.Settings().LastVersion != KH_BUILD_NUMBER) {
        m_outputs->ShowNewVersionDescription();
        m_ui->ShowGuidePopup();
    }
    m_timer = new QTimer(this);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_timer->start();
    OnTimer();
    m_ui->OnIdle();
    return true;
}

void CMainFrame::LoadSettings()
{
    m_settings.Load();
    const sMainSettings& s = m_settings.Settings();
    m_ui->ApplySettings();
    m_core->ChartMaxBars = s.ChartMaxBars;
    m_core->LastNewsId = s.LastNewsID;
}

void CMainFrame::SaveSettings()
{
    if (m_core)
        m_settings.Settings().LastNewsID = m_core->DataFeed()->LastNewsId();
    if (m_ui)
        m_ui->SavePlacements();
    m_settings.Save();
    KeepFontStandIns(m_registryPath);
}

void CMainFrame::CreateChartServices()
{
    m_pool = std::make_unique<CRecalcPool>();
    // Workers never open a box: the report waits for the UI thread.
    m_pool->SetErrorHandler([this](CChartObject* object, const QString& what) {
        const QString text = QStringLiteral("Calculate\n") + object->GetKindName() + QStringLiteral(": ") + what;
        qWarning("%s", qPrintable(text));
        // One box per kind that fails, however many passes it fails in.
        PostMessageBox(this, this, QStringLiteral("Calculate ") + object->GetKindName(), text, QStringLiteral("Kavel"),
                       MB_OK | MB_ICONERROR);
    });
    m_factory = std::make_unique<CChartFactory>(*this);
    m_charts = std::make_unique<CChartWindows>(*this);
    m_registries = std::make_unique<CChartRegistries>(*m_core, *m_pool, *m_charts);
}

void CMainFrame::CreateRatesWindows()
{
    m_ratesHost = std::make_unique<CRatesHost>(*this, *this, [this](const QString& symbol) { NewPriceAlert(symbol); });
    m_rates = std::make_unique<CRatesWindows>(*m_ratesHost, m_mdi);
    m_ui->Router().SetHandler(res::cmd::Rates, [this] { m_rates->Open(); });
}

IChartObjectFactory& CMainFrame::Factory()
{
    return *m_factory;
}

login::ILoginDialogs* CMainFrame::LoginDialogs()
{
    return &GuiLoginDialogs();
}

void CMainFrame::ShowUpdateInfo(const QString& text)
{
    ShowUpdateInfoDialog(text);
}

void CMainFrame::OnSystemMessage(uint32_t number, const QString& text)
{
    // Numbers at or below the last one read were seen in an earlier run.
    m_messages.Add(number, text, number > Settings().LastMessage);
}

void CMainFrame::ClearSystemMessages()
{
    m_messages.Clear();
}

void CMainFrame::OnTimer()
{
    const FILETIME now = FileTimeNow();
    const LocalTimeZone& zone = m_zone;
    if (QLabel* utc = StatusPane(res::IDS_PANE_UTC_CLOCK))
        utc->setText(Clock(FileTimeToSystemTime(now), "UTC"));
    if (QLabel* local = StatusPane(res::IDS_PANE_LOCAL_CLOCK))
        local->setText(Clock(FileTimeToSystemTime(zone.UtcToLocal(now)), "Local"));
    if (!m_core)
        return;
    m_heapTrim.Tick(m_core->DataFeed()->BytesReceived());
    if (m_ui)
        m_ui->OnIdle();
    m_core->OnTimer(now);
    if (m_outputs)
        m_outputs->OnTimer(now);
    if (!m_syntheticWarned && m_core->Synthetics().GetCount() > 0)
        WarnSyntheticOnce(true);
    // Kept when they change, not only at the close: a run that is killed loses none of them.
    // The placement files of the tool windows stay the close's.
    if (!m_settingsSaved && m_settings.HasUnsavedChanges()) {
        m_settings.Settings().LastNewsID = m_core->DataFeed()->LastNewsId();
        m_settings.Save();
    }
    const CDataFeed& feed = *m_core->DataFeed();
    // Connected without a login (cancelled, refused, or still on its way) is not "Connected":
    // no data comes.
    const bool loginMissing = feed.IsConnected() && !m_core->LoggedIn();
    SetConnectionPane(m_core->ConnectionState(), loginMissing);
    if (QLabel* state = StatusPane(res::IDS_PANE_CONNECTION))
        state->setText((loginMissing ? res::String(res::IDS_FEED_NOT_LOGGED_IN) : feed.GetStatusText()) + u'/' +
                       feed.GetCounterText() + QStringLiteral(" ms"));
    // The traffic pane ends with the recalculation counter, which stays 0.
    if (QLabel* traffic = StatusPane(res::IDS_PANE_TRAFFIC))
        traffic->setText(feed.GetTrafficText() + QStringLiteral("/0"));
}

void CMainFrame::WarnSyntheticOnce(bool fromTimer)
{
    if (m_syntheticWarned)
        return;
    m_syntheticWarned = true;
    const QString text = QStringLiteral("Attention! You are using Synthetic Symbols Manager. This feature is testing now "
                                        "and may have some bugs. The program may be nonstable with this feature.");
    // The timer posts it; the manager's command shows it before the manager.
    if (fromTimer)
        PostMessageBox(this, this, QStringLiteral("Synthetic symbols warning"), text, QStringLiteral("Warning"),
                       MB_OK | MB_ICONWARNING);
    else
        MessageBox(this, text, QStringLiteral("Warning"), MB_OK | MB_ICONWARNING);
}

void CMainFrame::SetConnectionPane(CAppCore::Connection state, bool loginMissing)
{
    QLabel* pane = StatusPane(res::IDS_PANE_CONNECTION_ICON);
    const int shown = int(state) * 2 + (loginMissing ? 1 : 0);
    if (!pane || shown == m_connectionPane)
        return;
    m_connectionPane = shown;
    if (loginMissing && state == CAppCore::Connection::Connected) {
        pane->setPixmap(ConnectionIcon(QColor(0xE0, 0xB0, 0x20)));
        pane->setToolTip(res::String(res::IDS_FEED_NOT_LOGGED_IN));
        return;
    }
    switch (state) {
    case CAppCore::Connection::Connected:
        pane->setPixmap(ConnectionIcon(QColor(0x2E, 0xA0, 0x43)));
        pane->setToolTip(QStringLiteral("Connected"));
        break;
    case CAppCore::Connection::WaitingPing:
        pane->setPixmap(ConnectionIcon(QColor(0xE0, 0xB0, 0x20)));
        pane->setToolTip(QStringLiteral("Waiting Ping"));
        break;
    default:
        pane->setPixmap(ConnectionIcon(QColor(0xC0, 0x30, 0x30)));
        pane->setToolTip(QStringLiteral("Disconnected"));
        break;
    }
}

namespace {

// A status pane as wide as its template while the bar has room for it; in a narrower window it
// gives way (its text cut) rather than lie over its neighbours. One that `grows` asks for the
// width of a longer text.
class CStatusPane final : public QLabel {
public:
    CStatusPane(int width, bool grows, QWidget* parent) : QLabel(parent), m_width(width), m_grows(grows)
    {
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override
    {
        const QSize text = QLabel::sizeHint();
        return {m_grows ? std::max(m_width, text.width()) : m_width, text.height()};
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
    int m_width;
    bool m_grows;
};

} // namespace

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QString::number(res::ID_STATUS_BAR));
    bar->showMessage(res::String(res::IDS_READY));
    // Panes left to right after the default one; each is as wide as its template string.
    const uint32_t panes[] = {res::IDS_PANE_RENDERER,        res::IDS_PANE_MESSAGES,   res::IDS_PANE_TRAFFIC,
                              res::IDS_PANE_CONNECTION_ICON, res::IDS_PANE_CONNECTION, res::IDS_PANE_UTC_CLOCK,
                              res::IDS_PANE_LOCAL_CLOCK};
    QFontMetrics fm(bar->font());
    for (uint32_t id : panes) {
        QLabel* label = nullptr;
        if (id == res::IDS_PANE_CONNECTION_ICON) {
            label = new QLabel(bar);
            label->setFixedWidth(23);
        } else {
            // The message pane also says how many older messages went.
            label = new CStatusPane(fm.horizontalAdvance(res::String(id)) + 8, id == res::IDS_PANE_MESSAGES, bar);
        }
        label->setObjectName(QString::number(id));
        if (id == res::IDS_PANE_MESSAGES)
            label->setToolTip(QStringLiteral("Click here to read system messages"));
        bar->addPermanentWidget(label);
        m_panes.emplace_back(id, label);
    }
    // The first keyring call that finds no keyring says so here, once a run.
    keyring::SetUnavailableNotice([bar = QPointer<QStatusBar>(bar)] {
        if (bar)
            bar->showMessage(QString::fromLatin1(keyring::kUnavailableText));
    });
}

QLabel* CMainFrame::StatusPane(uint32_t id) const
{
    for (const auto& [pid, label] : m_panes)
        if (pid == id)
            return label;
    return nullptr;
}

void CMainFrame::UpdateTitle()
{
    const QString page = m_pages ? m_pages->ActivePageName() : QString();
    QString title = res::String(res::IDS_MAINFRAME_TITLE) + page;
    // Until a workspace is active the caption is the program's name alone.
    if (page.isEmpty())
        title = title.trimmed().remove(QRegularExpression(QStringLiteral("\\s*-$")));
    setWindowTitle(title);
}

void CMainFrame::ShowToast(const QString& title, const QString& text, const QString& imagePath)
{
    if (!m_settings.Settings().ShowToasts)
        return;
    // The session bus is asked at the first toast, off the way to the first window; without
    // one there are no toasts this run.
    if (!m_toasts)
        m_toasts = toast::Available();
    if (*m_toasts)
        toast::Show(title, text, imagePath);
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    OnClose();
    e->accept();
    // Not QCoreApplication::quit: that asks every window to close first and gives up when one
    // refuses, as the tool windows do (their close box only hides them).
    if (m_endsRun)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void CMainFrame::OnClose()
{
    // Still shown here: the placement of a hidden window would hide it at the next start.
    if (m_ui)
        m_ui->CaptureMainPlacement();
    // Stops the reader without waiting; messages it still posts are freed undispatched.
    if (m_core)
        m_core->Stop();
    // The active page is saved once, however often the window is asked to close.
    if (m_pages)
        m_pages->Close();
    if (m_core && !m_settingsSaved) {
        m_settingsSaved = true;
        SaveSettings();
    }
    // Their places and shown flags are saved: none stays on the screen without its main window.
    if (m_ui)
        m_ui->HideToolWindows();
}

void CMainFrame::OnDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (m_timer)
        m_timer->stop();
    if (m_ui && m_core)
        m_ui->SaveLayout();
    SaveIndicatorFiles();
    // Objects first (they call this host), then the workers are joined; the registries listen
    // to the core, which ends last: the reader calls into it and it into this frame.
    if (m_charts)
        m_charts->CloseAll();
    // The rates windows hold ticker proxies of the core's pool.
    m_rates.reset();
    if (m_pages)
        m_pages->Release();
    // The quote and news windows left (time and sales, market watch, news) leave the core while
    // this frame and the core still stand, not from Qt's deletion of the children after them.
    if (m_mdi) {
        QList<QPointer<QWidget>> left;
        for (QMdiSubWindow* w : m_mdi->subWindowList())
            left << w;
        // A window closed out of its sub-window stays a child of the area's viewport.
        for (QWidget* w : m_mdi->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            left << w;
        for (const QPointer<QWidget>& w : left)
            delete w.data();
    }
    m_outputs.reset();
    // It listens to the core; the objects it shows go with the registries.
    delete std::exchange(m_trafficLight, nullptr);
    m_registries.reset();
    m_charts.reset();
    m_factory.reset();
    m_pool.reset();
    if (m_alerts) {
        m_alerts->Save();
        m_alerts.reset();
    }
    if (m_core)
        m_core->Shutdown();
    m_core.reset();
}

CWorkspace* CMainFrame::ActiveWorkspace() const
{
    return m_pages ? m_pages->ActiveWorkspace() : nullptr;
}


bool CMainFrame::SelectSymbol(QString& symbol, QWidget* parent)
{
    if (!m_core)
        return false;
    CSelectSymbolDlg dlg(m_core->Exchanges(), m_core->SymbolInfo(), symbol, parent ? parent : this);
    if (dlg.exec() != QDialog::Accepted || dlg.Result().isEmpty())
        return false;
    symbol = dlg.Result();
    return true;
}

void CMainFrame::OpenSyntheticManager()
{
    if (!m_core)
        return;
    WarnSyntheticOnce(false);
    CSyntManagerDlg dlg(m_core->Synthetics(), [this](QString& name) { return SelectSymbol(name, nullptr); }, this);
    dlg.exec();
}

bool CMainFrame::CanDropSymbolAt(const QPoint& screen) const
{
    return m_charts && m_charts->CanDropSymbolAt(screen);
}

void CMainFrame::DropSymbolAt(const QPoint& screen, const QString& symbol)
{
    if (m_charts)
        m_charts->DropSymbolAt(screen, symbol);
}

namespace {

// A typed name that differs from a catalogue symbol only in case takes the catalogue's
// spelling, so "eurusd" opens EURUSD instead of a chart that waits for a symbol nobody serves.
QString CatalogueSpelling(const CSymbolInfoBank& bank, const QString& typed)
{
    QString match;
    for (int i = 0; i < bank.GetCount(); ++i) {
        const QString name = bank.GetAt(i)->GetSymbolName();
        if (name == typed)
            return typed;
        if (match.isEmpty() && name.compare(typed, Qt::CaseInsensitive) == 0)
            match = name;
    }
    return match.isEmpty() ? typed : match;
}

} // namespace

void CMainFrame::OpenChartDialog(const QString& symbol)
{
    sOpenChart fields;
    fields.symbol = symbol;
    fields.templatePath = m_settings.Settings().DefChartTemplate;
    fields.dataFolder = DataFolder();
    fields.period = int32_t(m_settings.ReadRegistryDword(QStringLiteral("DefPeriod")));
    if (auto key = reg::Key::Open(m_registryPath))
        fields.templateAsDefault = key->QueryDword(QStringLiteral("UseDefChartTemplate")).value_or(0) != 0;
    COpenChartDlg dlg(fields, m_settings, [this](QString& s, QWidget* parent) { return SelectSymbol(s, parent); },
                      this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_settings.Settings().DefChartTemplate = fields.templatePath;
    if (auto key = reg::Key::Create(m_registryPath)) {
        key->SetString(QStringLiteral("DefChartTemplate"), fields.templatePath);
        key->SetDword(QStringLiteral("UseDefChartTemplate"), fields.templateAsDefault ? 1 : 0);
    }
    if (m_core)
        fields.symbol = CatalogueSpelling(m_core->SymbolInfo(), fields.symbol);
    OpenChart(fields.symbol, fields.period, fields.continuation,
              fields.templateAsDefault ? fields.templatePath : QString());
}

CChartView* CMainFrame::OpenChart(const QString& symbol, int32_t period, uint32_t continuation, const QString& templatePath)
{
    if (m_chartOpener) {
        m_chartOpener(symbol, period, continuation, templatePath);
        return nullptr;
    }
    CChartView* view = m_charts ? m_charts->OpenChart(symbol, period) : nullptr;
    // The default template: a bad one is reported and the new chart stays as it opened.
    if (view && !templatePath.isEmpty())
        view->Record().ApplyTemplate(templatePath);
    return view;
}

CChartView* CMainFrame::ActiveChartView() const
{
    if (!m_charts)
        return nullptr;
    QWidget* active = QApplication::activeWindow();
    for (CChartView* v : m_charts->Views())
        if (v->window() == active && active != this)
            return v;
    return PrintableChart();
}

std::vector<QWidget*> CMainFrame::FloatingChartWindows() const
{
    std::vector<QWidget*> out;
    if (m_charts)
        for (CChartFrameFloat* f : m_charts->FloatingFrames())
            out.push_back(f);
    return out;
}

CChartView* CMainFrame::PrintableChart() const
{
    if (!m_mdi || !m_charts)
        return nullptr;
    // A floating chart that is the active window is not printed, even with an MDI child behind it.
    if (qobject_cast<CChartFrameFloat*>(QApplication::activeWindow()))
        return nullptr;
    auto* frame = qobject_cast<CChartFrame*>(m_mdi->currentSubWindow());
    if (!frame)
        return nullptr;
    for (CChartView* v : m_charts->Views())
        if (v == &frame->View())
            return v;
    return nullptr;
}

} // namespace kh

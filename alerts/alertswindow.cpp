/*
 * Shows alerts in a table, tests the price and time ones and keeps them between runs. Quotes and
 * trades arrive through the core's market listener and test the price alerts; a one-second timer
 * tests the time alerts and re-arms disabled ones. A due alert fires, and its new state goes to
 * disk through a posted save that joins a burst of changes into one write. The model holds plain
 * pointers: the view owns the alerts made or loaded here, chart objects own theirs, so an alert
 * must leave the list before it is deleted.
 */
#include "alerts/alertswindow.h"
#include "alerts/objectalerts.h"
#include "alerts/quietservices.h"
#include "chart/model/paramfix.h"

#include "core/app/appcore.h"
#include "core/symbols/symbol.h"
#include "platform/msgbox.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

namespace kh::alerts {

namespace {

QColor FromColorRef(uint32_t c)
{
    // The lowest byte is red, the reverse of the usual RRGGBB reading: 0x9B9BFF gives red 0xFF,
    // green 0x9B, blue 0x9B, a light red.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Small row icons by kind: a letter on a coloured square, 12 pixels wide.
QPixmap KindIcon(uint32_t kind)
{
    static const struct {
        QColor colour;
        char letter;
    } kIcons[] = {{QColor(0x2E, 0x7D, 0x32), 'P'}, {QColor(0x15, 0x65, 0xC0), 'T'}, {QColor(0x6A, 0x1B, 0x9A), 'I'},
                  {QColor(0xEF, 0x6C, 0x00), 'L'}, {QColor(0x45, 0x5A, 0x64), 'K'}};
    // Kinds 1 price, 5 time, 2 indicator, 3 tool, 4 KAlert take images 0, 1, 2, 3, 4.
    int image = -1;
    // An unknown kind leaves here with a null pixmap, so the -1 in `image` is not used as an index
    // below.
    switch (kind) {
    case kPriceAlert: image = 0; break;
    case kTimeAlert: image = 1; break;
    case kIndicatorAlert: image = 2; break;
    case kToolAlert: image = 3; break;
    case kKAlert: image = 4; break;
    default: return {};
    }
    // Each icon is drawn when a row first needs it and then reused, because data() asks for it at
    // every repaint.
    static QPixmap cache[5];
    if (cache[image].isNull()) {
        QPixmap p(12, 12);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.fillRect(QRect(0, 0, 12, 12), kIcons[image].colour);
        g.setPen(Qt::white);
        QFont f = g.font();
        f.setPixelSize(10);
        f.setBold(true);
        g.setFont(f);
        g.drawText(QRect(0, 0, 12, 12), Qt::AlignCenter, QString(QChar::fromLatin1(kIcons[image].letter)));
        cache[image] = p;
    }
    return cache[image];
}

} // namespace

QColor RowColour(bool enabled)
{
    return FromColorRef(enabled ? kEnabledColour : kDisabledColour);
}

// --- The model ---

int CAlertsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Nothing is cached per row: the texts come from the alert at each call, so a change shows once
// dataChanged makes the view ask again.
QVariant CAlertsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const sRow& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // An alert of an unknown kind still has its row, with empty cells.
        if (!row.alert)
            return {};
        switch (index.column()) {
        case 0: return row.alert->GetName();
        case 1: return row.alert->GetValueText();
        case 2: return row.alert->GetConditionText();
        default: return {};
        }
    case Qt::DecorationRole:
        return index.column() == 0 && row.alert ? QVariant(KindIcon(row.alert->Kind())) : QVariant();
    case Qt::BackgroundRole:
        // A row of an unknown kind is painted as disabled.
        return RowColour(row.alert && row.alert->IsEnabled());
    // Fixed rather than taken from the palette, because the row backgrounds are fixed light
    // colours too.
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default: return {};
    }
}

QVariant CAlertsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kTitles[] = {"Name", "Price", "Condition"};
    return section >= 0 && section < 3 ? QString::fromLatin1(kTitles[section]) : QString();
}

// Takes the pointer without owning it; the alert must be removed from the model before it is
// destroyed.
void CAlertsModel::Append(kh::CBaseAlert* alert)
{
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    // Inside this namespace the plain name CBaseAlert is this layer's class, not kh::CBaseAlert.
    // The cast gives null for an alert that does not derive from it, and the other methods test
    // `alert` for that.
    m_rows.push_back({alert, dynamic_cast<CBaseAlert*>(alert)});
    endInsertRows();
}

void CAlertsModel::RemoveAt(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

// Compares addresses of the kh::CBaseAlert part, which is set even for unknown kinds. The -1 for
// an absent alert may be passed straight to RefreshRow or RemoveAt, which ignore it.
int CAlertsModel::Find(const kh::CBaseAlert* alert) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].base == alert)
            return int(i);
    return -1;
}

void CAlertsModel::RefreshRow(int row)
{
    if (row >= 0 && row < int(m_rows.size()))
        Q_EMIT dataChanged(index(row, 0), index(row, 2));
}

void CAlertsModel::RefreshAll()
{
    // With no rows the last index would be row -1, which is not a valid index to announce.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 2));
}

// --- The list ---

CAlertsListView::CAlertsListView(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("1019"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(16);
    // Dragging a header changes the visual order only; widths are read and stored by logical
    // column, so they stay with their own columns.
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // The header's own context menu: none.
    horizontalHeader()->setContextMenuPolicy(Qt::PreventContextMenu);
    setFont(QFont(QStringLiteral("Verdana"), -1));
    QFont f(QStringLiteral("Verdana"));
    // FitConditionColumn measures its sample texts in this font, so a change here also changes the
    // first width of the Condition column.
    f.setPixelSize(13);
    setFont(f);
    setIconSize(QSize(12, 12));
}

// --- The view ---

CAlertsView::CAlertsView(CAlertServices& services, QString storePath, QWidget* parent)
    : QWidget(parent), m_services(services), m_storePath(std::move(storePath))
{
    m_list = new CAlertsListView(this);
    m_list->setModel(&m_model);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    for (int i = 0; i < 3; ++i)
        m_list->setColumnWidth(i, int(kDefaultWidths[size_t(i)]));
    // Must come before LoadAlerts, whose stored widths then replace the fitted one.
    FitConditionColumn();
    // The command works on the selected row, which the first press of the double click has already
    // made the clicked one.
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            OnCommand(kCmdToggleAlert);
    });
    m_services.SetRedraw([this] { Redraw(); });
    m_retry = new QTimer(this);
    // Single shot: each failed SaveAlerts starts it again, and its timeout goes through
    // ScheduleSave so that it joins a save already pending.
    m_retry->setSingleShot(true);
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, &CAlertsView::ScheduleSave);
    LoadAlerts();
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &CAlertsView::OnTimer);
    // Started last, so the first tick finds the alerts loaded.
    m_timer->start();
}

CAlertsView::~CAlertsView()
{
    // The services outlive the view and their callback captures `this`, so it is cleared before
    // the members go.
    m_services.SetRedraw({});
    m_timer->stop();
}

// Lists an alert without taking ownership. Null and an alert already listed are ignored, so
// calling it twice neither doubles the row nor tests a time alert twice per tick.
void CAlertsView::AddAlert(kh::CBaseAlert* alert)
{
    if (!alert || m_model.Find(alert) >= 0)
        return;
    m_model.Append(alert);
    if (auto* time = dynamic_cast<CTimeAlert*>(alert))
        m_timeAlerts.push_back(time);
}

// Ownership is taken before the alert is listed, so the model does not point at something only a
// local holds. LoadAlerts repeats these steps without the save, as its alerts have just come from
// the file.
void CAlertsView::AddOwnedAlert(std::unique_ptr<CBaseAlert> alert)
{
    if (!alert)
        return;
    CBaseAlert* a = alert.get();
    m_owned.push_back(std::move(alert));
    AddAlert(a);
    ScheduleSave();
}

// Does not touch m_owned, so it suits alerts that someone else deletes; the window's own go
// through DeleteRow.
void CAlertsView::RemoveAlert(kh::CBaseAlert* alert)
{
    const int row = m_model.Find(alert);
    if (row < 0)
        return;
    m_model.RemoveAt(row);
    // The cast brings both pointers to the same base class before they are compared.
    std::erase_if(m_timeAlerts, [&](CTimeAlert* t) { return static_cast<kh::CBaseAlert*>(t) == alert; });
    if (m_services.Shell().refreshSymbolCharts)
        m_services.Shell().refreshSymbolCharts(QString());
}

void CAlertsView::NewPriceAlert(const QString& symbol)
{
    auto alert = std::make_unique<CPriceAlert>(m_services);
    alert->SetSymbol(symbol);
    // When the dialog is declined the unique_ptr destroys the alert, which has not been listed or
    // saved.
    if (alert->EditSettings())
        AddOwnedAlert(std::move(alert));
}

void CAlertsView::FireIfDue(CBaseAlert& alert)
{
    // Check is not a mere question: a time alert moves its window of last checks forward and
    // switches itself off when due. It must therefore run once per test, with the result used at
    // once.
    if (alert.Check(1) == 0)
        return;
    m_services.BringToFront();
    alert.Fire();
    m_list->viewport()->update();
    // Firing has switched the alert off, and a repeating time alert has noted its day, so the
    // stored state is out of date.
    ScheduleSave();
}

// `name` does not limit the testing: every listed price alert is checked. It decides the return
// value and, when `allRows` is false, which rows are refreshed. A trade in X with price alerts on
// X and Y checks both, refreshes the row of X and returns true.
bool CAlertsView::TestPriceAlerts(const QString& name, bool allRows)
{
    bool listed = false;
    const auto& rows = m_model.Rows();
    // By index: a firing may open nothing here, but the list may still change under a handler.
    for (size_t i = 0; i < rows.size(); ++i) {
        CBaseAlert* a = rows[i].alert;
        if (!a)
            continue;
        const uint32_t kind = a->Kind();
        bool mine = false;
        // Tool alerts count as listed on the symbol and have their rows refreshed, but they are
        // not tested here.
        if (kind == kPriceAlert || kind == kToolAlert)
            mine = a->GetSymbolName() == name;
        listed = listed || mine;
        if (kind == kPriceAlert)
            FireIfDue(*a);
        if (!allRows && mine)
            m_model.RefreshRow(int(i));
    }
    if (allRows)
        m_model.RefreshAll();
    return listed;
}

bool CAlertsView::CheckPriceAlerts(const QString& name)
{
    return TestPriceAlerts(name, true);
}

bool CAlertsView::CheckSymbolAlerts(const QString& name)
{
    return TestPriceAlerts(name, false);
}

void CAlertsView::RefreshAlertRow(kh::CBaseAlert* alert)
{
    m_model.RefreshRow(m_model.Find(alert));
}

// Matches by symbol object rather than by name. A row of an unknown kind has a null `alert`, for
// which the cast also gives null.
void CAlertsView::RefreshPriceAlertsOf(const CSymbol& symbol)
{
    const auto& rows = m_model.Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (auto* p = dynamic_cast<CPriceAlert*>(rows[i].alert); p && p->Symbol() == &symbol)
            m_model.RefreshRow(int(i));
}

void CAlertsView::OnTimer()
{
    // By index: a firing's effects are posted, so the list cannot change under the walk.
    for (size_t i = 0; i < m_timeAlerts.size(); ++i)
        FireIfDue(*m_timeAlerts[i]);
    // Read once, so that all rows are judged against the same moment.
    const FILETIME now = m_services.NowUtc();
    bool rearmed = false;
    // Covers listed alerts of every known kind, not just time alerts. It runs after the firing
    // loop, so an alert that fired in this tick is already asked whether it may re-arm.
    for (const auto& row : m_model.Rows())
        if (row.alert && !row.alert->IsEnabled()) {
            row.alert->TryRearm(now);
            rearmed = rearmed || row.alert->IsEnabled();
        }
    if (rearmed)
        Redraw();
}

void CAlertsView::Redraw()
{
    m_model.RefreshAll();
    m_list->viewport()->update();
}

int CAlertsView::SelectedRow() const
{
    // The list allows a single selection, so there is at most one row; taking the lowest keeps the
    // answer definite if that mode is ever changed.
    const QModelIndexList rows = m_list->selectionModel() ? m_list->selectionModel()->selectedRows() : QModelIndexList();
    int first = -1;
    for (const QModelIndex& i : rows)
        if (first < 0 || i.row() < first)
            first = i.row();
    return first;
}

void CAlertsView::SelectRow(int row)
{
    m_list->selectRow(row);
}

// For alerts the window owns; `row` must be valid. The model row and the time list entry go first,
// because erasing from m_owned destroys the alert and leaves `alert` dangling.
void CAlertsView::DeleteRow(int row)
{
    CBaseAlert* alert = m_model.Rows()[size_t(row)].alert;
    m_model.RemoveAt(row);
    std::erase_if(m_timeAlerts, [&](CTimeAlert* t) { return t == alert; });
    std::erase_if(m_owned, [&](const auto& a) { return a.get() == alert; });
    if (m_services.Shell().refreshSymbolCharts)
        m_services.Shell().refreshSymbolCharts(QString());
    ScheduleSave();
}

void CAlertsView::OnCommand(uint32_t command)
{
    // The two add commands need no selection, so they are handled before the row is looked up; the
    // rest do nothing without one.
    if (command == kCmdAddPriceAlert) {
        NewPriceAlert(QString());
        return;
    }
    if (command == kCmdAddTimeAlert) {
        auto alert = std::make_unique<CTimeAlert>(m_services);
        if (alert->EditSettings())
            AddOwnedAlert(std::move(alert));
        return;
    }
    const int row = SelectedRow();
    if (row < 0)
        return;
    // A copy, not a reference: a dialog can run the event loop, and a change to the list meanwhile
    // could move or remove the row.
    const CAlertsModel::sRow selected = m_model.Rows()[size_t(row)];
    CBaseAlert* alert = selected.alert;
    switch (command) {
    case kCmdOpenChart:
        if (m_services.Shell().openChartDialog)
            m_services.Shell().openChartDialog(alert ? alert->GetSymbolName() : QString());
        break;
    case kCmdModifyAlert:
        if (alert) {
            // The answer is not looked at, so the row is refreshed and a save scheduled even when
            // the dialog is cancelled.
            alert->EditSettings();
            // The dialog may have run the event loop: the row is found again.
            m_model.RefreshRow(m_model.Find(selected.base));
            ScheduleSave();
        }
        break;
    case kCmdDeleteAlert:
        // Only price and time alerts are deleted here. Others belong to their chart objects, so
        // they are asked to detach instead.
        if (alert && (alert->Kind() == kPriceAlert || alert->Kind() == kTimeAlert))
            DeleteRow(row);
        else if (alert)
            alert->DetachFromOwner();
        break;
    case kCmdToggleAlert:
        if (alert) {
            alert->ToggleEnabled();
            Redraw();
            ScheduleSave();
        }
        break;
    default: break;
    }
}

void CAlertsView::contextMenuEvent(QContextMenuEvent* e)
{
    // Commands that act on a row are offered only with a selection, matching the check in
    // OnCommand.
    const bool selected = SelectedRow() >= 0;
    const std::vector<std::pair<uint32_t, bool>> items = {{kCmdOpenChart, selected},     {kCmdAddPriceAlert, true},
                                                          {kCmdAddTimeAlert, true},      {kCmdModifyAlert, selected},
                                                          {kCmdDeleteAlert, selected},   {kCmdToggleAlert, selected}};
    uint32_t chosen = 0;
    if (RunMenu) {
        chosen = RunMenu(items);
    } else {
        static const std::pair<uint32_t, const char*> kTexts[] = {
            {kCmdOpenChart, "Open Chart"},       {kCmdAddPriceAlert, "Add New Price Alert"},
            {kCmdAddTimeAlert, "Add New Time Alert"}, {kCmdModifyAlert, "Modify Alert"},
            {kCmdDeleteAlert, "Delete Alert"},   {kCmdToggleAlert, "Enable/Disable Alert"}};
        QMenu menu(this);
        for (const auto& [id, enabled] : items) {
            const char* text = "";
            for (const auto& [tid, t] : kTexts)
                if (tid == id)
                    text = t;
            QAction* a = menu.addAction(QString::fromLatin1(text));
            a->setData(id);
            a->setObjectName(QString::number(id));
            a->setEnabled(enabled);
            // The default entry is the command that a double click on a row carries out.
            if (id == kCmdToggleAlert)
                menu.setDefaultAction(a);
            if (id == kCmdOpenChart || id == kCmdAddTimeAlert)
                menu.addSeparator();
        }
        QPointer<CAlertsView> self(this);
        QAction* a = menu.exec(e->globalPos());
        if (!self || !a)
            return;
        chosen = a->data().toUInt();
    }
    if (chosen)
        OnCommand(chosen);
}

// Returns all alerts of known kinds in list order, tool and indicator alerts included; picking out
// the price and time ones is left to AlertsStoreBytes.
std::vector<CBaseAlert*> CAlertsView::StoredAlerts() const
{
    std::vector<CBaseAlert*> list;
    for (const auto& row : m_model.Rows())
        if (row.alert)
            list.push_back(row.alert);
    return list;
}

void CAlertsView::FitConditionColumn()
{
    // A time alert's condition ("at 20:58:58 on 28 Aug 2028") is wider than the column's 180
    // pixels in this face: a new list's column holds the widest whole, beside its margins and the
    // grid line. A width stored with the alerts holds all the same (LoadAlerts). The sample reads
    // no settings.
    CQuietAlertServices quiet;
    CTimeAlert sample(quiet);
    sample.SetTargetTime(FileTimeFromDateTime(QDateTime(QDate(2028, 8, 28), QTime(20, 58, 58), QTimeZone::utc())));
    const QFontMetrics fm(m_list->font());
    int widest = 0;
    // Counts through the repeat values, so they must stay consecutive from kNoRepeat to
    // kEachMonth; a new one placed after kEachMonth would not be measured.
    for (uint32_t repeat = CTimeAlert::kNoRepeat; repeat <= CTimeAlert::kEachMonth; ++repeat) {
        sample.repeat = repeat;
        widest = std::max(widest, fm.horizontalAdvance(sample.GetConditionText()));
    }
    // A focus margin of 2 gives 2 * (2 + 1) + 1 = 7 pixels: both sides, then the grid line.
    const int margins = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1) + 1;
    // Only ever widens: with margins of 7, a text of 150 pixels leaves the column at 180, while
    // one of 190 makes it 197.
    m_list->setColumnWidth(2, std::max(m_list->columnWidth(2), widest + margins));
}

// Returns true only for a store read whole. A damaged one still adds the alerts that were read,
// though the result is false.
bool CAlertsView::LoadAlerts()
{
    if (m_storePath.isEmpty())
        return false;
    sAlertsStore store;
    QString error;
    // Must exist before the load: alerts report the values they had to change to this scope while
    // they are being read.
    CLoadNotesScope notes;
    const StoreLoad result = LoadAlertsStore(m_storePath, m_services, store, &error);
    // Told once, after the window is up: the box runs the event loop.
    QString text;
    if (result == StoreLoad::Damaged)
        text = QStringLiteral("The alerts store is damaged: %1").arg(error);
    if (const QString changed = notes.Message(QStringLiteral("alerts store")); !changed.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + changed;
    if (!text.isEmpty()) {
        QWidget* owner = m_services.Shell().mainWindow;
        PostMessageBox(this, owner, text, text, QStringLiteral("Alerts"), MB_OK | MB_ICONWARNING);
    }
    // Set before any return below, since it is what stops SaveAlerts and ScheduleSave from
    // replacing a damaged file left in place.
    m_storeKept = store.keepFile;
    if (result == StoreLoad::Missing)
        return false;
    for (int i = 0; i < 3; ++i)
        m_list->setColumnWidth(i, int(store.widths[size_t(i)] & 0xFFFF));
    for (auto& a : store.alerts) {
        CBaseAlert* raw = a.get();
        m_owned.push_back(std::move(a));
        AddAlert(raw);
    }
    return result == StoreLoad::Loaded;
}

bool CAlertsView::SaveAlerts()
{
    // Cleared even when called directly, so a posted save still waiting finds nothing to do and
    // the file is not written twice.
    m_saveScheduled = false;
    // A damaged store that could not be set aside holds alerts that were not read.
    if (m_storePath.isEmpty() || m_storeKept)
        return false;
    ColumnWidths widths;
    for (int i = 0; i < 3; ++i)
        widths[size_t(i)] = uint32_t(std::max(0, m_list->columnWidth(i)));
    // A file that cannot be written is told by the stores' alerts, once; what the alerts hold
    // reaches it when the disk takes it again, without waiting for another change.
    const bool saved = SaveAlertsStore(m_storePath, widths, StoredAlerts());
    // A retry already running is left alone: restarting it at each failed save would let a steady
    // stream of changes put it off without end.
    if (saved)
        m_retry->stop();
    else if (!m_retry->isActive())
        m_retry->start();
    return saved;
}

void CAlertsView::ScheduleSave()
{
    if (m_saveScheduled || m_storePath.isEmpty() || m_storeKept)
        return;
    m_saveScheduled = true;
    // Runs on the next turn of the event loop, so later changes in the same turn find the flag set
    // and share this write. The view is the timer's context, so the call is dropped if the view is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (m_saveScheduled)
            SaveAlerts();
    });
}

// A quote refreshes all rows, a trade only those of its symbol; both test every price alert.
void CAlertsView::OnSymbolQuote(CSymbol& symbol, const sQuoteRecord&, bool) { CheckPriceAlerts(symbol.GetName()); }

void CAlertsView::OnSymbolTrade(CSymbol& symbol, const sTradeRecord&, bool, bool) { CheckSymbolAlerts(symbol.GetName()); }

void CAlertsView::OnSymbolInformed(CSymbol& symbol)
{
    // Only the texts can change here, for instance through the number of decimals in a condition,
    // so no alert is tested.
    RefreshPriceAlertsOf(symbol);
}

// --- The main frame's alerts ---

CAlertsWindow::CAlertsWindow(const sAlertsShell& shell)
    : m_services(std::make_unique<CAlertServices>(shell)), m_core(shell.core)
{
    // The folder is joined as it stands and must end with its separator: "data/" gives
    // "data/KALERTS.DAT". Without a folder the path stays empty and the view neither reads nor
    // writes.
    const QString store = shell.dataFolder.isEmpty() ? QString() : shell.dataFolder + QString::fromLatin1(kStoreFile);
    m_view = new CAlertsView(*m_services, store, shell.toolWindow);
    m_view->setObjectName(QStringLiteral("AlertsView"));
    if (shell.toolWindow) {
        auto* layout = new QVBoxLayout(shell.toolWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
    }
    // Kept beside m_view because that pointer turns null when the tool window deletes the view,
    // while RemoveMarketListener still needs the same address.
    m_listener = m_view;
    if (m_core)
        m_core->AddMarketListener(m_listener);
}

CAlertsWindow::~CAlertsWindow()
{
    // Done before the view is deleted, so that no quote is sent to a destroyed listener.
    if (m_core)
        m_core->RemoveMarketListener(m_listener);
    // The view and its alerts go before the services they use (unless its window took it).
    delete m_view.data();
}

void CAlertsWindow::AddAlert(kh::CBaseAlert* alert, bool ask)
{
    // Declining the dialog leaves the alert unlisted, and it still belongs to the caller. A null
    // alert skips the dialog and is ignored by the view.
    if (ask && alert && !alert->EditSettings())
        return;
    if (m_view)
        m_view->AddAlert(alert);
}

void CAlertsWindow::ForgetAlert(kh::CBaseAlert* alert)
{
    if (m_view)
        m_view->RemoveAlert(alert);
}

// The caller owns the result, which is not in the list until it is passed to AddAlert.
std::unique_ptr<kh::CBaseAlert> CAlertsWindow::CreateObjectAlert(CChartObject* owner)
{
    return MakeObjectAlert(owner, *m_services);
}

void CAlertsWindow::NewPriceAlert(const QString& symbol)
{
    if (m_view)
        m_view->NewPriceAlert(symbol);
}

void CAlertsWindow::UpdateAlertRow(kh::CBaseAlert* alert)
{
    if (m_view)
        m_view->RefreshAlertRow(alert);
}

void CAlertsWindow::RedrawAlertsWindow()
{
    if (m_view)
        m_view->Redraw();
}

void CAlertsWindow::PlaySound(const QString& file)
{
    // Goes to the services rather than the view, so it works even after the tool window has
    // deleted the view.
    m_services->PlaySound(file, false, 0);
}

void CAlertsWindow::Save()
{
    // Writes at once instead of scheduling, so the alerts are stored without the event loop having
    // to run again.
    if (m_view)
        m_view->SaveAlerts();
}

namespace {
// Callers get the window through its interface and own it.
std::unique_ptr<IAlertsWindow> MakeAlertsWindow(const sAlertsShell& shell)
{
    return std::make_unique<CAlertsWindow>(shell);
}
} // namespace

} // namespace kh::alerts

KH_ALERTS_WINDOW(kh::alerts::MakeAlertsWindow);

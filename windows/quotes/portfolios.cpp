/*
 * Shows portfolios of positions as a list with a tab bar below it. Only an index of headers is
 * read at the start; a portfolio's positions are loaded when its tab is shown and released when
 * another takes over, unless a save of them failed. Row i of the list, positions[i] and
 * attached[i] describe the same position, and one totals row follows them, so the three must
 * change together. Quotes, trades and symbol information revalue the matching records in memory
 * and redraw their rows. Edits are saved at once, and a refused save is tried again by a timer and
 * in the destructor.
 */
#include "windows/quotes/portfolios.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTimeZone>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/app/appcore.h"
#include "core/kit/helpers.h"
#include "core/symbols/symbol.h"
#include "platform/msgbox.h"
#include "resources/commands.h"
#include "resources/quotewindows.h"
#include "resources/resource.h"
#include "resources/resources.h"
#include "ui/numberfield.h"
#include "windows/kit/pagewindows.h"
#include "windows/quotes/quotekit.h"
#include "windows/windowkinds.h"

namespace kh {

namespace {

// Logical columns, in the order of the widths and headings set up in the constructor. The user may
// drag columns about, but that changes only their visual order, so these numbers keep holding.
constexpr int kTicker = 0, kVolume = 1, kAction = 2, kEntryPrice = 3, kLastPrice = 4, kEntryTime = 5, kEquity = 6,
              kPl = 7, kPlPercent = 8, kYield = 9;
// A list's info tip holds this many characters with its terminator.
constexpr int kInfoTipChars = 1024;

// Money and percent cells: two decimals; a sum beyond a float's range is still written out.
QString Money(double v)
{
    // The limit of 1e30 lies below the largest float, about 3.4e38, so the narrowing cannot
    // overflow. A NaN fails the comparison and takes the second form too.
    return std::abs(v) < 1e30 ? FormatNumber(float(v), 2) : QString::number(v, 'f', 2);
}

QString Label(uint32_t dialog, uint32_t label)
{
    return res::String(res::DialogText(dialog, res::IDC_LABEL + label));
}

QString ActionText(uint32_t action)
{
    // An action outside these three gives an empty cell.
    switch (action) {
    case kActionBuy: return Label(res::IDR_PORTFOLIOS, res::kPfBuy);
    case kActionSell: return Label(res::IDR_PORTFOLIOS, res::kPfSellShort);
    case kActionSellShort: return Label(res::IDR_PORTFOLIOS, res::kPfSellShortOnly);
    default: return {};
    }
}

QDateTime LocalDateTime(FILETIME local)
{
    // The digits of the local wall clock are labelled as UTC on purpose: Qt then applies no time
    // zone or daylight saving rule of its own to a time the caller has already converted.
    const SYSTEMTIME t = FileTimeToSystemTime(local);
    return QDateTime(QDate(t.wYear, t.wMonth, t.wDay), QTime(t.wHour, t.wMinute, t.wSecond, t.wMilliseconds),
                     Qt::UTC);
}

} // namespace

// ---------------------------------------------------------------- the position dialog

CAddPositionDlg::CAddPositionDlg(CPortfolioRecord& record, int decimals, const LocalTimeZone& zone,
                                 std::function<bool(QString&, QWidget*)> selectSymbol, QWidget* parent)
    : QDialog(parent), m_record(record), m_zone(zone)
{
    // Each control's object name is its resource number as text, so it can be found by that
    // number.
    setObjectName(QString::number(res::IDD_POSITION));
    setWindowTitle(res::String(res::DialogText(res::IDD_POSITION, 0)));
    auto* form = new QFormLayout(this);
    auto named = [](QWidget* w, int id) {
        w->setObjectName(QString::number(id));
        return w;
    };
    m_symbol = new QLineEdit(record.Symbol(), this);
    named(m_symbol, 1022);
    auto* select = new QPushButton(res::String(res::DialogText(res::IDD_POSITION, 1023)), this);
    named(select, 1023);
    auto* symbolRow = new QHBoxLayout;
    symbolRow->addWidget(m_symbol);
    symbolRow->addWidget(select);
    form->addRow(Label(res::IDD_POSITION, 0), symbolRow);
    // The text goes in as the present choice and comes back as the new one. A cancelled choice, or
    // no chooser at all, leaves the field as it was.
    connect(select, &QPushButton::clicked, this, [this, selectSymbol] {
        QString s = m_symbol->text();
        if (selectSymbol && selectSymbol(s, this))
            m_symbol->setText(s);
    });
    // The stored time is UTC and is shown in the given zone. The editor gets the same UTC label as
    // LocalDateTime() uses, so it shows those digits unshifted.
    m_time = new QDateTimeEdit(LocalDateTime(m_zone.UtcToLocal(record.entryTime)), this);
    m_time->setTimeSpec(Qt::UTC);
    m_time->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    form->addRow(Label(res::IDD_POSITION, 1), named(m_time, 1421));
    m_action = new QComboBox(this);
    m_action->addItems({Label(res::IDD_POSITION, 6), Label(res::IDD_POSITION, 7)});
    // Actions 1 and 2 are entries 0 and 1 of the box. With any other action nothing is selected
    // (-1); accept() adds the 1 back, so no selection is stored as 0.
    m_action->setCurrentIndex(record.action >= 1 && record.action <= 2 ? int(record.action) - 1 : -1);
    form->addRow(Label(res::IDD_POSITION, 2), named(m_action, 1422));
    m_price = new QLineEdit(FormatNumber(record.entryPrice, decimals), this);
    form->addRow(Label(res::IDD_POSITION, 3), named(m_price, 1273));
    m_volume = new QLineEdit(QString::number(uint32_t(std::max(0.0f, std::min(record.volume, 4294967295.0f)))), this);
    form->addRow(Label(res::IDD_POSITION, 4), named(m_volume, 1276));
    m_commission = new QLineEdit(FormatNumber(record.commission, 2), this);
    form->addRow(Label(res::IDD_POSITION, 5), named(m_commission, 1279));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    named(buttons->button(QDialogButtonBox::Ok), 1);
    named(buttons->button(QDialogButtonBox::Cancel), 2);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CAddPositionDlg::accept()
{
    // All three numbers are checked before the record is touched. A refused field returns without
    // calling QDialog::accept(), so the dialog stays open and the caller's record is unchanged.
    const std::optional<float> price = ReadFloat(m_price);
    if (!price) {
        RefuseField(this, m_price, NumberMessage(Label(res::IDD_POSITION, 3)));
        return;
    }
    // Parsed as 64 bits so that a negative number or one above UINT32_MAX can be seen and refused
    // rather than wrapped. Both ends, 0 and 4294967295, are accepted.
    const std::optional<int64_t> volume = ParseWholeNumber(m_volume->text());
    if (!volume || *volume < 0 || *volume > UINT32_MAX) {
        RefuseField(this, m_volume, WholeNumberMessage(Label(res::IDD_POSITION, 4), 0, UINT32_MAX));
        return;
    }
    const std::optional<float> commission = ReadFloat(m_commission);
    if (!commission) {
        RefuseField(this, m_commission, NumberMessage(Label(res::IDD_POSITION, 5)));
        return;
    }
    CPortfolioRecord& r = m_record;
    r.SetSymbol(m_symbol->text().left(31));
    std::fill(std::begin(r.notes), std::end(r.notes), u'\0');
    r.entryPrice = *price;
    r.commission = *commission;
    r.volume = float(*volume);
    r.action = uint32_t(m_action->currentIndex() + 1);
    r.multiplier = 1.0f;
    // The last price starts again from the entry price; the view values the position from live
    // prices later.
    r.lastPrice = r.entryPrice;
    // Only a time the user changed is converted back: a confirmed time keeps its stored value.
    const QDateTime shown = LocalDateTime(m_zone.UtcToLocal(r.entryTime));
    const QDateTime chosen = m_time->dateTime();
    // Compared to the minute, which is all the editor displays. A stored 10:15:42 shows as 10:15;
    // if the user leaves it, the texts are equal and the stored time keeps its 42 seconds.
    if (chosen.toString(QStringLiteral("yyyyMMddHHmm")) != shown.toString(QStringLiteral("yyyyMMddHHmm"))) {
        const QDate d = chosen.date();
        const QTime t = chosen.time();
        SYSTEMTIME st;
        st.wYear = uint16_t(d.year());
        st.wMonth = uint16_t(d.month());
        st.wDay = uint16_t(d.day());
        st.wHour = uint16_t(t.hour());
        st.wMinute = uint16_t(t.minute());
        // A time that has no file time leaves the stored entry time in place.
        if (const auto local = SystemTimeToFileTime(st))
            r.entryTime = m_zone.LocalToUtc(*local);
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- the view

CPortfoliosView::CPortfoliosView(IWindowHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    // The order matters here: the list and the tab bar must exist before Show() or AddPortfolio()
    // fills them, and the view registers for market events last, when there is a shown portfolio
    // for them to act on.
    setObjectName(QStringLiteral("PortfoliosView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("1419"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setAlternatingRowColors(false);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(13);
    m_list->setFont(font);
    // "Ticker", "Volume", "Action", "Entry Price", "Last Price", "Entry Time", "Equity", "P/L", "P/L %",
    // "Yield (% years)", "Notes".
    const int widths[] = {80, 60, 60, 70, 70, 120, 80, 80, 80, 80, 100};
    QStringList labels;
    for (uint32_t i = 0; i < std::size(widths); ++i)
        labels << Label(res::IDR_PORTFOLIOS, res::kPfColumns + i);
    m_list->setHeaderLabels(labels);
    m_list->header()->setSectionsMovable(true);
    // A heading wider than its column in this face ("Entry Price", "Yield (% years)") widens it,
    // so none is cut.
    for (int i = 0; i < int(std::size(widths)); ++i)
        m_list->setColumnWidth(i, std::max(widths[i], m_list->header()->sectionSizeHint(i)));
    // Cells whose texts these widths cut in this face: the actions ("Sell/S...") and a date and
    // time ("18/12/2026 11:..."; digits are of one width).
    const int textMargins = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1);
    const QFontMetricsF metrics(font);
    // Only ever widens a column. With a focus margin of 2 the text margins are 2 * (2 + 1) = 6, so
    // a text 71.2 pixels wide needs 72 + 6 = 78 and a column of 60 grows to 78.
    auto fit = [&](int column, const QStringList& texts) {
        qreal widest = 0;
        for (const QString& t : texts)
            widest = std::max(widest, metrics.horizontalAdvance(t));
        m_list->setColumnWidth(column, std::max(m_list->columnWidth(column), int(std::ceil(widest)) + textMargins));
    };
    fit(kAction, {ActionText(kActionBuy), ActionText(kActionSell), ActionText(kActionSellShort)});
    fit(kEntryTime, {QStringLiteral("00/00/0000 00:00")});
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_list, 1);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("1420"));
    m_tabs->setFixedHeight(20);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    layout->addWidget(m_tabs);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CPortfoliosView::ContextMenu);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnCommand(kOpenChart); });

    // Only the interval is set here; RetryWhileUnsaved() starts and stops the timer.
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &CPortfoliosView::WriteUnsaved);
    QDir().mkpath(QDir(m_host.DataFolder()).filePath(QStringLiteral("Reports")));
    std::vector<sPortfolioEntry> entries;
    QString error;
    if (LoadPortfolioIndex(m_host.DataFolder(), entries, &error) == PortfolioLoad::Damaged)
        Report(QStringLiteral("The portfolios' index is damaged: %1. The %2 portfolios read before the damage are kept.")
                   .arg(error)
                   .arg(entries.size()));
    // Tabs are added in the order of the index, so a tab's number is also its portfolio's place in
    // m_portfolios. Only the header and file name are taken over; Show() loads the positions.
    for (sPortfolioEntry& e : entries) {
        auto p = std::make_unique<CPortfolio>();
        p->header = e.header;
        p->fileName = e.fileName;
        m_tabs->addTab(FixedText(p->header.name, 256));
        m_tabs->setTabToolTip(m_tabs->count() - 1, FixedText(p->header.description, 256));
        m_portfolios.push_back(std::move(p));
    }
    // The "+" tab stays last, so its number equals m_portfolios.size(). With three portfolios they
    // are tabs 0 to 2 and "+" is tab 3. AddPortfolio() inserts at that number, which pushes "+"
    // one to the right.
    m_tabs->addTab(QStringLiteral("+"));
    m_tabs->setTabToolTip(m_tabs->count() - 1, res::String(res::MenuText(res::IDR_PORTFOLIOS, 8)));
    // With no portfolio in the index one is made, so the view has at least one; DeletePortfolio()
    // keeps this by refusing to delete the last.
    if (m_portfolios.empty())
        AddPortfolio();
    else
        Show(0);
    // A click beside the tabs arrives as -1 and is ignored. A click on the tab already shown is
    // ignored too, so its positions are not read again.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int tab) {
        if (m_switching || tab < 0)
            return;
        if (tab == int(m_portfolios.size()))
            AddPortfolio();
        else if (tab != m_shown)
            Show(tab);
    });
    // Without a core the view still works on its files, but no live prices reach it.
    if (CAppCore* core = m_host.Core())
        core->AddMarketListener(this);
}

CPortfoliosView::~CPortfoliosView()
{
    // Leaves the core first, so no market event reaches a view being destroyed. Then comes the
    // last attempt at what the disk refused, since those changes exist only in memory.
    if (CAppCore* core = m_host.Core())
        core->RemoveMarketListener(this);
    WriteUnsaved();
}

void CPortfoliosView::WriteUnsaved()
{
    // Runs on the retry timer and from the destructor. Each save sets its own flag again and calls
    // RetryWhileUnsaved(), so the timer stops by itself once the last one succeeds.
    for (const auto& p : m_portfolios)
        if (p->unsaved)
            SavePortfolio(*p);
    if (m_indexUnsaved)
        SaveIndex();
}

void CPortfoliosView::Report(const QString& text)
{
    m_reports << text;
    // Told after the window is up: the box runs the event loop.
    QWidget* owner = window();
    PostMessageBox(this, owner, text, text, QStringLiteral("Portfolios"), MB_OK | MB_ICONWARNING);
}

CPortfolio* CPortfoliosView::ShownPortfolio() const
{
    // Null while m_shown is -1, as in the middle of DeletePortfolio(). The portfolios are held by
    // unique_ptr, so the pointer survives growth of the vector but not the portfolio's deletion.
    return m_shown >= 0 && m_shown < int(m_portfolios.size()) ? m_portfolios[size_t(m_shown)].get() : nullptr;
}

std::vector<CSymbol*> CPortfoliosView::LoadPositions(CPortfolio& p)
{
    // Fills the positions and returns the symbols whose information is already in. They are
    // returned, not valued here, because the list has no rows for these positions until FillList()
    // has run. A symbol held by two positions is returned twice, which only repeats the same
    // update.
    QString error;
    const QString path = PortfoliosFolder(m_host.DataFolder()) + p.fileName;
    // Newer than the file: what the disk refused.
    const PortfolioLoad load =
        p.unsaved ? PortfolioLoad::Loaded : LoadPortfolioFile(path, p.header.positions, p.positions, p.cash, &error);
    if (load == PortfolioLoad::Damaged) {
        Report(QStringLiteral("The portfolio \"%1\" could not be read whole: %2.\nIts whole positions are shown.")
                   .arg(FixedText(p.header.name, 256), error));
        p.header.positions = uint32_t(p.positions.size());
        // What is left is written back whole, so the next start finds a good file.
        SavePortfolio(p);
        SaveIndex();
    } else if (load == PortfolioLoad::Loaded && p.header.positions != p.positions.size()) {
        // The file was replaced and the index not (a kill between the two): the file holds.
        p.header.positions = uint32_t(p.positions.size());
        SaveIndex();
    }
    // One empty slot for each position, whatever the load gave. UpdateSymbol() fills a slot when
    // its symbol's information is known.
    p.attached.assign(p.positions.size(), nullptr);
    std::vector<CSymbol*> informed;
    if (CAppCore* core = m_host.Core())
        for (const CPortfolioRecord& r : p.positions)
            if (CSymbol* s = core->FindOrCreateSymbol(r.Symbol()); s && s->IsInfoReceived())
                informed.push_back(s);
    return informed;
}

void CPortfoliosView::ReleasePositions(CPortfolio& p)
{
    // After a failed save the memory holds the only copy of the newest positions, so they stay.
    // LoadPositions() relies on this: it skips the file while the flag is set.
    if (p.unsaved)
        return;
    p.positions.clear();
    p.attached.clear();
}

// A file that cannot be written is told by the stores' alerts, once until a save works again.
void CPortfoliosView::SavePortfolio(CPortfolio& p)
{
    // The flag is set again from each attempt, so one good save clears it.
    p.unsaved =
        !SavePortfolioFile(PortfoliosFolder(m_host.DataFolder()) + p.fileName, p.header, p.positions, p.cash, nullptr);
    RetryWhileUnsaved();
}

void CPortfoliosView::SaveIndex()
{
    // The index is written whole, in tab order, with each portfolio's position count in its
    // header. It must therefore follow every change of a count, not only added or deleted
    // portfolios.
    std::vector<sPortfolioEntry> entries;
    for (const auto& p : m_portfolios)
        entries.push_back({p->fileName, p->header});
    m_indexUnsaved = !SavePortfolioIndex(m_host.DataFolder(), entries, nullptr);
    RetryWhileUnsaved();
}

void CPortfoliosView::RetryWhileUnsaved()
{
    // The timer runs exactly while something is unsaved. A running timer is not started again, as
    // that would restart its interval and further failing saves could put the retry off.
    const bool waiting =
        m_indexUnsaved || std::any_of(m_portfolios.begin(), m_portfolios.end(), [](const auto& p) { return p->unsaved; });
    if (!waiting)
        m_retry.stop();
    else if (!m_retry.isActive())
        m_retry.start();
}

void CPortfoliosView::Show(int index)
{
    if (index < 0 || index >= int(m_portfolios.size()))
        return;
    // Showing the same index again releases nothing. The old portfolio must be found before
    // m_shown changes, since ShownPortfolio() goes by m_shown.
    if (CPortfolio* shown = ShownPortfolio(); shown && index != m_shown)
        ReleasePositions(*shown);
    m_shown = index;
    const std::vector<CSymbol*> informed = LoadPositions(*m_portfolios[size_t(index)]);
    // The click handler ignores the tab bar while this is set, so a change made by the code is not
    // taken for the user's.
    m_switching = true;
    m_tabs->setCurrentIndex(index);
    m_switching = false;
    FillList();
    // Symbols informed before the portfolio showed (a chart's, or one of a portfolio opened
    // later) value their positions at once, as their information would.
    for (CSymbol* s : informed)
        UpdateSymbol(s);
}

void CPortfoliosView::AddPortfolio()
{
    // The new portfolio becomes the shown one without a load: its positions and their attached
    // symbols are both empty, which already matches.
    auto p = std::make_unique<CPortfolio>();
    const FILETIME now = FileTimeNow();
    p->header.created = now;
    SetFixedText(p->header.name, 256, Label(res::IDR_PORTFOLIOS, res::kPfEmpty));
    // The file is named by the creation time. When the name is taken, the loop below moves the
    // time on by 10000 units of 100 ns, one millisecond, until it is free; the header keeps the
    // true creation time.
    p->fileName = PortfolioFileName(now);
    // Two portfolios made in one millisecond would share a file.
    for (FILETIME t = now; std::any_of(m_portfolios.begin(), m_portfolios.end(),
                                       [&](const auto& q) { return q->fileName == p->fileName; });)
        p->fileName = PortfolioFileName(t += 10000);
    // Done before m_shown moves to the new portfolio, while the old one can still be found.
    if (CPortfolio* shown = ShownPortfolio())
        ReleasePositions(*shown);
    // The number of portfolios so far is the place of the "+" tab, so the new tab goes in just
    // before it.
    const int index = int(m_portfolios.size());
    m_switching = true;
    m_tabs->insertTab(index, Label(res::IDR_PORTFOLIOS, res::kPfEmpty));
    m_tabs->setTabToolTip(index, QString());
    m_portfolios.push_back(std::move(p));
    m_shown = index;
    m_tabs->setCurrentIndex(index);
    m_switching = false;
    // The index first: a kill before the file is written leaves a portfolio without a file,
    // which reads as the new empty one, not a file no index names.
    SaveIndex();
    SavePortfolio(*m_portfolios.back());
    FillList();
}

void CPortfoliosView::DeletePortfolio()
{
    if (m_portfolios.size() <= 1) {
        MessageBox(window(), Label(res::IDR_PORTFOLIOS, res::kPfCannotDelete),
                   Label(res::IDR_PORTFOLIOS, res::kPfDeletingCaption),
                   MB_OK | MB_ICONERROR);
        return;
    }
    // The "+" tab has no portfolio behind it: were it the current one, its number would fail the
    // range check.
    const int index = m_tabs->currentIndex();
    if (index < 0 || index >= int(m_portfolios.size()))
        return;
    m_switching = true;
    m_tabs->removeTab(index);
    m_switching = false;
    // Taken before the erase, which destroys the portfolio and its file name.
    const QString file = PortfoliosFolder(m_host.DataFolder()) + m_portfolios[size_t(index)]->fileName;
    m_portfolios.erase(m_portfolios.begin() + index);
    // After the erase the old number may name a neighbour. With -1, Show() finds no shown
    // portfolio and releases nothing.
    m_shown = -1;
    SaveIndex();
    // The index no longer names it: its file goes too.
    QFile::remove(file);
    // The next portfolio has moved into the deleted one's place and is shown; after the last one,
    // the one before it is. Deleting 2 of 0 to 2 shows 1, deleting 0 shows the new 0.
    Show(std::min(index, int(m_portfolios.size()) - 1));
}

int CPortfoliosView::SelectedPosition() const
{
    // Gives the selected row as an index into the positions, or -1 when nothing is selected. The
    // totals row also gives -1: with three positions it is row 3, which is not below 3.
    const CPortfolio* p = ShownPortfolio();
    const QTreeWidgetItem* item = m_list->currentItem();
    if (!p || !item || !item->isSelected())
        return -1;
    const int row = m_list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    return row >= 0 && row < int(p->positions.size()) ? row : -1;
}

void CPortfoliosView::EditPosition(int index)
{
    // A negative index adds a position; any other must be a valid one, as SelectedPosition()
    // gives. The dialog works on a copy, so a cancel changes nothing.
    CPortfolio* p = ShownPortfolio();
    if (!p)
        return;
    const bool adding = index < 0;
    CPortfolioRecord copy;
    if (adding)
        copy.entryTime = FileTimeNow();
    else
        copy = p->positions[size_t(index)];
    // A new position has no symbol yet, so its price is shown with 4 decimals.
    const int decimals = adding ? 4 : PriceDecimals(index);
    // m_dialog, when set, takes the place of the real dialog and must likewise return true only
    // for an accepted record.
    const bool ok = m_dialog ? m_dialog(copy, decimals, this)
                             : CAddPositionDlg(copy, decimals, m_host.TimeZone(),
                                               [this](QString& s, QWidget* w) { return m_host.SelectSymbol(s, w); },
                                               this)
                                       .exec() == QDialog::Accepted;
    // The dialog runs an event loop, in which the shown portfolio may change. The answer is then
    // dropped; the index is checked again below for the same reason.
    if (!ok || p != ShownPortfolio())
        return;
    if (adding) {
        // The initial price and time are set once, when the position is added. Later edits copy
        // them from the stored record, so they survive any change of the entry price or time.
        copy.initialEntryPrice = copy.entryPrice;
        copy.initialEntryTime = copy.entryTime;
        p->positions.push_back(copy);
        p->attached.push_back(nullptr);
        p->header.positions = uint32_t(p->positions.size());
    } else {
        if (index >= int(p->positions.size()))
            return;
        copy.initialEntryPrice = p->positions[size_t(index)].initialEntryPrice;
        copy.initialEntryTime = p->positions[size_t(index)].initialEntryTime;
        // Another symbol: the one attached before is not this position's.
        if (copy.Symbol() != p->positions[size_t(index)].Symbol())
            p->attached[size_t(index)] = nullptr;
        p->positions[size_t(index)] = copy;
    }
    // Both branches have changed the positions. The index holds only their count, so it is written
    // only after an addition.
    SavePortfolio(*p);
    if (adding)
        SaveIndex();
    CSymbol* symbol = m_host.Core() ? m_host.Core()->FindOrCreateSymbol(copy.Symbol()) : nullptr;
    FillList();
    // A symbol described already sends no information again: the position takes it now, as
    // the positions of a portfolio shown do.
    if (symbol && symbol->IsInfoReceived())
        UpdateSymbol(symbol);
}

void CPortfoliosView::DeletePosition(int index)
{
    // An index of -1 does nothing, so OnCommand() may pass the selection on unchecked.
    CPortfolio* p = ShownPortfolio();
    if (!p || index < 0 || index >= int(p->positions.size()))
        return;
    p->positions.erase(p->positions.begin() + index);
    // Erased at the same index; otherwise every later position would show its neighbour's symbol.
    p->attached.erase(p->attached.begin() + index);
    p->header.positions = uint32_t(p->positions.size());
    SavePortfolio(*p);
    SaveIndex();
    FillList();
}

void CPortfoliosView::OnCommand(uint32_t command)
{
    // Read once for all commands. It is -1 on the totals row, so a double click there opens no
    // chart.
    const int selected = SelectedPosition();
    switch (command) {
    case kOpenChart:
        if (selected >= 0)
            m_host.OpenChartDialog(ShownPortfolio()->positions[size_t(selected)].Symbol());
        break;
    case kAddPosition: EditPosition(-1); break;
    case kModifyPosition:
        if (selected >= 0)
            EditPosition(selected);
        break;
    case kDeletePosition: DeletePosition(selected); break;
    case kAddPortfolio: AddPortfolio(); break;
    case kDeletePortfolio: DeletePortfolio(); break;
    default: break;
    }
}

void CPortfoliosView::ContextMenu(const QPoint& at)
{
    // Taken before the menu opens and handed to the entries that act on a position.
    const bool selected = SelectedPosition() >= 0;
    QMenu menu(this);
    FillContextMenu(menu, res::IDR_PORTFOLIOS,
                    {{kOpenChart, selected}, {32900}, {32901}, {}, {kAddPosition}, {kModifyPosition, selected},
                     {kDeletePosition, selected}, {}, {kAddPortfolio}, {32906}, {kDeletePortfolio}},
                    [this](uint32_t id) { OnCommand(id); });
    // A scroll area reports the click in its viewport's coordinates, which start below the header,
    // so the viewport does the mapping and not the list.
    menu.exec(m_list->viewport()->mapToGlobal(at));
}

// ---------------------------------------------------------------- cells

void CPortfoliosView::SetPositionCells(QTreeWidgetItem* item, int index, bool entryPrice)
{
    // Needs a shown portfolio and a valid index; neither is checked here. Live prices pass
    // entryPrice as false, because the entry price and the tip change only with the record or the
    // attached symbol.
    const CPortfolio* p = ShownPortfolio();
    const CPortfolioRecord& r = p->positions[size_t(index)];
    const CSymbol* s = p->attached[size_t(index)];
    if (entryPrice) {
        item->setText(kEntryPrice, FormatNumber(r.entryPrice, PriceDecimals(index)));
        // The info tip: the attached symbol's description, cut as a list tip is.
        const QString tip = s ? s->GetDescription().left(kInfoTipChars - 1) : QString();
        for (int c = 0; c < m_list->columnCount(); ++c)
            item->setToolTip(c, tip);
    }
    // Blank until a symbol is attached, since the symbol gives the decimals.
    item->setText(kLastPrice, s ? FormatNumber(r.lastPrice, int(s->GetDecimals())) : QString());
    item->setText(kEquity, Money(r.equity));
    item->setText(kPl, Money(r.pl));
    item->setText(kPlPercent, Money(r.plPercent));
    const FILETIME now = FileTimeNow();
    // File times count units of 100 ns, so dividing by 10000000 gives seconds and by 86400 whole
    // days: 36 hours count as 1. An entry time in the future counts as 0 days instead of giving a
    // false difference.
    const int64_t days = now > r.entryTime ? int64_t((now - r.entryTime) / 10000000 / 86400) : 0;
    // The result so far scaled to a year, without compounding: 5 % in 73 days gives 5 / 73 * 365 =
    // 25. It stays blank during the first day, which also avoids dividing by zero.
    item->setText(kYield, days == 0 ? QString() : Money(r.plPercent / double(days) * 365));
    const QColor odd = (index % 2) ? Qt::white : QColor(220, 220, 220);
    // A result of exactly zero takes the green.
    const QColor plColour = r.pl < 0 ? QColor(254, 226, 232) : QColor(223, 255, 223);
    for (int c = 0; c < m_list->columnCount(); ++c)
        item->setBackground(c, (c == kPl || c == kPlPercent) ? plColour : odd);
}

int CPortfoliosView::PriceDecimals(int index) const
{
    // Asks the attached symbol first, then a symbol of that name the core already holds with known
    // decimals, and falls back to 4.
    const CPortfolio* p = ShownPortfolio();
    if (!p || index < 0 || index >= int(p->positions.size()))
        return 4;
    if (const CSymbol* s = p->attached[size_t(index)])
        return int(s->GetDecimals());
    CAppCore* core = m_host.Core();
    const CSymbol* live = core ? core->Symbols().FindByName(p->positions[size_t(index)].Symbol()) : nullptr;
    return live && live->HasDecimals() ? int(live->GetDecimals()) : 4;
}

void CPortfoliosView::SetTotalsCells()
{
    const CPortfolio* p = ShownPortfolio();
    if (!p || m_list->topLevelItemCount() == 0)
        return;
    // The totals are the last row, as FillList() adds them after the positions.
    QTreeWidgetItem* totals = m_list->topLevelItem(m_list->topLevelItemCount() - 1);
    const sPortfolioTotals t = PortfolioTotals(p->positions, p->cash);
    // Equity includes the cash: 1000 in cash and positions worth 250 show 1250.00.
    totals->setText(6, Money(double(p->cash) + t.equity));
    totals->setText(7, Money(t.pl));
    totals->setText(8, Money(t.plPercent));
}

void CPortfoliosView::FillList()
{
    // Rebuilds every row, which also drops the selection. Rows are made in the order of the
    // positions and must stay so: the selection and the live prices find a position by its row
    // number, so the list must not be sorted.
    m_list->clear();
    const CPortfolio* p = ShownPortfolio();
    if (!p)
        return;
    const LocalTimeZone zone = m_host.TimeZone();
    for (int i = 0; i < int(p->positions.size()); ++i) {
        const CPortfolioRecord& r = p->positions[size_t(i)];
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(kTicker, r.Symbol());
        // A fraction of the volume is cut off, not rounded: 2.7 shows as 2.
        item->setText(kVolume, QString::number(int64_t(r.volume)));
        item->setText(kAction, ActionText(r.action));
        const SYSTEMTIME t = FileTimeToSystemTime(zone.UtcToLocal(r.entryTime));
        item->setText(kEntryTime,
                      QString::asprintf("%02d/%02d/%04d %02d:%02d", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute));
        SetPositionCells(item, i, true);
    }
    auto* totals = new QTreeWidgetItem(m_list);
    totals->setText(0, QStringLiteral(" "));
    totals->setText(3, Label(res::IDR_PORTFOLIOS, res::kPfCash));
    totals->setText(4, Money(p->cash));
    totals->setText(5, Label(res::IDR_PORTFOLIOS, res::kPfTotal));
    // Continues the striping: after three positions the totals are row 3 and white, below the grey
    // row 2.
    const QColor row = (int(p->positions.size()) % 2) ? Qt::white : QColor(220, 220, 220);
    for (int c = 0; c < m_list->columnCount(); ++c)
        totals->setBackground(c, row);
    SetTotalsCells();
}

// ---------------------------------------------------------------- live prices

int CPortfoliosView::Valued(const QString& name, const std::function<void(CPortfolioRecord&)>& value)
{
    // Values every position with this name and redraws its row. Returns 1 when there was one and 0
    // otherwise, not the number of matches. The records change in memory only; nothing is saved
    // here.
    CPortfolio* p = ShownPortfolio();
    if (!p)
        return 0;
    int matched = 0;
    for (int i = 0; i < int(p->positions.size()); ++i) {
        CPortfolioRecord& r = p->positions[size_t(i)];
        if (r.Symbol() != name)
            continue;
        value(r);
        if (QTreeWidgetItem* item = m_list->topLevelItem(i))
            SetPositionCells(item, i, false);
        matched = 1;
    }
    // Prices of symbols not held here leave the totals alone.
    if (matched)
        SetTotalsCells();
    return matched;
}

int CPortfoliosView::OnQuote(const QString& name, float first, float second)
{
    // OnSymbolQuote() passes the bid first and the ask second, so a position is valued at the
    // price that would close it: at 1.1000 / 1.1002 a buy takes 1.1000 and a sell 1.1002. Other
    // actions keep their value but still count as matched.
    return Valued(name, [first, second](CPortfolioRecord& r) {
        if (r.action == kActionBuy)
            r.Value(first);
        else if (r.action == kActionSell)
            r.Value(second);
    });
}

int CPortfoliosView::OnTrade(const QString& name, float price)
{
    // Unlike a quote, a trade values every matching position, whatever its action.
    return Valued(name, [price](CPortfolioRecord& r) { r.Value(price); });
}

void CPortfoliosView::UpdateSymbol(CSymbol* symbol)
{
    // Attaches the symbol to each position of its name and values them at its last price of the
    // day. The rows must exist already, so Show() and EditPosition() call this after FillList().
    CPortfolio* p = ShownPortfolio();
    if (!p || !symbol)
        return;
    const QString name = symbol->GetName();
    const float first = symbol->GetDayState().last1;
    for (int i = 0; i < int(p->positions.size()); ++i) {
        CPortfolioRecord& r = p->positions[size_t(i)];
        if (r.Symbol() != name)
            continue;
        // From here the symbol's decimals and description are known, so the row is redrawn with
        // its entry price and tip as well.
        p->attached[size_t(i)] = symbol;
        r.Value(first);
        if (QTreeWidgetItem* item = m_list->topLevelItem(i))
            SetPositionCells(item, i, true);
    }
    SetTotalsCells();
}

void CPortfoliosView::OnSymbolQuote(CSymbol& symbol, const sQuoteRecord& quote, bool)
{
    OnQuote(symbol.GetName(), quote.bid, quote.ask);
}

void CPortfoliosView::OnSymbolTrade(CSymbol& symbol, const sTradeRecord& trade, bool, bool)
{
    OnTrade(symbol.GetName(), trade.price);
}

// Information that comes after the portfolio was shown takes the same path as that known before.
void CPortfoliosView::OnSymbolInformed(CSymbol& symbol) { UpdateSymbol(&symbol); }


namespace {

// The "Portfolios" tool window, which the frame fills with the portfolios' view; it slides in
// from its top edge.
sWindowKind PortfoliosKind()
{
    sWindowKind k;
    k.name = QStringLiteral("portfolios");
    k.command = res::cmd::Portfolios;
    k.ui = {.menu = {res::eGroup::ViewWindows, 40}, .menuText = u"Portfolios", .toolbar = {res::eGroup::MainWindows, 50},
            .icon = "portfolio", .target = res::eTarget::Kind};
    k.placementFile = QStringLiteral("PortfoliosPlace.dat");
    k.tool.title = QStringLiteral("Portolios");
    // A position and size: 520 wide and 200 high, at (5, 510).
    k.tool.rect = QRect(5, 510, 520, 200);
    k.tool.slideIn = Qt::Vertical;
    return k;
}

} // namespace

} // namespace kh

// Stands outside the namespace, so the function is named in full; its unnamed namespace still lets
// it be reached as a member of kh within this source.
KH_WINDOW_KIND(kh::PortfoliosKind());

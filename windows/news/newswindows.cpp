/*
 * Shows the news list and single news items as MDI subwindows, and carries the list window's state
 * to and from a page stream. A headline reaches the open lists through CNewsWindows; its row keeps
 * the item's serial, by which the row finds the item again in the core. Opening a row has the core
 * write the item's page, then opens a body window that asks the core for the bytes and falls back
 * on the file. A body that arrives later redraws the windows with its id. Views report caption and
 * title changes by signal, and their frames apply them.
 */
#include "windows/news/newswindows.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIODevice>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/app/appcore.h"
#include "core/news/newspage.h"
#include "platform/storefile.h"
#include "resources/resource.h"
#include "resources/resources.h"

namespace kh {

namespace {

// The two pictures of a row: an unread item (a closed letter) and a read one (grey, open).
QIcon DrawNewsIcon(bool read)
{
    QPixmap p(20, 15);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(read ? QColor(0x80, 0x80, 0x80) : QColor(0x20, 0x40, 0x90));
    g.setBrush(read ? QColor(0xE0, 0xE0, 0xE0) : QColor(0xF0, 0xD0, 0x60));
    g.drawRect(3, 3, 13, 9);
    g.drawLine(3, 3, 9, 8);
    g.drawLine(16, 3, 10, 8);
    return QIcon(p);
}

// Drawn once: every row shares them.
const QIcon& NewsIcon(bool read)
{
    // Built on the first call and not at load time, because a QPixmap needs the application object
    // to exist.
    static const QIcon unread = DrawNewsIcon(false), opened = DrawNewsIcon(true);
    return read ? opened : unread;
}

// Column 0 holds the item's serial under this role. A row index would not do, since filtered items
// have no row and the oldest items drop out.
constexpr int kSerialRole = Qt::UserRole;

// Four raw bytes in the machine's own order; a short write or read counts as failure.
bool Put(QIODevice& f, uint32_t v) { return f.write(reinterpret_cast<const char*>(&v), 4) == 4; }
bool Get(QIODevice& f, uint32_t& v) { return f.read(reinterpret_cast<char*>(&v), 4) == 4; }

template <class T>
std::vector<T*> Frames(const QMdiArea* mdi)
{
    std::vector<T*> out;
    if (mdi)
        for (QMdiSubWindow* w : mdi->subWindowList(QMdiArea::CreationOrder))
            if (auto* f = qobject_cast<T*>(w))
                out.push_back(f);
    return out;
}

} // namespace

// ---------------------------------------------------------------- CNewsView

CNewsView::CNewsView(IWindowHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("1005"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    // Rows must stay where InsertRow puts them: AddNewsItem trims from the bottom and relies on
    // the oldest being there.
    m_list->setSortingEnabled(false);
    m_list->setIconSize(QSize(20, 15));
    m_list->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Header")});
    m_list->header()->setSectionsMovable(true);
    // A stretched last column would follow the window's width, and WriteState would then save that
    // instead of the width the user set.
    m_list->header()->setStretchLastSection(false);
    m_list->setColumnWidth(0, 80);
    m_list->setColumnWidth(1, 300);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    m_list->setFont(font);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_list);
    // A double click, or the activation key.
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { OpenSelected(); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Hide/Show Caption"), this, [this] { OnCommand(kHideCaption); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("Enable/Disable Simple filter"), this, [this] { OnCommand(kSimpleFilter); });
        // The point arrives in the viewport's coordinates, not the tree's, so the header's height
        // must not shift it.
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });
}

// Bit 0 of the filter alone decides: 1 or 3 hides "**Flash", 0 or 2 shows it.
bool CNewsView::Hidden(const QString& headline) const
{
    return (m_filter & 1) && headline.startsWith(QStringLiteral("**"));
}

// Inserts at the top, so callers must pass items from oldest to newest. A hidden item gets no row
// at all, which is why a filter change needs a refill.
void CNewsView::InsertRow(const sNewsItem& item, uint64_t serial)
{
    const QString headline = item.Headline().left(256);
    if (Hidden(headline))
        return;
    const SYSTEMTIME t = FileTimeToSystemTime(m_host.TimeZone().UtcToLocal(item.Time()));
    auto* row = new QTreeWidgetItem({QString::asprintf("%02d:%02d", t.wHour, t.wMinute), headline});
    row->setData(0, kSerialRole, qulonglong(serial));
    row->setIcon(0, NewsIcon(item.BodyLoaded()));
    m_list->insertTopLevelItem(0, row);
}

void CNewsView::FillNewsList()
{
    m_list->clear();
    CAppCore* core = m_host.Core();
    if (!core)
        return;
    const CNewsList& news = core->News();
    // Serials run on from the first kept item: with FirstSerial() at 100, the item at index 2 has
    // serial 102.
    for (size_t i = 0; i < news.Items().size(); ++i)
        InsertRow(news.Items()[i], news.FirstSerial() + i);
}

void CNewsView::AddNewsItem(const sNewsItem& item, uint64_t serial)
{
    InsertRow(item, serial);
    // The oldest rows are at the bottom: those of items no longer kept go.
    CAppCore* core = m_host.Core();
    // Without a core the limit is 0, which no serial is below, so nothing is trimmed.
    const uint64_t first = core ? core->News().FirstSerial() : 0;
    // Stops at the first row still kept. With a limit of 41 and serials 39, 40, 42 from the bottom
    // up, 39 and 40 go and 42 ends the loop. This runs even when the new item itself was filtered
    // out.
    while (m_list->topLevelItemCount() > 0) {
        const int last = m_list->topLevelItemCount() - 1;
        if (m_list->topLevelItem(last)->data(0, kSerialRole).toULongLong() >= first)
            break;
        // Taking the item out of the tree passes its ownership here, so it has to be deleted.
        delete m_list->takeTopLevelItem(last);
    }
}

void CNewsView::OpenSelected()
{
    QTreeWidgetItem* row = m_list->currentItem();
    CAppCore* core = m_host.Core();
    if (!row || !core)
        return;
    const uint64_t serial = row->data(0, kSerialRole).toULongLong();
    // The row holds no pointer to its item, so the item is looked up anew; when there is none,
    // nothing opens and the icon stays.
    const sNewsItem* item = core->News().AtSerial(serial);
    if (!item)
        return;
    OpenNewsItem(m_host, item->Id());
    core->News().MarkRead(serial);
    row->setIcon(0, NewsIcon(true));
}

void CNewsView::OnCommand(uint32_t command)
{
    if (command == kHideCaption) {
        m_captionShown = !m_captionShown;
        Q_EMIT CaptionChanged(m_captionShown);
    } else if (command == kSimpleFilter) {
        // Flips bit 0 and keeps the other bits, which WriteState saves too: 2 becomes 3, then 2
        // again.
        m_filter ^= 1;
        FillNewsList();
        Q_EMIT TitleChanged();
    }
}

// Does not refill the list: a caller that changes the filter here must call FillNewsList
// afterwards, as the page loader does.
void CNewsView::SetState(bool captionShown, uint32_t filter)
{
    m_filter = filter;
    if (captionShown != m_captionShown) {
        m_captionShown = captionShown;
        Q_EMIT CaptionChanged(m_captionShown);
    }
    Q_EMIT TitleChanged();
}

QString CNewsView::Title() const
{
    return res::String(res::IDS_NEWS) + ((m_filter & 1) ? QStringLiteral(": Filtered") : QString());
}

// ---------------------------------------------------------------- CNewsFrame

CNewsFrame::CNewsFrame(IWindowHost& host, QWidget* parent) : QMdiSubWindow(parent), m_view(new CNewsView(host, this))
{
    setObjectName(QStringLiteral("NewsFrame"));
    setWidget(m_view);
    // The view's constructor announces no title, so the first one is fetched here; later ones come
    // by signal.
    setWindowTitle(m_view->Title());
    connect(m_view, &CNewsView::TitleChanged, this, [this] { setWindowTitle(m_view->Title()); });
    connect(m_view, &CNewsView::CaptionChanged, this, [this](bool shown) { ApplyCaption(*this, shown); });
}

bool CNewsFrame::ReadState(QIODevice& file, uint32_t version)
{
    sWindowPlacement placement;
    // These defaults stand for records up to version 61, which end after the widths: caption
    // shown, filter off.
    uint32_t widths[2] = {}, caption = 1, filter = 0;
    if (!ReadPlacement(file, placement) || !Get(file, widths[0]) || !Get(file, widths[1]))
        return false;
    if (version > 61 && (!Get(file, caption) || !Get(file, filter)))
        return false;
    // Nothing is applied until the whole record has been read, so a short one leaves the window as
    // it was.
    ApplyPlacement(*this, placement);
    m_readPlacement = placement;
    // Read back from the window, since WriteState compares against the geometry it really got.
    m_appliedGeometry = geometry();
    // The low 16 bits are the width: 0x0001012C gives 0x012C, 300 pixels. This also keeps the
    // value from going negative.
    m_view->List()->setColumnWidth(0, int(widths[0] & 0xFFFF));
    m_view->List()->setColumnWidth(1, int(widths[1] & 0xFFFF));
    m_view->SetState(caption != 0, filter);
    return true;
}

bool CNewsFrame::WriteState(QIODevice& file) const
{
    // A placement read and not changed since goes back as it was read.
    const bool unchanged = m_appliedGeometry.isValid() && geometry() == m_appliedGeometry &&
                           isMaximized() == (m_readPlacement.showCmd == kShowMaximized) &&
                           isMinimized() == (m_readPlacement.showCmd == kShowMinimized);
    const sWindowPlacement p = unchanged ? m_readPlacement : PlacementOf(*this, isMaximized(), isMinimized());
    const QHeaderView* header = m_view->List()->header();
    // Same order as ReadState, with the two flags always written, so the result must be read as a
    // version above 61. Sections are counted by logical index, so columns the user has moved do
    // not swap widths.
    return WritePlacement(file, p) && Put(file, uint32_t(header->sectionSize(0))) &&
           Put(file, uint32_t(header->sectionSize(1))) && Put(file, m_view->CaptionShown() ? 1u : 0u) &&
           Put(file, m_view->Filter());
}

// ---------------------------------------------------------------- the body

CNewsBodyView::CNewsBodyView(QWidget* parent) : CInertBrowser(parent) { setObjectName(QStringLiteral("NewsBody")); }

void CNewsBodyView::Navigate(const QString& path)
{
    m_path = path;
    Refresh();
}

// The source is asked first and the file read only if it gives nothing. Without the UTF-16 mark FF
// FE at the start, the view is cleared.
void CNewsBodyView::Refresh()
{
    QByteArray bytes = m_source ? m_source() : QByteArray();
    // A news page is at most a headline block per item and a body of 16,384 characters.
    if (bytes.isEmpty() && !m_path.isEmpty())
        ReadStoreFile(m_path, 4 * 1024 * 1024, bytes);
    if (!bytes.startsWith(QByteArray("\xFF\xFE", 2))) {
        clear();
        return;
    }
    // The two mark bytes are skipped and the rest halved into characters: 10 bytes give 4, and an
    // odd last byte is dropped.
    setHtml(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2));
}

void CNewsBodyView::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu(e->pos());
    menu->addSeparator();
    menu->addAction(QStringLiteral("Hide or Show Caption"), this, [this] { Q_EMIT ToggleCaption(); });
    menu->exec(e->globalPos());
    // createStandardContextMenu leaves the menu to its caller.
    delete menu;
}

CNewsBodyFrame::CNewsBodyFrame(QWidget* parent) : QMdiSubWindow(parent), m_view(new CNewsBodyView(this))
{
    setObjectName(QStringLiteral("NewsBodyFrame"));
    setWidget(m_view);
    setWindowTitle(res::String(res::IDS_NEWS));
    connect(m_view, &CNewsBodyView::ToggleCaption, this, [this] {
        m_captionShown = !m_captionShown;
        ApplyCaption(*this, m_captionShown);
    });
}

CNewsBodyFrame* OpenNewsItem(IWindowHost& host, uint32_t id)
{
    CAppCore* core = host.Core();
    if (!core || !host.MdiClient())
        return nullptr;
    core->WriteNewsPage(id);
    auto* frame = new CNewsBodyFrame;
    // OnNewsBody casts the id the same way, so ids above 0x7FFFFFFF still match.
    frame->SetNewsId(int32_t(id));
    // Named after its headline (cut as a menu item holds it): the Window menu tells it from
    // the news list.
    if (const sNewsItem* item = core->News().Find(id)) {
        constexpr qsizetype kTitleChars = 60;
        QString headline = item->Headline().simplified();
        // A headline of 61 characters or more becomes 59 and an ellipsis, 60 in all; one of 60
        // stays whole.
        if (headline.size() > kTitleChars)
            headline = headline.left(kTitleChars - 1) + u'\u2026';
        if (!headline.isEmpty())
            frame->setWindowTitle(res::String(res::IDS_NEWS) + QStringLiteral(": ") + headline);
    }
    OpenPageWindow(host.MdiClient(), frame, QSize(560, 420));
    // Must be set before Navigate, whose refresh already uses it. The host is held by reference
    // and has to outlive the window; the core is asked for anew at each refresh and may be gone by
    // then.
    frame->View().SetPageSource([&host, id] {
        const CAppCore* c = host.Core();
        return c ? c->NewsPage(id) : QByteArray();
    });
    frame->Navigate(news::PagePath(host.DataFolder(), id));
    return frame;
}

CNewsFrame* OpenNewsList(IWindowHost& host)
{
    if (!host.MdiClient() ||
        !RoomForPageWindow(host.MdiClient(), PageWindows(host.MdiClient(), kNewsSection).size(), QStringLiteral("news")))
        return nullptr;
    auto* frame = new CNewsFrame(host);
    OpenPageWindow(host.MdiClient(), frame, QSize(420, 300));
    // The frame starts with an empty list, and only headlines that arrive later would add rows by
    // themselves.
    frame->View().FillNewsList();
    return frame;
}

void CNewsWindows::OnNewsHeadline(const sNewsItem& item, uint64_t serial)
{
    for (CNewsFrame* f : Frames<CNewsFrame>(m_host.MdiClient()))
        f->View().AddNewsItem(item, serial);
}

// Redraws windows opened before the body came in; several windows may show the same id.
void CNewsWindows::OnNewsBody(uint32_t id)
{
    for (CNewsBodyFrame* f : Frames<CNewsBodyFrame>(m_host.MdiClient()))
        if (f->NewsId() == int32_t(id))
            f->View().Refresh();
}

} // namespace kh

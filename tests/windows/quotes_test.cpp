// The market watch, time and sales and portfolios windows over live data of the local quote
// server: tiles that follow their tickers and lay themselves out on the grid, their pixels; every
// quote and trade of the followed symbol listed in order; portfolios valued from live prices and
// back after a restart; the page records of both page windows byte for byte.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <utility>

#include <QBuffer>
#include <QDir>
#include <QPaintEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QAbstractItemDelegate>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTreeView>
#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include "chart/model/gdi.h"
#include "core/app/appcore.h"
#include "core/feed/feedrecords.h"
#include "core/kit/helpers.h"
#include "core/symbols/symbol.h"
#include "platform/atomicfile.h"
#include "platform/msgbox.h"
#include "tests/core/ticker_fixtures.h"
#include "tests/support/news_session.h"
#include "tests/support/temp_env.h"
#include "tests/support/window_host.h"
#include "windows/quotes/marketwatch.h"
#include "windows/quotes/portfolios.h"
#include "windows/quotes/timesales.h"
#include "windows/windowkinds.h"

namespace kh {
namespace {

using namespace kh::test;

// The server at 20 prices a second per symbol, logged in, with a window host over the core.
class LiveQuotes : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = std::make_unique<NewsSession>(env.DataHome() + QStringLiteral("/Quotes/"));
        QString why;
        ASSERT_TRUE(session->OpenWith({QStringLiteral("--rate"), QStringLiteral("20")}, &why)) << why.toStdString();
        host = std::make_unique<TestWindowHost>(session->core.get(), session->host.DataFolder());
        session->Login();
    }
    void TearDown() override
    {
        host.reset();
        session.reset();
    }
    CAppCore& Core() { return *session->core; }

    TempEnv env;
    std::unique_ptr<NewsSession> session;
    std::unique_ptr<TestWindowHost> host;
};

QByteArray U32(uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

QByteArray Placement(QRect r)
{
    QByteArray b;
    for (uint32_t v : {44u, 0u, 1u, uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(-1)})
        b += U32(v);
    for (int v : {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()})
        b += U32(uint32_t(v));
    return b;
}

QByteArray Name(const QString& name, int units)
{
    QByteArray b(units * 2, '\0');
    std::memcpy(b.data(), name.utf16(), size_t(std::min<qsizetype>(name.size(), units - 1)) * 2);
    return b;
}

std::vector<QPoint> Positions(const CMarketWatchView& v)
{
    std::vector<QPoint> out;
    for (const CMWItemPtr& t : v.Tiles())
        out.emplace_back(t->X(), t->Y());
    return out;
}

TEST_F(LiveQuotes, MarketWatchTilesFollowQuotesAndKeepTheGrid)
{
    CMarketWatchFrame* frame = OpenMarketWatch(*host);
    ASSERT_NE(frame, nullptr);
    CMarketWatchView& view = frame->View();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Market Watch"));
    EXPECT_EQ(Positions(view), (std::vector<QPoint>{{0, 0}, {120, 0}, {0, 120}}));
    EXPECT_EQ(view.Tiles()[0]->Name(), QStringLiteral("EURUSD"));
    EXPECT_EQ(view.Tiles()[2]->Name(), QStringLiteral("LKOH"));

    // Live prices reach the tiles; each change asks the view for a repaint.
    const CMWItemPtr eur = view.Tiles()[0];
    ASSERT_TRUE(WaitFor([&] { return eur->Proxy()->GetLast() != 0 && eur->Proxy()->GetChange() != 0; }));
    const QString before = eur->Proxy()->GetLastText();
    ASSERT_TRUE(WaitFor([&] { return eur->Proxy()->GetLastText() != before; })) << "the tile's price moves";

    // Pixels of a tile whose change is not 0: body and header band in the sign's colours, the
    // range line at x + 8; the selected tile framed in RGB(0,0,150).
    view.Select(eur.get());
    QImage image(480, 240, QImage::Format_RGB32);
    PaintMarketWatch(image, view.Tiles(), view.Selected());
    const bool up = eur->Proxy()->GetChange() > 0;
    auto px = [&](int x, int y) { return ColorRefOfPixel(image.pixel(x, y)); };
    EXPECT_EQ(px(60, 110), up ? MakeColorRef(210, 230, 210) : MakeColorRef(240, 220, 220)) << "body";
    EXPECT_EQ(px(4, 10), up ? MakeColorRef(60, 120, 60) : MakeColorRef(170, 80, 80)) << "header band";
    // The open-to-last body (filled white on an up move) can cover the line anywhere above its
    // last row; the row over the tile's foot is the line's or the body's black edge whatever
    // the live prices did.
    EXPECT_EQ(px(8, 114), MakeColorRef(0, 0, 0)) << "range line";
    EXPECT_EQ(px(1, 60), MakeColorRef(0, 0, 150)) << "selection frame";
    EXPECT_EQ(px(300, 200), MakeColorRef(239, 239, 235)) << "background";
    // A tile without a change: the background, no band.
    auto flat = std::make_shared<CMWItem>(240, 0);
    flat->Bind(Core().Tickers()->SubscribeProxy(QStringLiteral("NOSUCH"), nullptr));
    PaintMarketWatch(image, {flat}, nullptr);
    EXPECT_EQ(px(250, 5), MakeColorRef(239, 239, 235));
    EXPECT_EQ(px(300, 110), MakeColorRef(239, 239, 235));

    // Placing and deleting: "Add Symbol" fills row 0 to column 3, then opens row 1.
    view.Select(nullptr);
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<QPoint> tiles;
    };
    const Step steps[] = {
        {"cleared", [&] { view.ClearTiles(); }, {}},
        {"add to an empty window", [&] { view.AddAfterLast(QStringLiteral("SBER")); }, {{120, 0}}},
        {"add twice more", [&] { view.AddAfterLast(QStringLiteral("GAZP")), view.AddAfterLast(QStringLiteral("LKOH")); },
         {{120, 0}, {240, 0}, {360, 0}}},
        {"row full: next row", [&] { view.AddAfterLast(QStringLiteral("IBM")); }, {{120, 0}, {240, 0}, {360, 0}, {0, 120}}},
        {"to this row past column 3",
         [&] {
             view.Select(view.Tiles()[0].get());
             view.AddToRow(QStringLiteral("KO"));
         },
         {{120, 0}, {240, 0}, {360, 0}, {0, 120}, {480, 0}}},
        {"delete column 2 of row 0",
         [&] {
             view.Select(view.Tiles()[1].get());
             view.DeleteSelected();
         },
         {{120, 0}, {240, 0}, {0, 120}, {360, 0}}},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(Positions(view), s.tiles) << s.what;
    }
    EXPECT_EQ(view.Selected(), nullptr);
    // Commands through the dialogs; a cancelled one changes nothing.
    view.Select(view.Tiles()[0].get());
    host->answers = {QStringLiteral("XOM")};
    view.OnCommand(CMarketWatchView::kChangeSymbol);
    EXPECT_EQ(view.Tiles()[0]->Name(), QStringLiteral("XOM"));
    EXPECT_EQ(view.Tiles()[0]->X(), 120) << "a changed tile keeps its place";
    view.OnCommand(CMarketWatchView::kAddSymbol);
    EXPECT_EQ(view.Tiles().size(), 4u);
    view.OnCommand(CMarketWatchView::kOpenChart);
    view.ReplaceSymbol(QStringLiteral("XOM"), QStringLiteral("MSFT"));
    EXPECT_EQ(view.Tiles()[0]->Name(), QStringLiteral("MSFT"));
    EXPECT_EQ(host->charts, QStringList{QStringLiteral("XOM")});
}

// Records every region the widget is asked to paint.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    QRegion painted;
};

TEST_F(LiveQuotes, AMarketWatchRepaintsOnlyTheTilesWhosePricesChanged)
{
    // Tiles of symbols the server does not serve, priced here through the core's tickers; one
    // name overflows its tile, so its neighbours share pixels with it.
    host->mdi.resize(900, 700);
    host->mdi.show();
    CMarketWatchFrame* frame = OpenMarketWatch(*host);
    ASSERT_NE(frame, nullptr);
    frame->resize(4 * kTileSize + 12, 3 * kTileSize + 32);
    CMarketWatchView& view = frame->View();
    view.ClearTiles();
    QStringList names;
    for (int i = 0; i < 16; ++i)
        names << QStringLiteral("ZZ%1").arg(i);
    names[5] = QStringLiteral("ZZ_A_NAME_WIDER_THAN_ITS_TILE");
    for (const QString& name : names)
        ASSERT_TRUE(view.AddAfterLast(name));
    CTickersPool& pool = *Core().Tickers();
    const FILETIME day = UtcTime(2024, 3, 4);
    auto price = [&](int tile, float p) {
        const std::vector<uint8_t> q = QuoteMessage(900000 + uint32_t(tile), p, p, day + FILETIME(tile) + 1);
        pool.OnNotify(nullptr, 0, ev::evFeedQuote, uintptr_t(q.data()), q.size());
    };
    for (int i = 0; i < names.size(); ++i) {
        const std::string code = names[i].toStdString();
        const std::vector<uint8_t> m = SymbolInfoMessage(SymbolDef{.id = 900000 + uint32_t(i), .code = code},
                                                         {.dayStart = day, .open1 = 1, .high1 = 1.2f, .low1 = 0.8f, .last1 = 1});
        pool.OnNotify(nullptr, 0, ev::evFeedSymbolRecord, uintptr_t(m.data()), m.size());
    }
    auto full = [&] {
        QImage image(view.ShownImage().size(), QImage::Format_RGB32);
        PaintMarketWatch(image, view.Tiles(), view.Selected());
        return image;
    };
    auto settled = [&] { return view.Listener()->PendingSenders() == 0 && !view.ShownImage().isNull() && view.ShownImage() == full(); };
    ASSERT_TRUE(WaitFor(settled)) << "every tile shown once";

    // One price at a time: the view repaints where that tile was and is, and shows what a full
    // paint would.
    PaintSpy spy(&view);
    const int cases[] = {5, 4, 6, 0, 9};
    for (int tile : cases) {
        const CMWItem& t = *view.Tiles()[size_t(tile)];
        const QRect before = t.Extent();
        spy.painted = {};
        price(tile, 1.1f + float(tile) * 0.01f);
        ASSERT_TRUE(WaitFor([&] { return !spy.painted.isEmpty() && settled(); })) << "tile " << tile;
        const QRegion allowed = QRegion(before) + t.Extent();
        EXPECT_TRUE((spy.painted - allowed).isEmpty()) << "tile " << tile << ": painted " << spy.painted.boundingRect().x() << ","
                                                       << spy.painted.boundingRect().y() << " "
                                                       << spy.painted.boundingRect().width() << "x"
                                                       << spy.painted.boundingRect().height();
        EXPECT_LT(spy.painted.boundingRect().width() * spy.painted.boundingRect().height(),
                  view.width() * view.height() / 2)
            << "tile " << tile << ": not the whole grid";
    }

    // Asked for several places at once, the view shows its picture in each and nothing around.
    const QRegion places = QRegion(0, 0, view.width(), kTileSize / 2) + QRegion(kTileSize, kTileSize, kTileSize, kTileSize) +
                           QRegion(3 * kTileSize, 2 * kTileSize, view.width() - 3 * kTileSize, kTileSize);
    QImage shown(view.size(), QImage::Format_RGB32);
    shown.fill(0x00FF00FF);
    view.render(&shown, QPoint(), places);
    const QImage picture = full();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            ASSERT_EQ(shown.pixel(x, y), places.contains(QPoint(x, y)) ? picture.pixel(x, y) : 0xFFFF00FFu) << x << "," << y;
}

TEST_F(LiveQuotes, ATileTellsItsViewOfEachPriceOnceWhateverThePriceMoves)
{
    // The view repaints a tile from its proxy's numbers, high and low among them: a price is one
    // event to it, also a price that makes a new high or low.
    CTickersPool& pool = *Core().Tickers();
    const FILETIME day = UtcTime(2024, 3, 4);
    constexpr uint32_t kId = 910000;
    auto tile = std::make_shared<CMWItem>(0, 0);
    tile->Bind(pool.SubscribeProxy(QStringLiteral("ZZTILE"), nullptr));
    struct View : CKVObject {
        std::vector<uint32_t> seen;
        void OnNotify(CKVObjectPtr, uint32_t lo, uint32_t, uintptr_t, uintptr_t) override { seen.push_back(lo); }
    };
    const auto view = std::make_shared<View>();
    tile->Subscribe(view, ev::kMWViewOnItemLo, ev::kMWViewOnItemHi);
    const std::vector<uint8_t> record = SymbolInfoMessage(SymbolDef{.id = kId, .code = "ZZTILE"},
                                                          {.dayStart = day, .open1 = 1, .high1 = 1.2f, .low1 = 0.8f, .last1 = 1,
                                                           .open2 = 1, .high2 = 1.2f, .low2 = 0.8f, .last2 = 1});
    pool.OnNotify(nullptr, 0, ev::evFeedSymbolRecord, uintptr_t(record.data()), record.size());
    ASSERT_FALSE(view->seen.empty()) << "the snapshot";
    struct Step {
        const char* what;
        bool trade;
        float price;
        bool high, low;  // what it makes anew
    };
    const Step steps[] = {
        {"a quote within the day's range", false, 1.1f, false, false},
        {"a quote above the high", false, 1.5f, true, false},
        {"a quote below the low", false, 0.5f, false, true},
        {"a trade above the high", true, 1.6f, true, false},
    };
    FILETIME t = day;
    for (const Step& s : steps) {
        view->seen.clear();
        const double high = tile->Proxy()->GetHigh(), low = tile->Proxy()->GetLow();
        const std::vector<uint8_t> m = s.trade ? TradeMessage(kId, s.price, 1, ++t) : QuoteMessage(kId, s.price, s.price, ++t);
        pool.OnNotify(nullptr, 0, s.trade ? ev::evFeedTrade : ev::evFeedQuote, uintptr_t(m.data()), m.size());
        EXPECT_EQ(view->seen, std::vector<uint32_t>{ev::evTickerLast}) << s.what;
        EXPECT_EQ(tile->Proxy()->GetHigh(), s.high ? double(s.price) : high) << s.what;
        EXPECT_EQ(tile->Proxy()->GetLow(), s.low ? double(s.price) : low) << s.what;
    }
}

TEST_F(LiveQuotes, MarketWatchRecordsComeBackByteForByte)
{
    const sWindowKind* kind = BuiltInWindowKinds().FindSection(kMarketWatchSection);
    ASSERT_TRUE(kind && kind->loadRecord && kind->openIn);
    const QByteArray placement = Placement(QRect(30, 40, 500, 260));
    const QByteArray tiles = U32(2) + U32(0) + U32(0) + Name(QStringLiteral("SBER"), 32) + U32(360) + U32(240) +
                             Name(QStringLiteral("GAZP"), 32);
    struct Case {
        uint32_t version;
        QByteArray record;
        std::vector<QPoint> tiles;
        bool caption;
    };
    const Case cases[] = {
        {93, placement + tiles + U32(0), {{0, 0}, {360, 240}}, false},
        {31, placement + tiles + U32(1), {{0, 0}, {360, 240}}, true},
        {30, placement + tiles, {{0, 0}, {360, 240}}, true},
        {24, placement, {{0, 0}, {120, 0}, {0, 120}}, true},
    };
    for (const Case& c : cases) {
        QBuffer in;
        in.setData(c.record + QByteArray("next"));
        in.open(QIODevice::ReadOnly);
        ASSERT_TRUE(kind->loadRecord(*host, in, c.version)) << c.version;
        EXPECT_EQ(in.read(4), QByteArray("next")) << "the record ends where it should";
        auto* frame = qobject_cast<CMarketWatchFrame*>(host->mdi.subWindowList().back());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(Positions(frame->View()), c.tiles) << c.version;
        EXPECT_EQ(frame->View().CaptionShown(), c.caption) << c.version;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(frame->WriteState(out));
        if (c.version == 93)
            EXPECT_EQ(out.data(), c.record) << "written as read";
        else
            EXPECT_EQ(out.data().size(), 44 + 4 + qsizetype(c.tiles.size()) * 72 + 4) << c.version;
        delete frame;
    }
    // Short and damaged records fail and leave no window.
    // More tiles than a window holds, however many bytes follow.
    const QByteArray tooMany = placement + U32(1001) + QByteArray(1001 * 72 + 4, '\0');
    for (const QByteArray& bad : {placement.left(40), placement + U32(2) + QByteArray(100, 'x'), placement + U32(5000000),
                                  tooMany}) {
        QBuffer in;
        in.setData(bad);
        in.open(QIODevice::ReadOnly);
        EXPECT_FALSE(kind->loadRecord(*host, in, 93));
        EXPECT_TRUE(host->mdi.subWindowList().isEmpty());
    }
}

// A window takes as many tiles as a page opens again, no more: the next is refused with a
// message (before the ticker is asked for), and a window saved full opens whole.
TEST_F(LiveQuotes, AMarketWatchTakesNoMoreTilesThanAPageOpens)
{
    const sWindowKind* kind = BuiltInWindowKinds().FindSection(kMarketWatchSection);
    ASSERT_TRUE(kind && kind->loadRecord);
    CMarketWatchFrame* frame = OpenMarketWatch(*host);
    ASSERT_NE(frame, nullptr);
    CMarketWatchView& view = frame->View();
    for (size_t i = view.Tiles().size(); i < kMostMarketWatchTiles; ++i)
        ASSERT_TRUE(view.AddAfterLast(QStringLiteral("T%1").arg(i))) << i;
    ASSERT_EQ(view.Tiles().size(), size_t(kMostMarketWatchTiles));

    MessageBoxRecorder boxes;
    view.Select(view.Tiles()[5].get());
    struct Case {
        const char* what;
        std::function<void()> add;
    };
    const Case cases[] = {
        {"Add Symbol", [&] { view.OnCommand(CMarketWatchView::kAddSymbol); }},
        {"Add Symbol To This Row", [&] { view.OnCommand(CMarketWatchView::kAddToRow); }},
        {"a tile after the last", [&] { EXPECT_FALSE(view.AddAfterLast(QStringLiteral("ONEMORE"))); }},
        {"a tile in the row", [&] { EXPECT_FALSE(view.AddToRow(QStringLiteral("ONEMORE"))); }},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        host->answers = {QStringLiteral("ONEMORE")};
        c.add();
        EXPECT_EQ(view.Tiles().size(), size_t(kMostMarketWatchTiles)) << c.what;
        ASSERT_EQ(boxes.Calls().size(), 1u) << c.what;
        EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("at most 1000"))) << boxes.Calls()[0].text.toStdString();
        if (std::string(c.what).starts_with("Add Symbol"))
            EXPECT_EQ(host->answers.size(), 1u) << c.what << ": no ticker is asked for";
    }
    // One fewer makes room again.
    view.DeleteSelected();
    boxes.Clear();
    host->answers = {QStringLiteral("LAST")};
    view.OnCommand(CMarketWatchView::kAddSymbol);
    EXPECT_TRUE(boxes.Calls().empty());
    ASSERT_EQ(view.Tiles().size(), size_t(kMostMarketWatchTiles));
    EXPECT_EQ(view.Tiles().back()->Name(), QStringLiteral("LAST"));

    // Saved full, it opens whole.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(frame->WriteState(out));
    const std::vector<QPoint> positions = Positions(view);
    delete frame;
    QBuffer in;
    in.setData(out.data());
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(kind->loadRecord(*host, in, 93));
    auto* again = qobject_cast<CMarketWatchFrame*>(host->mdi.subWindowList().back());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Positions(again->View()), positions);
    EXPECT_EQ(again->View().Tiles().back()->Name(), QStringLiteral("LAST"));
    delete again;
}

// A page opens kMostPageWindows windows of a kind: the commands open no more, and say so.
TEST_F(LiveQuotes, NoMoreWindowsOfAKindOpenThanAPageOpens)
{
    struct Case {
        const char* what;
        int section;
        std::function<QMdiSubWindow*()> open;
    };
    const Case cases[] = {
        {"market watch", kMarketWatchSection, [&] { return OpenMarketWatch(*host); }},
        {"time & sales", kTimeSalesSection, [&] { return OpenTimeSales(*host, QStringLiteral("EURUSD")); }},
    };
    MessageBoxRecorder boxes;
    for (const Case& c : cases) {
        for (uint32_t i = 0; i < kMostPageWindows; ++i)
            ASSERT_NE(c.open(), nullptr) << c.what << " " << i;
        EXPECT_TRUE(boxes.Calls().empty());
        EXPECT_EQ(c.open(), nullptr) << c.what;
        EXPECT_EQ(PageWindows(&host->mdi, c.section).size(), size_t(kMostPageWindows)) << c.what;
        ASSERT_EQ(boxes.Calls().size(), 1u) << c.what;
        EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("at most 64 %1 windows").arg(QLatin1String(c.what))))
            << boxes.Calls()[0].text.toStdString();
        boxes.Clear();
    }
    // One closed makes room for one.
    delete host->mdi.subWindowList().front();
    EXPECT_NE(OpenMarketWatch(*host), nullptr);
    EXPECT_TRUE(boxes.Calls().empty());
    ClosePageWindows(&host->mdi);
}

// Records the followed symbol's rows as the window should list them: "price text|size".
class Recorder : public IMarketListener {
public:
    explicit Recorder(uint32_t id) : m_id(id) {}
    void OnSymbolQuote(CSymbol& s, const sQuoteRecord& q, bool) override
    {
        if (q.id == m_id)
            rows.prepend(s.GetBidText() + QStringLiteral(" / ") + s.GetAskText() + QStringLiteral("|1"));
    }
    void OnSymbolTrade(CSymbol& s, const sTradeRecord& t, bool, bool) override
    {
        if (t.id == m_id)
            rows.prepend(s.GetMidText() + u'|' + QString::number(t.volume & ~kTradeSideFlag));
    }
    QStringList rows;

private:
    uint32_t m_id;
};

// The rows the list shows: "price text|size", newest first.
QStringList Rows(const QTreeView* list)
{
    const QAbstractItemModel* m = list->model();
    QStringList out;
    for (int i = 0; i < m->rowCount(); ++i)
        out << m->index(i, 1).data().toString() + u'|' + m->index(i, 2).data().toString();
    return out;
}

QString Cell(const QTreeView* list, int row, int column, int role = Qt::DisplayRole)
{
    return list->model()->index(row, column).data(role).toString();
}

COLORREF CellColour(const QTreeView* list, int row, int role)
{
    return ToColorRef(list->model()->index(row, 0).data(role).value<QColor>());
}

TEST_F(LiveQuotes, TimeAndSalesListsEachTradeInOrder)
{
    CTSalesFrame* frame = OpenTimeSales(*host, QStringLiteral("LKOH"));
    ASSERT_NE(frame, nullptr);
    CTSalesView& view = frame->View();
    ASSERT_NE(view.Symbol(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return view.Symbol()->GetId() != 0; }));
    Recorder recorder(view.Symbol()->GetId());
    Core().AddMarketListener(&recorder);
    ASSERT_TRUE(WaitFor([&] { return recorder.rows.size() >= 8; }));
    Core().RemoveMarketListener(&recorder);
    // The list hears of new rows at its pace; asked now, it shows what came up to this moment.
    view.ShowNewRows();
    EXPECT_EQ(Rows(view.List()).mid(0, recorder.rows.size()), recorder.rows) << "newest on top, each one";
    EXPECT_GE(view.List()->model()->rowCount(), recorder.rows.size());

    // The header panel: the name and the bid and offer boxes.
    const QImage header = view.PaintHeader();
    EXPECT_EQ(ColorRefOfPixel(header.pixel(3, 90)), MakeColorRef(255, 230, 230));
    EXPECT_EQ(ColorRefOfPixel(header.pixel(header.width() - 3, 90)), MakeColorRef(230, 255, 230));

    // Rows as a table: filter, sell side, sound threshold, maximum rows.
    const uint32_t id = view.Symbol()->GetId();
    const FILETIME t = UtcTime(2024, 3, 5, 10, 0);
    struct Case {
        const char* what;
        int32_t filter, maxRows;
        bool trade;
        uint32_t size;
        int added, sounds;
        QString volume;
        COLORREF colour;
    };
    const Case cases[] = {
        {"buy trade of 100 plays", 0, 1000, true, 100, 1, 1, QStringLiteral("100"), MakeColorRef(0, 150, 0)},
        {"99 does not", 0, 1000, true, 99, 1, 0, QStringLiteral("99"), MakeColorRef(0, 150, 0)},
        {"sell side listed without its bit", 0, 1000, true, kTradeSideFlag | 120, 1, 1, QStringLiteral("120"),
         MakeColorRef(150, 0, 0)},
        {"filter 2: no quote", 2, 1000, false, 1, 0, 0, {}, 0},
        {"filtered trade plays nothing", 200, 1000, true, 150, 0, 0, {}, 0},
        {"max rows 1: deleted at once", 0, 1, true, 5, 1, 0, {}, 0},
    };
    for (const Case& c : cases) {
        view.SetSymbol(QStringLiteral("LKOH"));
        view.Settings().filterVolume = c.filter;
        view.Settings().maxRows = c.maxRows;
        const qsizetype sounds = host->sounds.size();
        const int added = c.trade ? view.AddTradeRow(id, 1, c.size, t) : view.AddQuoteRow(id, 1, 1, t);
        EXPECT_EQ(added, c.added) << c.what;
        view.ShowNewRows();
        EXPECT_EQ(host->sounds.size() - sounds, c.sounds) << c.what;
        if (host->sounds.size() > sounds)
            EXPECT_EQ(host->sounds.back(), view.Settings().soundFile) << c.what;
        const QTreeView* list = view.List();
        if (c.volume.isEmpty()) {
            if (c.maxRows == 1)
                EXPECT_EQ(list->model()->rowCount(), 0) << c.what;
            continue;
        }
        ASSERT_GT(list->model()->rowCount(), 0) << c.what;
        EXPECT_EQ(Cell(list, 0, 0), QStringLiteral("11:00:00")) << "Berlin time";
        EXPECT_EQ(Cell(list, 0, 2), c.volume) << c.what;
        EXPECT_EQ(CellColour(list, 0, Qt::ForegroundRole), c.colour) << c.what;
    }
    EXPECT_EQ(view.AddTradeRow(id + 1, 1, 5, t), 0) << "another symbol";
    view.Settings() = sTSalesSettings{};
    view.SetSymbol(QStringLiteral("LKOH"));
    // Minute groups: rows of one minute share their shading, a new minute flips it.
    view.AddTradeRow(id, 1, 5, t);
    view.AddTradeRow(id, 1, 5, t + 30 * kFileTimePerSecond);
    view.AddTradeRow(id, 1, 5, t + 60 * kFileTimePerSecond);
    view.ShowNewRows();
    auto shade = [&](int row) { return CellColour(view.List(), row, Qt::BackgroundRole); };
    EXPECT_EQ(shade(2), shade(1));
    EXPECT_NE(shade(1), shade(0));
    EXPECT_TRUE(shade(0) == MakeColorRef(220, 220, 220) || shade(0) == MakeColorRef(255, 255, 255));
}

TEST_F(LiveQuotes, TimeAndSalesListsAWholeBurstWithinItsBoundedRowLimit)
{
    MessageBoxRecorder boxes;
    CTSalesFrame* frame = OpenTimeSales(*host, QStringLiteral("LKOH"));
    ASSERT_NE(frame, nullptr);
    CTSalesView& view = frame->View();
    ASSERT_TRUE(WaitFor([&] { return view.Symbol()->GetId() != 0; }));
    const uint32_t id = view.Symbol()->GetId();
    const FILETIME t = UtcTime(2024, 3, 5, 10, 0);

    // A burst of 5,000 trades between two looks of the list, with the default limit of 1,000
    // rows: the newest 999 are listed, in order; no more than that ever waited.
    view.SetSymbol(QStringLiteral("LKOH"));
    for (uint32_t i = 1; i <= 5000; ++i)
        ASSERT_EQ(view.AddTradeRow(id, 1, i, t), 1);
    EXPECT_LE(view.Rows().PeakWaiting(), 999u);
    view.ShowNewRows();
    const QTreeView* list = view.List();
    ASSERT_EQ(list->model()->rowCount(), 999);
    for (int r = 0; r < 999; r += 111)
        EXPECT_EQ(Cell(list, r, 2), QString::number(5000 - r)) << r;
    EXPECT_EQ(Cell(list, 998, 2), QStringLiteral("4002"));

    // The settings dialog takes a row limit up to the most a window keeps, and nothing else.
    struct Case {
        const char* typed;
        bool accepted;
        int32_t rows;
    };
    const Case cases[] = {
        {"10001", false, 1000}, {"2147483647", false, 1000}, {"many", false, 1000}, {"10000", true, 10000}, {"5", true, 5},
    };
    for (const Case& c : cases) {
        sTSalesSettings settings;
        CTSalesSetupDlg dialog(settings);
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("1524"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromLatin1(c.typed));
        const size_t before = boxes.Calls().size();
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.typed;
        EXPECT_EQ(settings.maxRows, c.rows) << c.typed;
        EXPECT_EQ(boxes.Calls().size() - before, c.accepted ? 0u : 1u) << c.typed;
    }
}

// A row the trader clicked is pushed down by the rows that come on top and at last cut: the
// list goes on showing the newest rows on top, whether the cut happens as rows come or as a
// smaller row limit is applied.
TEST_F(LiveQuotes, TimeAndSalesKeepsShowingTheNewestRowsWhenTheClickedRowIsCut)
{
    host->mdi.resize(600, 500);
    host->mdi.show();
    CTSalesFrame* frame = OpenTimeSales(*host, QStringLiteral("LKOH"));
    ASSERT_NE(frame, nullptr);
    CTSalesView& view = frame->View();
    ASSERT_TRUE(WaitFor([&] { return view.Symbol()->GetId() != 0; }));
    const uint32_t id = view.Symbol()->GetId();
    const FILETIME t = UtcTime(2024, 3, 5, 10, 0);
    struct Case {
        const char* what;
        bool byLimit;
    };
    const Case cases[] = {{"rows coming", false}, {"a smaller limit", true}};
    for (const Case& c : cases) {
        frame->resize(300, 300);
        view.SetSymbol(QStringLiteral("LKOH"));
        view.Settings().maxRows = 60;
        uint32_t volume = 0;
        // In small batches, each shown and laid out as the window's pace does.
        auto trades = [&](int n) {
            for (int i = 0; i < n; ++i) {
                view.AddTradeRow(id, 1, ++volume, t);
                if (i % 5 == 4 || i == n - 1) {
                    view.ShowNewRows();
                    QCoreApplication::processEvents();
                }
            }
        };
        trades(30);
        QTreeView* list = view.List();
        ASSERT_TRUE(list->isVisible()) << c.what;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        ASSERT_EQ(list->currentIndex().row(), 0) << c.what;
        // Pushed out of sight, the clicked row does not pull the list down once the time for a
        // double click has passed.
        trades(20);
        QTest::qWait(QApplication::doubleClickInterval() + 200);
        EXPECT_EQ(list->indexAt(QPoint(2, 2)).row(), 0) << c.what << ": the top row shown after the click's time";
        // The clicked row moves down past the 59 rows kept, or past 19 after the new limit; the
        // list holds more rows than it shows.
        if (c.byLimit) {
            trades(5);
            view.Settings().maxRows = 20;
            view.ApplySettings();
        } else {
            trades(50);
        }
        ASSERT_GT(list->model()->rowCount(), list->viewport()->height() / list->sizeHintForRow(0)) << c.what;
        const QModelIndex top = list->indexAt(QPoint(2, 2));
        // The newest row, ours or one of the server's that came in meanwhile.
        EXPECT_EQ(top.row(), 0) << c.what << ": the top row shown";
    }
}

TEST_F(LiveQuotes, TimeAndSalesRecordsComeBackByteForByte)
{
    const sWindowKind* kind = BuiltInWindowKinds().FindSection(kTimeSalesSection);
    ASSERT_TRUE(kind && kind->loadRecord && kind->openIn);
    QByteArray view = Name(QStringLiteral("SBER"), 32) + U32(3) + U32(500);
    for (uint32_t c : {0x101010u, 0x202020u, 0x303030u, 0x404040u, 0x505050u, 0x606060u})
        view += U32(c);
    view += U32(0) + U32(80) + U32(71) + U32(66);
    const QByteArray sound = U32(250) + Name(QStringLiteral("/tmp/ding.wav"), 1024);
    const QByteArray record = Placement(QRect(50, 50, 250, 300)) + view + sound;
    QBuffer in;
    in.setData(record);
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(kind->loadRecord(*host, in, 93));
    auto* frame = qobject_cast<CTSalesFrame*>(host->mdi.subWindowList().back());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->View().Symbol()->GetName(), QStringLiteral("SBER"));
    EXPECT_FALSE(frame->View().CaptionShown());
    EXPECT_TRUE(frame->View().Settings().playSound);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(frame->WriteState(out));
    EXPECT_EQ(out.data(), record);
    delete frame;

    // Version 85 has no sound fields: the defaults stay and are written.
    QBuffer old;
    old.setData(Placement(QRect(50, 50, 250, 300)) + view);
    old.open(QIODevice::ReadOnly);
    ASSERT_TRUE(kind->loadRecord(*host, old, 85));
    frame = qobject_cast<CTSalesFrame*>(host->mdi.subWindowList().back());
    EXPECT_EQ(frame->View().Settings().soundThreshold, 100);
    EXPECT_EQ(frame->View().Settings().soundFile, QStringLiteral("Windows Information Bar"));
    delete frame;
    QBuffer shortRecord;
    shortRecord.setData(record.left(record.size() - 1));
    shortRecord.open(QIODevice::ReadOnly);
    EXPECT_FALSE(kind->loadRecord(*host, shortRecord, 93));
    EXPECT_TRUE(host->mdi.subWindowList().isEmpty());

    // Row limits beyond what a window keeps are brought to it, and one box names them all.
    MessageBoxRecorder boxes;
    QByteArray huge = record;
    const int32_t limits[] = {std::numeric_limits<int32_t>::max(), 10001};
    for (int32_t limit : limits) {
        std::memcpy(huge.data() + 44 + 68, &limit, 4);
        QBuffer in;
        in.setData(huge);
        in.open(QIODevice::ReadOnly);
        ASSERT_TRUE(kind->loadRecord(*host, in, 93));
        frame = qobject_cast<CTSalesFrame*>(host->mdi.subWindowList().back());
        EXPECT_EQ(frame->View().Settings().maxRows, sTSalesSettings::kMostRows);
    }
    EXPECT_TRUE(boxes.Calls().empty()) << "not while the page is read";
    ASSERT_TRUE(WaitFor([&] { return !boxes.Calls().empty(); }));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("SBER: 2147483647"))) << boxes.Calls()[0].text.toStdString();
    EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("SBER: 10001")));
    QBuffer out2;
    out2.open(QIODevice::WriteOnly);
    ASSERT_TRUE(frame->WriteState(out2));
    int32_t written = 0;
    std::memcpy(&written, out2.data().constData() + 44 + 68, 4);
    EXPECT_EQ(written, sTSalesSettings::kMostRows);
}

// A position added while its symbol is described already (a chart shows it) takes the
// symbol at once: its prices show the symbol's decimals, and its last price shows while live
// prices value it.
TEST_F(LiveQuotes, PositionAddedInTheSessionShowsItsSymbolsDecimalsAndLastPrice)
{
    MessageBoxRecorder boxes;
    CSymbol* eur = Core().FindOrCreateSymbol(QStringLiteral("EURUSD"));
    ASSERT_TRUE(eur);
    ASSERT_TRUE(WaitFor([&] { return eur->IsInfoReceived() && eur->GetDayState().hasQuotes != 0; }, 30000));
    ASSERT_EQ(eur->GetDecimals(), 5u);
    auto view = std::make_unique<CPortfoliosView>(*host);
    int shownDecimals = -1;
    view->SetPositionDialog([&](CPortfolioRecord& r, int decimals, QWidget*) {
        shownDecimals = decimals;
        if (r.Symbol().isEmpty()) {
            r.SetSymbol(QStringLiteral("EURUSD"));
            r.action = kActionBuy;
            r.entryPrice = r.lastPrice = 1.5f;
            r.volume = 1000;
        }
        return true;
    });
    view->OnCommand(CPortfoliosView::kAddPosition);
    QTreeWidgetItem* row = view->List()->topLevelItem(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(3), QStringLiteral("1.50000"));
    const CPortfolioRecord& r = view->Portfolios()[0]->positions[0];
    EXPECT_EQ(row->text(4), FormatNumber(r.lastPrice, 5)) << "valued at the symbol's price at once";
    const float first = r.lastPrice;
    ASSERT_TRUE(WaitFor([&] { return r.lastPrice != first; })) << "no live price";
    EXPECT_EQ(row->text(4), FormatNumber(r.lastPrice, 5));
    EXPECT_EQ(row->text(6), FormatNumber(float(r.equity), 2));
    // Modified, its dialog shows the entry price with the symbol's decimals too.
    view->List()->setCurrentItem(row);
    view->OnCommand(CPortfoliosView::kModifyPosition);
    EXPECT_EQ(shownDecimals, 5);
    EXPECT_TRUE(boxes.Calls().empty());
}

// Every heading of the portfolio's list shows whole in its column ("Entry Price" in the list's
// face), however wide the column's default would have it; so do a position's action and entry
// time.
TEST_F(LiveQuotes, PortfolioHeadingsActionsAndEntryTimesShowWhole)
{
    MessageBoxRecorder boxes;
    auto view = std::make_unique<CPortfoliosView>(*host);
    view->resize(900, 300);
    view->show();
    QHeaderView* header = view->List()->header();
    const QFontMetrics fm(header->font());
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    ASSERT_EQ(header->count(), 11);
    for (int i = 0; i < header->count(); ++i) {
        const QString heading = view->List()->headerItem()->text(i);
        EXPECT_GE(header->sectionSize(i), fm.horizontalAdvance(heading) + margins) << heading.toStdString();
    }

    // Each action; entry times of wide digits and narrow ones.
    const std::pair<uint32_t, FILETIME> positions[] = {{kActionBuy, UtcTime(2028, 8, 28, 20, 58)},
                                                       {kActionSell, UtcTime(2011, 11, 11, 11, 11)},
                                                       {kActionSellShort, UtcTime(2024, 3, 5, 10, 0)}};
    size_t next = 0;
    view->SetPositionDialog([&](CPortfolioRecord& r, int, QWidget*) {
        r.SetSymbol(QStringLiteral("LKOH"));
        std::tie(r.action, r.entryTime) = positions[next++];
        r.volume = 1;
        return true;
    });
    for (size_t i = 0; i < std::size(positions); ++i)
        view->OnCommand(CPortfoliosView::kAddPosition);
    ASSERT_EQ(view->List()->topLevelItemCount(), 4);
    const int action = 2, entryTime = 5;
    QTreeWidget* list = view->List();
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    option.fontMetrics = QFontMetrics(option.font);
    for (int row = 0; row < 3; ++row)
        for (int column : {action, entryTime}) {
            const QModelIndex cell = list->model()->index(row, column);
            ASSERT_FALSE(cell.data().toString().isEmpty()) << row << " " << column;
            EXPECT_GE(list->columnWidth(column), list->itemDelegate()->sizeHint(option, cell).width())
                << cell.data().toString().toStdString();
        }
}

QStringList Tabs(const QTabBar* tabs)
{
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out << tabs->tabText(i);
    return out;
}

TEST_F(LiveQuotes, PortfolioOfThreePositionsIsValuedLiveAndComesBack)
{
    MessageBoxRecorder boxes;
    const QString folder = PortfoliosFolder(host->DataFolder());
    auto view = std::make_unique<CPortfoliosView>(*host);
    EXPECT_EQ(Tabs(view->Tabs()), (QStringList{QStringLiteral("Empty Portfolio"), QStringLiteral("+")}));
    ASSERT_EQ(view->Portfolios().size(), 1u);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("Portfolios.idx")));
    EXPECT_TRUE(QFile::exists(folder + view->Portfolios()[0]->fileName));
    EXPECT_TRUE(QDir(host->DataFolder()).exists(QStringLiteral("Reports")));

    // Three positions through the dialog.
    const std::tuple<const char*, uint32_t, float> positions[] = {
        {"LKOH", kActionBuy, 7000}, {"SBER", kActionSell, 250}, {"GAZP", kActionBuy, 150}};
    size_t next = 0;
    view->SetPositionDialog([&](CPortfolioRecord& r, int, QWidget*) {
        const auto& [symbol, action, price] = positions[next++];
        r.SetSymbol(QString::fromLatin1(symbol));
        r.action = action;
        r.entryPrice = r.lastPrice = price;
        r.volume = 10;
        r.commission = 5;
        return true;
    });
    // The catalogue is there, the symbols' information not yet: its decimals show.
    ASSERT_TRUE(WaitFor([&] { return Core().SymbolInfo().SymbolsLoaded(); }, 30000)) << "no catalogue came";
    for (int i = 0; i < 3; ++i)
        view->OnCommand(CPortfoliosView::kAddPosition);
    ASSERT_EQ(view->List()->topLevelItemCount(), 4) << "three positions and the totals";
    EXPECT_EQ(view->List()->topLevelItem(0)->text(3), QStringLiteral("7000.0")) << "the catalogue's decimals";
    EXPECT_EQ(view->List()->topLevelItem(1)->text(2), QStringLiteral("Sell/Short"));
    EXPECT_EQ(view->List()->topLevelItem(3)->text(3), QStringLiteral("Cash:"));

    // Live prices value every position and the totals.
    const CPortfolio& p = *view->Portfolios()[0];
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(p.positions.begin(), p.positions.end(), [](const auto& r) { return r.equity != 0; });
    }));
    double equity = 0;
    for (const CPortfolioRecord& r : p.positions) {
        const double expected = (r.action == kActionBuy ? 1 : -1) * 10.0 * double(r.lastPrice);
        EXPECT_NEAR(r.equity, expected, 1e-6) << r.Symbol().toStdString();
        equity += r.equity;
    }
    const sPortfolioTotals totals = PortfolioTotals(p.positions, p.cash);
    EXPECT_EQ(view->List()->topLevelItem(3)->text(6), FormatNumber(float(totals.equity), 2));
    EXPECT_NEAR(totals.equity, equity, 1e-6);
    EXPECT_FALSE(view->List()->topLevelItem(0)->text(4).isEmpty()) << "the symbol's decimals came";
    // The info tip of an attached position is its symbol's description; the totals row has none.
    const CSymbol* lkoh = Core().FindOrCreateSymbol(QStringLiteral("LKOH"));
    ASSERT_NE(lkoh, nullptr);
    EXPECT_FALSE(lkoh->GetDescription().isEmpty());
    for (int c : {0, 5, 9})
        EXPECT_EQ(view->List()->topLevelItem(0)->toolTip(c), lkoh->GetDescription()) << c;
    EXPECT_TRUE(view->List()->topLevelItem(3)->toolTip(0).isEmpty());

    // Case matters; the totals row is no position.
    EXPECT_EQ(view->OnTrade(QStringLiteral("lkoh"), 1), 0);
    view->List()->setCurrentItem(view->List()->topLevelItem(3));
    view->OnCommand(CPortfoliosView::kDeletePosition);
    EXPECT_EQ(view->Portfolios()[0]->positions.size(), 3u);

    // Only portfolio: not deleted. A second one, then deleted again.
    view->OnCommand(CPortfoliosView::kDeletePortfolio);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Cannot delete Last Portfolio"));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Potfolio Deleting"));
    view->OnCommand(CPortfoliosView::kAddPortfolio);
    EXPECT_EQ(Tabs(view->Tabs()).size(), 3);
    EXPECT_TRUE(view->Portfolios()[0]->positions.empty()) << "only the shown portfolio holds positions";
    const QString second = folder + view->Portfolios()[1]->fileName;
    view->OnCommand(CPortfoliosView::kDeletePortfolio);
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_EQ(view->Shown(), 0);
    EXPECT_EQ(view->Portfolios()[0]->positions.size(), 3u);

    // A restart reads the three positions back. Their symbols are informed already (as a chart's
    // are when the window first opens late): the positions show their last prices at once.
    for (const auto& [symbol, action, price] : positions) {
        CSymbol* s = host->Core()->FindOrCreateSymbol(QString::fromLatin1(symbol));
        ASSERT_TRUE(s);
        ASSERT_TRUE(WaitFor([&] { return s->IsInfoReceived(); })) << symbol;
    }
    view.reset();
    view = std::make_unique<CPortfoliosView>(*host);
    ASSERT_EQ(view->Portfolios().size(), 1u);
    ASSERT_EQ(view->Portfolios()[0]->positions.size(), 3u);
    EXPECT_EQ(view->Portfolios()[0]->positions[2].Symbol(), QStringLiteral("GAZP"));
    EXPECT_TRUE(view->Reports().isEmpty());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(view->List()->topLevelItem(i)->text(4).isEmpty()) << "no last price in row " << i;
    ASSERT_TRUE(WaitFor([&] { return view->Portfolios()[0]->positions[0].equity != 0; })) << "valued again";

    // A damaged portfolio file: told, kept as ".bad", its whole positions shown and written back.
    const QString file = folder + view->Portfolios()[0]->fileName;
    view.reset();
    {
        QFile f(file);
        ASSERT_TRUE(f.resize(1044 + 624 + 624 + 10));
    }
    view = std::make_unique<CPortfoliosView>(*host);
    EXPECT_EQ(view->Portfolios()[0]->positions.size(), 2u);
    ASSERT_EQ(view->Reports().size(), 1);
    EXPECT_TRUE(view->Reports()[0].contains(QStringLiteral(".bad")));
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".bad")));
    std::vector<CPortfolioRecord> again;
    float cash = 0;
    EXPECT_EQ(LoadPortfolioFile(file, 2, again, cash, nullptr), PortfolioLoad::Loaded);
}

// A position the disk refused stays in the window, shown again after another portfolio was,
// and reaches its file once the disk takes it: at the next retry, or when the window goes.
TEST_F(LiveQuotes, APositionTheDiskRefusedStaysAndReachesItsFileOnceTheDiskTakesIt)
{
    MessageBoxRecorder boxes;
    const QString folder = PortfoliosFolder(host->DataFolder());
    auto view = std::make_unique<CPortfoliosView>(*host);
    view->SetPositionDialog([&](CPortfolioRecord& r, int, QWidget*) {
        r.SetSymbol(QStringLiteral("LKOH"));
        r.action = kActionBuy;
        r.entryPrice = r.lastPrice = 7000;
        r.volume = 10;
        return true;
    });
    view->OnCommand(CPortfoliosView::kAddPortfolio);
    view->Show(0);
    const QString file = folder + view->Portfolios()[0]->fileName;
    auto onDisk = [&] {
        std::vector<CPortfolioRecord> read;
        float cash = 0;
        return LoadPortfolioFile(file, 0, read, cash, nullptr) == PortfolioLoad::Loaded ? read.size() : size_t(99);
    };
    ASSERT_EQ(onDisk(), 0u);

    // Written by the retry, then by the window's end.
    for (const bool byRetry : {true, false}) {
        view->Show(0);
        const size_t held = view->Portfolios()[0]->positions.size() + 1;
        WriteFault was = SetWriteFault([&](const QString& path) { return path.startsWith(folder) ? ENOSPC : 0; });
        view->OnCommand(CPortfoliosView::kAddPosition);
        view->Show(1);
        view->Show(0);
        view->WriteUnsaved();
        SetWriteFault(std::move(was));
        EXPECT_EQ(view->Portfolios()[0]->positions.size(), held) << "kept while the disk is full";
        EXPECT_EQ(onDisk(), held - 1) << "the file as it was";
        if (byRetry) {
            view->Show(1);
            view->WriteUnsaved();
        } else {
            view.reset();
        }
        EXPECT_EQ(onDisk(), held);
    }
    view = std::make_unique<CPortfoliosView>(*host);
    EXPECT_EQ(view->Portfolios()[0]->positions.size(), 2u) << "both come back";
    EXPECT_TRUE(view->Reports().isEmpty());
}

// The paced listener keeps, per sender, every bit that came since the last apply, however the
// events of several senders interleave; an apply starts each sender afresh.
TEST(PacedListener, EachSenderGetsTheBitsThatCameSinceTheLastApply)
{
    QObject owner;
    std::vector<CPacedListener::Pending> applied;
    const auto listener = CPacedListener::Make(&owner, [&](const CPacedListener::Pending& p) { applied.push_back(p); });
    const auto a = std::make_shared<CKVObject>(), b = std::make_shared<CKVObject>();
    struct Event {
        const CKVObjectPtr& sender;
        uint32_t lo, hi;
    };
    const Event first[] = {{a, ev::evTickerLast, 0}, {a, ev::evTickerBid, 0}, {b, ev::evTickerAsk, 0},
                           {a, ev::evTickerHigh, 0}, {b, 0, ev::evTickerHighlightEnd}, {b, ev::evTickerAsk, 0}};
    for (const Event& e : first)
        listener->OnNotify(e.sender, e.lo, e.hi, 0, 0);
    listener->ApplyNow();
    listener->OnNotify(b, ev::evTickerLow, 0, 0, 0);
    listener->OnNotify(a, ev::evTickerLast, 0, 0, 0);
    listener->OnNotify(b, ev::evTickerLast, 0, 0, 0);
    listener->ApplyNow();

    ASSERT_EQ(applied.size(), 2u);
    ASSERT_EQ(applied[0].size(), 2u);
    EXPECT_EQ(applied[0].at(a.get()).lo, ev::evTickerLast | ev::evTickerBid | ev::evTickerHigh);
    EXPECT_EQ(applied[0].at(a.get()).hi, 0u);
    EXPECT_EQ(applied[0].at(b.get()).lo, ev::evTickerAsk);
    EXPECT_EQ(applied[0].at(b.get()).hi, ev::evTickerHighlightEnd);
    ASSERT_EQ(applied[1].size(), 2u);
    EXPECT_EQ(applied[1].at(a.get()).lo, ev::evTickerLast);
    EXPECT_EQ(applied[1].at(b.get()).lo, ev::evTickerLow | ev::evTickerLast);
    EXPECT_EQ(applied[1].at(b.get()).hi, 0u);
    EXPECT_EQ(listener->PendingSenders(), 0u);
    listener->Detach();
}

} // namespace
} // namespace kh

// The rates window on the real tickers pool: its page records of every version and
// "Defaults/Rates.dft" (byte for byte, damaged ones opening an empty window), ticker events taken
// on the UI thread, the cells it colours and draws, its menu, drops, and its dialogs.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "chart/model/fontfaces.h"
#include "platform/msgbox.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/null_chart_view_host.h"
#include "tests/windows/rates_fixtures.h"
#include "ui/swatch.h"
#include "windows/rates/addsymboldlg.h"
#include "windows/rates/logfont.h"
#include "windows/rates/ratesdlgs.h"
#include "windows/rates/rateswindows.h"
#include "windows/windowkinds.h"

using namespace kh;
using namespace kh::test;

namespace {

constexpr COLORREF kUp = MakeColorRef(0, 0, 240);
constexpr COLORREF kDown = MakeColorRef(240, 0, 0);
constexpr COLORREF kStripe1 = MakeColorRef(220, 220, 220);
const SymbolDef kEur{.id = 9, .code = "EURX", .decimals = 4, .kind = 1};
const SymbolDef kShare{.id = 12, .code = "SBX", .decimals = 2, .kind = 2};
const FILETIME kDay = Utc(2024, 3, 4);

class RatesTest : public testing::Test {
protected:
    RatesTest() { pool->SetHighlightDelay(std::chrono::milliseconds(400)); }

    void Dispatch(uint16_t type, const std::vector<uint8_t>& payload)
    {
        std::vector<uint8_t> body{uint8_t(type), uint8_t(type >> 8)};
        body.insert(body.end(), payload.begin(), payload.end());
        core.Feed().DispatchMessage(body.data(), body.size());
    }
    void Snapshot(const SymbolDef& def, float price)
    {
        Dispatch(5, SymbolInfoMessage(def, {.dayStart = kDay, .open1 = price, .high1 = price, .low1 = price,
                                            .last1 = price, .open2 = price, .high2 = price, .low2 = price,
                                            .last2 = price}));
    }
    // Reads a page section of `records` into fresh windows.
    bool ReadSection(CRatesWindows& windows, uint32_t version, const std::vector<QByteArray>& records, QString& error)
    {
        QByteArray bytes(4, '\0');
        const uint32_t n = uint32_t(records.size());
        std::memcpy(bytes.data(), &n, 4);
        for (const QByteArray& r : records)
            bytes += PlacementBytes() + r;
        QBuffer f(&bytes);
        f.open(QIODevice::ReadOnly);
        return windows.ReadSection(f, version, error);
    }
    QByteArray WriteSection(const CRatesWindows& windows)
    {
        QByteArray bytes;
        QBuffer f(&bytes);
        f.open(QIODevice::WriteOnly);
        EXPECT_TRUE(windows.WriteSection(f));
        return bytes;
    }
    QString DftPath() const { return core.host.DataFolder() + QStringLiteral("Defaults/Rates.dft"); }

    TempEnv env;
    TickerRequests requests;
    CoreOnFolder core{env.DataHome() + "/KavelHalvora", &requests};
    CTickersPoolPtr pool = core.core.Tickers();
    MessageBoxRecorder boxes;
    RatesHost host{pool, core.host.DataFolder()};
};

// Where a newest-version record holds its group count: mark, digits, initial widths, column
// order, font, colours and widths before it.
constexpr int kGroupCountAt = 8 + 100 + 100 + 92 + 28 + 100;

QByteArray Patched(QByteArray bytes, int at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
}

QStringList Rows(const CRatesView& v)
{
    QStringList out;
    for (int i = 0; i < v.RowCount(); ++i)
        out << v.RowName(i) + u'@' + QString::number(v.RowGroup(i));
    return out;
}

// The colour of a cell's inside (clear of its text and grid lines) as the list paints it now.
COLORREF CellColour(CRatesView& v, int row, int column, int dx = 2, int dy = 2)
{
    CRatesListView& list = v.List();
    const QRect r = list.visualItemRect(list.ItemOfRow(row));
    const int x = list.header()->sectionViewportPosition(column);
    const QImage img = list.viewport()->grab().toImage();
    return ColorRefOfPixel(img.pixel(x + dx, r.top() + dy));
}

} // namespace

// ---------------------------------------------------------------- records

// A record of each layout opens with what that version holds and the defaults for what it does
// not; a record of the newest version is written back byte for byte.
TEST_F(RatesTest, RecordsOfEveryVersionOpenAndTheNewestComesBackByteForByte)
{
    struct Case {
        uint32_t version;
        int column22;         // width of "Description" after reading
        bool orderApplied;
        bool groupsFromFile;  // else "Common Group" stays and every row is in group 0
        uint32_t caption;
        COLORREF linked;
        bool colored;
    };
    const Case cases[] = {
        {9, 100, false, false, 1, MakeColorRef(220, 0, 0), true},
        {10, 77, true, false, 1, MakeColorRef(220, 0, 0), true},
        {31, 77, true, false, 0, MakeColorRef(220, 0, 0), true},
        {32, 77, true, false, 0, 0x00FF00, true},
        {63, 77, true, true, 0, 0x00FF00, true},
        {92, 77, true, true, 0, 0x00FF00, false},
        {93, 77, true, true, 0, 0x00FF00, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RecordFields s;
        s.order.resize(25);
        for (int i = 0; i < 25; ++i)
            s.order[size_t(i)] = i < 2 ? 1 - i : i;  // "Bid" before "Symbol"
        s.widths.assign(25, 0);
        s.widths[0] = 90;
        s.widths[22] = 77;
        s.groupCount = 2;
        // Bytes after a text's end are kept as they were.
        QByteArray header = Utf16Field(QStringLiteral("Majors"), 128);
        header[200] = 'x';
        s.headers = {Utf16Field(QStringLiteral("Common Group"), 128), header};
        QByteArray eur = Name("EURX");
        eur[40] = 'y';
        s.rows = {{eur, 1}, {Name("SBX"), 0}};
        s.caption = 0;
        const QByteArray record = RecordBytes(c.version, s);
        CRatesWindows windows(host, nullptr);
        QString error;
        ASSERT_TRUE(ReadSection(windows, c.version, {record}, error)) << error.toStdString();
        ASSERT_EQ(windows.Frames().size(), 1u);
        CRatesView& v = windows.Frames()[0]->View();
        EXPECT_EQ(Rows(v), (QStringList{QStringLiteral("EURX@") + (c.groupsFromFile ? QStringLiteral("1") : QStringLiteral("0")), QStringLiteral("SBX@0")}));
        EXPECT_EQ(v.GroupCount(), c.groupsFromFile ? 2 : 1);
        EXPECT_EQ(v.GroupHeader(c.groupsFromFile ? 1 : 0), c.groupsFromFile ? QStringLiteral("Majors") : QStringLiteral("Common Group"));
        EXPECT_EQ(v.ColumnWidth(22), c.column22);
        EXPECT_EQ(v.ColumnWidth(0), 90);
        EXPECT_EQ(v.List().header()->logicalIndex(0), c.orderApplied ? 1 : 0);
        EXPECT_EQ(v.CaptionShown(), c.caption != 0);
        EXPECT_EQ(v.LinkedColour(), c.linked);
        EXPECT_EQ(v.ColoredRows(), c.colored);
        EXPECT_EQ(v.List().colours.stripe1, 0xFFFFFFu) << "the stored Odd rows colour goes to the list";
        if (c.version == 93)
            EXPECT_EQ(WriteSection(windows).toHex().toStdString(),
                      (QByteArray("\x01\0\0\0", 4) + PlacementBytes() + record).toHex().toStdString());
    }
}

// A group count of 0 still holds one header; a row of a group that is not there goes to the
// first group.
TEST_F(RatesTest, GroupCountsAndGroupIdsAreTakenWithinTheirBounds)
{
    RecordFields s;
    s.groupCount = 0;
    s.rows = {{Name("EURX"), 5}};
    CRatesWindows windows(host, nullptr);
    QString error;
    ASSERT_TRUE(ReadSection(windows, 93, {RecordBytes(93, s)}, error)) << error.toStdString();
    CRatesView& v = windows.Frames()[0]->View();
    EXPECT_EQ(v.GroupCount(), 1);
    EXPECT_EQ(Rows(v), QStringList{QStringLiteral("EURX@0")});
}

// A record whose bytes are all there but hold values that cannot be used opens its window with
// them mended and every row kept, the windows after it read as usual and the user is told once;
// a record cut short fails the section.
TEST_F(RatesTest, UnusableValuesAreMendedAndShortRecordsFailThePage)
{
    RecordFields good;
    good.rows = {{Name("EURX"), 0}};
    struct Case {
        const char* what;
        std::function<QByteArray()> record;
        bool shortRecord;
    };
    const auto changed = [](auto change) {
        return [change] {
            RecordFields s;
            s.rows = {{Name("EURX"), 0}};
            change(s);
            return RecordBytes(93, s);
        };
    };
    const Case cases[] = {
        {"an order naming a column twice", changed([](RecordFields& s) { s.order.assign(25, 3); }), false},
        {"an order naming column 25", changed([](RecordFields& s) { s.order.resize(25); for (int i = 0; i < 25; ++i) s.order[size_t(i)] = i + 1; }), false},
        {"a symbol name without its end", changed([](RecordFields& s) { s.rows.push_back({QByteArray(64, 'A'), 0}); }), false},
        {"a group name without its end", changed([](RecordFields& s) { s.headers = {QByteArray(256, 'B')}; }), false},
        {"a font name without its end", changed([](RecordFields& s) { s.face = QString(40, u'F'); }), false},
        {"more rows than a window shows", changed([](RecordFields& s) { s.rows.assign(kMostRatesRows + 1, {Name("EURX"), 0}); }),
         false},
        {"groups past the end", [] { return Patched(RecordBytes(93, RecordFields{}), kGroupCountAt, 5000000); }, true},
        {"rows past the end", [] { return Patched(RecordBytes(93, RecordFields{}), kGroupCountAt + 4 + 256, 5000000); }, true},
        {"a record cut in its colours", [] { return RecordBytes(93, RecordFields{}).left(8 + 200 + 92 + 10); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        CRatesWindows windows(host, nullptr);
        QString error;
        const bool read = ReadSection(windows, 93, {c.record(), RecordBytes(93, good)}, error);
        QCoreApplication::processEvents();
        if (c.shortRecord) {
            EXPECT_FALSE(read);
            EXPECT_TRUE(error.contains(QStringLiteral("rates window 1"))) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(read) << error.toStdString();
        ASSERT_EQ(windows.Frames().size(), 2u);
        CRatesView& mended = windows.Frames()[0]->View();
        ASSERT_GE(mended.RowCount(), 1) << "the mended window keeps its rows";
        EXPECT_LE(mended.RowCount(), int(kMostRatesRows)) << "rows past what a window shows are left out";
        EXPECT_EQ(mended.RowName(0), QStringLiteral("EURX"));
        EXPECT_EQ(Rows(windows.Frames()[1]->View()), QStringList{QStringLiteral("EURX@0")}) << "the next one reads";
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("changed"))) << boxes.Calls()[0].text.toStdString();
        // What the window writes back reads whole, unchanged.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(windows.Frames()[0]->WriteState(out));
        QBuffer in;
        in.setData(out.data());
        in.open(QIODevice::ReadOnly);
        CRatesWindows again(host, nullptr);
        QString why;
        ASSERT_EQ(again.NewFrame()->ReadState(in, 93, &why), eRecordRead::Ok) << why.toStdString();
    }
}

// "Defaults/Rates.dft": missing gives the two default rows; "Save as Default" writes what the
// next window opens with; a damaged one opens an empty window, is set aside and is reported.
TEST_F(RatesTest, TheDefaultsFileGivesNewWindowsTheirRowsAndADamagedOneIsSetAside)
{
    CRatesWindows windows(host, nullptr);
    CRatesView& first = windows.Open()->View();
    EXPECT_EQ(Rows(first), (QStringList{QStringLiteral("EURUSD@0"), QStringLiteral("USDJPY@0")}));
    EXPECT_EQ(first.GroupHeader(0), QStringLiteral("Common Group"));
    EXPECT_EQ(CellColour(first, 0, kRcSymbol + 5, 60), kStripe1) << "the first row in the list's first stripe";

    first.AddGroup(QStringLiteral("Shares"));
    first.AddRow(QStringLiteral("SBX"), 1);
    first.SetColumnWidth(8, 33);
    first.OnCommand(ratescmd::kSaveAsDefault);
    const QByteArray saved = ReadFile(DftPath());
    ASSERT_EQ(saved.left(4), QByteArray("\x5d\0\0\0", 4)) << "version 93";
    CRatesView& second = windows.Open()->View();
    EXPECT_EQ(Rows(second), Rows(first));
    EXPECT_EQ(second.ColumnWidth(8), 33);
    EXPECT_EQ(second.MakeRecord().rows.size(), 3u);

    struct Damage {
        const char* what;
        QByteArray bytes;
    };
    const Damage damages[] = {{"empty", {}}, {"version 94", QByteArray("\x5e\0\0\0", 4) + saved.mid(4)},
                              {"cut short", saved.left(300)}};
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        boxes.Clear();
        QFile f(DftPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(d.bytes);
        f.close();
        CRatesView& v = windows.Open()->View();
        QCoreApplication::processEvents();
        EXPECT_EQ(v.RowCount(), 0);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("Rates.dft")));
        EXPECT_FALSE(QFile::exists(DftPath())) << "set aside";
        EXPECT_TRUE(QFile::exists(DftPath() + QStringLiteral(".bad")));
        QFile::remove(DftPath() + QStringLiteral(".bad"));
    }

    // Cut among its rows: the rows read before the cut are kept, and the file is set aside.
    const qsizetype lastRow = saved.size() - 4 - 4 - 1 - (64 + 4);
    for (const qsizetype cut : {lastRow + 10, saved.size() - 1}) {
        SCOPED_TRACE(cut);
        boxes.Clear();
        QFile f(DftPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(saved.left(cut));
        f.close();
        CRatesView& v = windows.Open()->View();
        QCoreApplication::processEvents();
        const QStringList all = Rows(first);
        EXPECT_EQ(Rows(v), cut < saved.size() - 9 ? all.mid(0, 2) : all);
        EXPECT_EQ(v.ColumnWidth(8), 33);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("rows read before it are kept")))
            << boxes.Calls()[0].text.toStdString();
        EXPECT_FALSE(QFile::exists(DftPath()));
        EXPECT_TRUE(QFile::exists(DftPath() + QStringLiteral(".bad")));
        QFile::remove(DftPath() + QStringLiteral(".bad"));
    }

    // A column order that names a column twice: the window opens with every row and the plain
    // order, the file stays as it is (it is the user's until "Save as Default"), told once a run.
    QByteArray badOrder = saved;
    std::memcpy(badOrder.data() + 4 + 8 + 100, "\x07\0\0\0", 4);  // order entry 0 = 7, twice
    QFile f(DftPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(badOrder);
    f.close();
    boxes.Clear();
    for (int i = 0; i < 2; ++i) {
        CRatesView& v = windows.Open()->View();
        QCoreApplication::processEvents();
        EXPECT_EQ(Rows(v), Rows(first));
    }
    ASSERT_EQ(boxes.Calls().size(), 1u) << "told once";
    EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("column order"))) << boxes.Calls()[0].text.toStdString();
    EXPECT_EQ(ReadFile(DftPath()), badOrder);
}

// ---------------------------------------------------------------- live cells

// Events may come on any thread: the cells change only when the UI thread takes them, and every
// row of the symbol follows.
TEST_F(RatesTest, TickerEventsFromAnotherThreadReachEveryRowOfTheSymbolOnTheUiThread)
{
    CRatesView v(host);
    v.AddRow(QStringLiteral("EURX"), 0);
    v.AddRow(QStringLiteral("SBX"), 0);
    v.AddRow(QStringLiteral("EURX"), 0);
    Snapshot(kEur, 1.1f);
    Dispatch(2, QuoteMessage(kEur.id, 1.1000f, 1.1002f, kDay + 600000000));
    QCoreApplication::processEvents();
    ASSERT_FALSE(v.CellText(0, kRcBid).isEmpty());
    EXPECT_EQ(v.CellText(0, kRcBid), v.Proxy(0)->GetBidText());
    EXPECT_EQ(v.CellText(2, kRcAsk), v.Proxy(0)->GetAskText());
    EXPECT_EQ(v.CellText(2, kRcLast), v.Proxy(0)->GetLastText());
    EXPECT_FALSE(v.CellText(0, kRcDescription).isEmpty());
    EXPECT_TRUE(v.CellText(1, kRcBid).isEmpty());

    for (int i : {0, 2})
        v.List().ItemOfRow(i)->setText(kRcBid, QStringLiteral("old"));
    std::thread worker([&] { v.Proxy(0)->Notify(ev::evTickerBid, 0); });
    worker.join();
    EXPECT_EQ(v.CellText(0, kRcBid), QStringLiteral("old")) << "nothing is touched off the UI thread";
    // Within the window's pace of the last update: taken when it is up.
    ASSERT_TRUE(WaitFor([&] { return v.CellText(0, kRcBid) == v.Proxy(0)->GetBidText(); }));
    EXPECT_EQ(v.CellText(2, kRcBid), v.Proxy(0)->GetBidText());
}

// A row added for a symbol the program already follows shows what is known at once: its high and
// low do not wait for the next new high or low.
TEST_F(RatesTest, ARowAddedForAKnownSymbolShowsItsValuesAtOnce)
{
    CRatesView first(host);
    first.AddRow(QStringLiteral("EURX"), 0);
    Snapshot(kEur, 1.1f);
    Dispatch(2, QuoteMessage(kEur.id, 1.1000f, 1.1002f, kDay + 600000000));
    QCoreApplication::processEvents();
    ASSERT_FALSE(first.CellText(0, kRcHigh).isEmpty());
    ASSERT_FALSE(first.CellText(0, kRcLow).isEmpty());

    CRatesView second(host);
    second.AddRow(QStringLiteral("EURX"), 0);
    for (int c : {kRcBid, kRcAsk, kRcLast, kRcVolume, kRcHigh, kRcLow, kRcDescription})
        EXPECT_EQ(second.CellText(0, c), first.CellText(0, c)) << c;
}

// A rising quote flashes a bid/ask symbol's "Bid" and "Ask" in the Up colour until the highlight
// ends; a single-price symbol flashes "Last" and never "Bid".
TEST_F(RatesTest, PriceCellsFlashInTheirDirectionUntilTheHighlightEnds)
{
    CRatesView v(host);
    v.resize(1700, 200);
    v.show();
    v.AddRow(QStringLiteral("EURX"), 0);
    v.AddRow(QStringLiteral("SBX"), 0);
    sRatesSettings plain = v.Settings();
    plain.coloredRows = false;
    v.ApplySettings(plain);
    Snapshot(kEur, 1.1f);
    Snapshot(kShare, 300.0f);
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitFor([&] { return !v.Proxy(0)->IsHighlighted() && !v.Proxy(1)->IsHighlighted(); }));

    Dispatch(2, QuoteMessage(kEur.id, 1.2000f, 1.2002f, kDay + 600000000));
    Dispatch(8, TradeMessage(kShare.id, 290.0f, 10, kDay + 600000000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(v.Proxy(0)->IsHighlighted());
    EXPECT_EQ(CellColour(v, 0, kRcBid), kUp);
    EXPECT_EQ(CellColour(v, 0, kRcAsk), kUp);
    EXPECT_EQ(v.List().CellLook(0, kRcBid).text, MakeColorRef(255, 255, 255)) << "Changed text";
    EXPECT_EQ(CellColour(v, 1, kRcLast), kDown);
    // The settings put the stored Odd rows colour (white) in the list's first stripe.
    const COLORREF stripe1 = v.List().colours.stripe1, stripe2 = v.List().colours.stripe2;
    ASSERT_EQ(stripe1, MakeColorRef(255, 255, 255));
    EXPECT_EQ(CellColour(v, 1, kRcBid), stripe2) << "the second stripe";

    ASSERT_TRUE(WaitFor([&] { return !v.Proxy(0)->IsHighlighted() && !v.Proxy(1)->IsHighlighted(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(CellColour(v, 0, kRcBid), stripe1) << "the flash ended";
    EXPECT_EQ(v.List().CellLook(0, kRcBid).text, kUp) << "the direction stays in the text";
    EXPECT_EQ(v.RowImage(0), 0) << "upward glyph";
    EXPECT_EQ(v.RowImage(1), 1) << "downward glyph";
    const double percent = v.Proxy(1)->GetChangePercent();
    EXPECT_EQ(v.List().CellLook(1, kRcChangePercent).text, percent > 0 ? kUp : percent < 0 ? kDown : 0u);

    // Colored rows: a row takes the colour of its change's sign; the drawn cells keep the stripe.
    sRatesSettings s = v.Settings();
    s.coloredRows = true;
    v.ApplySettings(s);
    for (int row : {0, 1}) {
        const double change = v.Proxy(row)->GetChange();
        const COLORREF stripe = row == 0 ? stripe1 : stripe2;
        EXPECT_EQ(CellColour(v, row, kRcVolume),
                  change > 0 ? MakeColorRef(210, 230, 210) : change < 0 ? MakeColorRef(240, 220, 220) : stripe) << row;
        EXPECT_EQ(CellColour(v, row, kRcBidOffer), stripe) << row;
    }
}

// A "% change" of exactly 0 is drawn in the Text colour, never in the Unchanged colour.
TEST_F(RatesTest, AZeroChangeIsDrawnInTheTextColour)
{
    CRatesView v(host);
    v.AddRow(QStringLiteral("EURX"), 0);
    Snapshot(kEur, 1.1f);
    QCoreApplication::processEvents();
    ASSERT_EQ(v.Proxy(0)->GetChangePercent(), 0.0);
    EXPECT_EQ(v.List().CellLook(0, kRcChangePercent).text, v.List().colours.text);
}

// ---------------------------------------------------------------- drawn cells

namespace {

QImage Cell(int w, int h, const std::function<void(Gdi&, const GdiRect&)>& draw)
{
    QImage img(w + 20, h + 20, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    {
        Gdi dc(p);
        draw(dc, {10, 10, 10 + w, 10 + h});
    }
    p.end();
    return img;
}

COLORREF At(const QImage& img, int x, int y) { return ColorRefOfPixel(img.pixel(x, y)); }

} // namespace

TEST(RatesDrawing, BidAndAskBarsScaleToTheLargerSizeWithoutOverflow)
{
    constexpr COLORREF bidBar = MakeColorRef(200, 255, 200), askBar = MakeColorRef(255, 200, 200), stripe = 0xFFFFFF;
    struct Case {
        uint32_t bid, ask;
        int bidLeft, askLeft;  // first x of each bar in a 60-pixel cell from x = 10
    };
    const Case cases[] = {{100, 50, 10, 40}, {4000000000u, 2000000000u, 10, 40}, {0, 0, 70, 70}, {1, 3, 50, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bid);
        const QImage img = Cell(60, 20, [&](Gdi& dc, const GdiRect& r) { CRatesListView::DrawBidOfferCell(dc, r, c.bid, c.ask, stripe); });
        // Bid: rows 20 ((10 + 30) / 2) to 27 (bottom - 2, exclusive); ask: rows 12 to 19.
        for (auto [y, left, colour] : {std::tuple{24, c.bidLeft, bidBar}, std::tuple{15, c.askLeft, askBar}}) {
            if (left < 70)
                EXPECT_EQ(At(img, left, y), colour) << y;
            if (left > 10)
                EXPECT_EQ(At(img, left - 1, y), stripe) << y;
            EXPECT_EQ(At(img, 69, y), left < 70 ? colour : stripe);
        }
        EXPECT_EQ(At(img, 69, 28), stripe) << "two pixels clear at the bottom";
        EXPECT_EQ(At(img, 69, 11), stripe) << "two pixels clear at the top";
    }
}

TEST(RatesDrawing, TheMinuteLineSkipsEmptyMinutesAndStaysInItsCell)
{
    constexpr COLORREF line = MakeColorRef(0, 0, 220), stripe = 0xDCDCDC;
    auto chart = [](int minute, std::vector<double> values, double close) {
        CRatesListView::sChartCell c;
        c.sessionLength = 1440;
        c.sessionMinute = minute;
        c.minute = [values](int32_t i) { return i < int(values.size()) ? values[size_t(i)] : 0.0; };
        c.prevClose = close;
        return c;
    };
    auto lineRows = [&](const QImage& img) {
        std::vector<int> rows;
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 70; ++x)
                if (At(img, x, y) == line) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    // All values equal: a flat line 2 pixels above the bottom (y = 30 - 0 - 2).
    QImage flat = Cell(60, 20, [&](Gdi& dc, const GdiRect& r) { CRatesListView::DrawChartCell(dc, r, chart(4, {5, 5, 5, 5}, 0), stripe); });
    EXPECT_EQ(lineRows(flat), std::vector<int>{28});
    // Only zeros: no line; the cell is the stripe.
    QImage none = Cell(60, 20, [&](Gdi& dc, const GdiRect& r) { CRatesListView::DrawChartCell(dc, r, chart(4, {0, 0, 0, 0}, 1), stripe); });
    EXPECT_TRUE(lineRows(none).empty());
    EXPECT_EQ(At(none, 40, 20), stripe);
    // A rising line from the bottom to the top, a close far outside the cell draws no level.
    QImage rise = Cell(60, 20, [&](Gdi& dc, const GdiRect& r) {
        CRatesListView::DrawChartCell(dc, r, chart(3, {1, 0, 2}, 1e300), stripe);
    });
    EXPECT_EQ(At(rise, 11, 28), line) << "the first value at the bottom";
    EXPECT_EQ(lineRows(rise).front(), 11) << "the last at the top: 30 - 1 * 17 - 2";
    // Outside the session, or session minute 0: not drawn.
    EXPECT_FALSE(CRatesListView::ChartCellDrawn(chart(0, {1}, 0), 60));
    auto closed = chart(5, {1}, 0);
    closed.sessionLength = 0;
    EXPECT_FALSE(CRatesListView::ChartCellDrawn(closed, 60));
    EXPECT_FALSE(CRatesListView::ChartCellDrawn(chart(5, {1}, 0), 0));
}

// The linked frame shows from the first link and goes with the last unlink.
TEST_F(RatesTest, TheLinkedFrameShowsWhileChartsAreLinked)
{
    SeriesFreeChartViewHost chartHost;
    CChartView a(chartHost), b(chartHost);
    CRatesView v(host);
    v.resize(400, 200);
    v.show();
    auto frameColour = [&] { return ColorRefOfPixel(v.List().viewport()->grab().toImage().pixel(0, 60)); };
    EXPECT_NE(frameColour(), MakeColorRef(220, 0, 0));
    v.LinkChart(&a);
    v.LinkChart(&b);
    v.LinkChart(&a);
    EXPECT_EQ(v.LinkedCharts(), (std::vector<CChartView*>{&a, &b}));
    EXPECT_EQ(frameColour(), MakeColorRef(220, 0, 0));
    v.UnlinkChart(&a);
    EXPECT_EQ(frameColour(), MakeColorRef(220, 0, 0));
    v.UnlinkChart(&b);
    EXPECT_NE(frameColour(), MakeColorRef(220, 0, 0));
    // A linked chart that closes takes its link with it.
    auto* closing = new CChartView(chartHost);
    v.LinkChart(closing);
    EXPECT_EQ(frameColour(), MakeColorRef(220, 0, 0));
    delete closing;
    EXPECT_TRUE(v.LinkedCharts().empty());
    EXPECT_NE(frameColour(), MakeColorRef(220, 0, 0));
}

// ---------------------------------------------------------------- commands and drops

TEST_F(RatesTest, MenuCommandsActOnTheSelectedRowAndDropsAddOrReplaceRows)
{
    CRatesView v(host);
    v.resize(600, 300);
    v.show();
    v.AddRow(QStringLiteral("EURX"), 0);
    v.AddRow(QStringLiteral("SBX"), 0);

    // Without a selection the row commands are greyed and do nothing.
    {
        std::unique_ptr<QMenu> menu = v.MakeMenu();
        const QList<uint32_t> needRow{32784, 32786, 32787, 33008, 32909};
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                EXPECT_EQ(a->isEnabled(), !needRow.contains(a->data().toUInt())) << a->text().toStdString();
        EXPECT_EQ(menu->defaultAction()->data().toUInt(), ratescmd::kOpenChart);
    }
    v.OnCommand(ratescmd::kRemoveTicker);
    EXPECT_EQ(v.RowCount(), 2);

    // A new group with a row; "Change Ticker" on it; "Rename Current Group".
    host.answers = {{QStringLiteral("GBPX"), QStringLiteral("Pounds")}};
    v.OnCommand(ratescmd::kAddTickerNewGroup);
    EXPECT_EQ(host.asked.back(), "|New Group|rw");
    EXPECT_EQ(Rows(v).back(), QStringLiteral("GBPX@1"));
    EXPECT_EQ(v.GroupHeader(1), QStringLiteral("Pounds"));
    v.SelectRow(2);
    host.answers = {{QStringLiteral("CHFX"), QStringLiteral("ignored")}};
    v.OnCommand(ratescmd::kChangeTicker);
    EXPECT_EQ(host.asked.back(), "GBPX|Pounds|ro");
    EXPECT_EQ(Rows(v).back(), QStringLiteral("CHFX@1"));
    EXPECT_EQ(v.RowImage(2), 2);

    // Double click and the chart, time & sales and alert commands get the row's symbol.
    const QPoint onRow = v.List().visualItemRect(v.List().ItemOfRow(0)).center();
    QTest::mouseClick(v.List().viewport(), Qt::LeftButton, {}, onRow);
    QTest::mouseDClick(v.List().viewport(), Qt::LeftButton, {}, onRow);
    v.OnCommand(ratescmd::kTimeSales);
    v.OnCommand(ratescmd::kSetAlert);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"chart:EURX", "ts:EURX", "alert:EURX"}));

    // Removing the last row of a group keeps the group.
    v.SelectRow(2);
    v.OnCommand(ratescmd::kRemoveTicker);
    EXPECT_EQ(v.GroupCount(), 2);
    EXPECT_EQ(v.MakeRecord().groups.size(), 2u);

    // A drop below the rows adds to group 0; a drop on a row replaces it and empties its prices.
    Snapshot(kEur, 1.1f);
    QCoreApplication::processEvents();
    ASSERT_FALSE(v.CellText(0, kRcLast).isEmpty());
    CRatesListView& list = v.List();
    v.DropSymbolAt(list.viewport()->mapToGlobal(QPoint(5, list.viewport()->height() - 3)), QStringLiteral("JPYX"));
    EXPECT_EQ(Rows(v).back(), QStringLiteral("JPYX@0"));
    v.DropSymbolAt(list.viewport()->mapToGlobal(list.visualItemRect(list.ItemOfRow(0)).center()), QStringLiteral("AUDX"));
    EXPECT_EQ(v.RowName(0), QStringLiteral("AUDX"));
    EXPECT_TRUE(v.CellText(0, kRcLast).isEmpty());
    EXPECT_FALSE(v.HitTestScreenPoint(v.mapToGlobal(QPoint(-5, 5))));

    // "Hide or Show Caption" flips the flag the record keeps.
    v.OnCommand(ratescmd::kToggleCaption);
    EXPECT_FALSE(v.CaptionShown());
    EXPECT_EQ(v.MakeRecord().caption, 0u);
    v.OnCommand(ratescmd::kToggleCaption);
    EXPECT_EQ(v.MakeRecord().caption, 1u);

    // Replacing by name is exact.
    v.ReplaceSymbol(QStringLiteral("sbx"), QStringLiteral("XXX"));
    EXPECT_TRUE(Rows(v).contains(QStringLiteral("SBX@0")));
    v.ReplaceSymbol(QStringLiteral("SBX"), QStringLiteral("XXX"));
    EXPECT_TRUE(Rows(v).contains(QStringLiteral("XXX@0")));
    // A name no proxy can be had for leaves the row.
    EXPECT_FALSE(v.ReplaceRowSymbol(0, QString()));
    EXPECT_EQ(v.RowName(0), QStringLiteral("AUDX"));
}

// A window takes as many rows as a page opens again, no more: the next is refused with a
// message (before the ticker is asked for), and a window saved full reads back whole.
TEST_F(RatesTest, AWindowTakesNoMoreRowsThanAPageOpens)
{
    CRatesView v(host);
    v.resize(600, 300);
    v.show();
    for (uint32_t i = 0; i < kMostRatesRows; ++i)
        ASSERT_TRUE(v.AddRow(QStringLiteral("R%1").arg(i), 0)) << i;
    // The rows folded away: a drop below them lands on no row.
    v.List().collapseAll();
    CRatesListView& list = v.List();
    const QPoint below = list.viewport()->mapToGlobal(QPoint(5, list.viewport()->height() - 3));
    struct Case {
        const char* what;
        std::function<void()> add;
        bool asks;
    };
    const Case cases[] = {
        {"Add Ticker to Current Group", [&] { v.OnCommand(ratescmd::kAddTicker); }, true},
        {"Add Ticker to New Group", [&] { v.OnCommand(ratescmd::kAddTickerNewGroup); }, true},
        {"a drop below the rows", [&] { v.DropSymbolAt(below, QStringLiteral("ONEMORE")); }, false},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        host.asked.clear();
        host.answers = {{QStringLiteral("ONEMORE"), QStringLiteral("More")}};
        c.add();
        EXPECT_EQ(v.RowCount(), int(kMostRatesRows)) << c.what;
        EXPECT_EQ(v.GroupCount(), 1) << c.what;
        ASSERT_EQ(boxes.Calls().size(), 1u) << c.what;
        EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("at most 2000"))) << boxes.Calls()[0].text.toStdString();
        if (c.asks)
            EXPECT_TRUE(host.asked.empty()) << c.what << ": no ticker is asked for";
    }
    EXPECT_FALSE(v.AddRow(QStringLiteral("ONEMORE"), 0));
    EXPECT_EQ(v.RowCount(), int(kMostRatesRows));
    // Replacing a row's symbol adds nothing and is not refused.
    boxes.Clear();
    v.ReplaceSymbol(QStringLiteral("R0"), QStringLiteral("FIRST"));
    EXPECT_EQ(v.RowName(0), QStringLiteral("FIRST"));
    EXPECT_TRUE(boxes.Calls().empty());
    // One fewer makes room again.
    v.RemoveRow(1);
    host.answers = {{QStringLiteral("LAST"), QString()}};
    v.OnCommand(ratescmd::kAddTicker);
    ASSERT_EQ(v.RowCount(), int(kMostRatesRows));
    EXPECT_EQ(v.RowName(v.RowCount() - 1), QStringLiteral("LAST"));
    EXPECT_TRUE(boxes.Calls().empty());

    // Saved full, every row reads back unchanged.
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteRatesRecord(out, v.MakeRecord()));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    sRatesRecord read;
    QString why;
    EXPECT_EQ(ReadRatesRecord(in, kRatesRecordVersion, read, &why), eRecordRead::Ok) << why.toStdString();
    CRatesView again(host);
    again.ApplyRecord(read);
    EXPECT_EQ(Rows(again), Rows(v));
}

// The "Rates" command opens no more windows than a page opens, and says so.
TEST_F(RatesTest, NoMoreWindowsOpenThanAPageOpens)
{
    CRatesWindows windows(host, nullptr);
    for (uint32_t i = 0; i < kMostPageWindows; ++i)
        ASSERT_NE(windows.Open(), nullptr) << i;
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(windows.Open(), nullptr);
    EXPECT_EQ(windows.Frames().size(), size_t(kMostPageWindows));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("at most 64 rates windows"))) << boxes.Calls()[0].text.toStdString();
    // Saved full, the section reads back whole.
    const QByteArray section = WriteSection(windows);
    CRatesWindows again(host, nullptr);
    QBuffer f;
    f.setData(section);
    f.open(QIODevice::ReadOnly);
    QString error;
    ASSERT_TRUE(again.ReadSection(f, kRatesRecordVersion, error)) << error.toStdString();
    EXPECT_EQ(again.Frames().size(), size_t(kMostPageWindows));
}

// A dropped symbol goes to the rates window shown at the point: one hidden behind another
// window there takes nothing.
TEST_F(RatesTest, ADropReachesOnlyTheWindowShownAtThePoint)
{
    QMdiArea mdi;
    mdi.resize(900, 600);
    mdi.show();
    CRatesWindows windows(host, &mdi);
    CRatesFrame* back = windows.NewFrame();
    CRatesFrame* front = windows.NewFrame();
    back->setGeometry(0, 0, 400, 300);
    front->setGeometry(200, 100, 400, 300);
    mdi.setActiveSubWindow(front);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mdi));
    const QPoint onBoth = mdi.viewport()->mapToGlobal(QPoint(300, 250));
    const QPoint onBackOnly = mdi.viewport()->mapToGlobal(QPoint(100, 250));
    const QPoint onNeither = mdi.viewport()->mapToGlobal(QPoint(800, 50));

    EXPECT_EQ(windows.FrameAt(onBoth), front);
    EXPECT_EQ(windows.FrameAt(onBackOnly), back);
    EXPECT_EQ(windows.FrameAt(onNeither), nullptr);
    windows.DropSymbol(onBoth, QStringLiteral("EURX"));
    windows.DropSymbol(onBackOnly, QStringLiteral("JPYX"));
    windows.DropSymbol(onNeither, QStringLiteral("SBX"));
    EXPECT_EQ(Rows(front->View()), QStringList{QStringLiteral("EURX@0")});
    EXPECT_EQ(Rows(back->View()), QStringList{QStringLiteral("JPYX@0")});
}

// ---------------------------------------------------------------- dialogs

TEST_F(RatesTest, SettingsApplyOnlyOnOkAndALayoutKeepsTheLastColumn)
{
    CRatesView v(host);
    v.SetColumnWidth(24, 44);
    constexpr COLORREF picked = MakeColorRef(1, 2, 3);
    const ColourPicker oldColours = SetColourPicker([](COLORREF& c, QWidget*) { c = picked; return true; });
    const FontPicker oldFonts = SetFontPicker([](QFont& f, QWidget*) {
        f.setFamily(QStringLiteral("DejaVu Sans Mono"));
        f.setPixelSize(20);
        return true;
    });
    auto run = [&](bool ok, int layout) {
        sRatesSettings s = v.Settings();
        CRatesSetupDlg dlg(s);
        dlg.show();
        EXPECT_EQ(dlg.findChild<QComboBox*>(QStringLiteral("1039"))->currentIndex(), 0) << "opens on None";
        QTest::mouseClick(dlg.findChild<CColourSwatch*>(QStringLiteral("1009")), Qt::LeftButton);
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("1006")), Qt::LeftButton);
        dlg.findChild<QComboBox*>(QStringLiteral("1039"))->setCurrentIndex(layout);
        QLineEdit* digits = dlg.findChild<QLineEdit*>(QStringLiteral("1015"));
        digits->clear();
        QTest::keyClicks(digits, QStringLiteral("4"));
        dlg.findChild<QCheckBox*>(QStringLiteral("1711"))->setChecked(false);
        QTest::mouseClick(dlg.findChild<QPushButton*>(ok ? QStringLiteral("1") : QStringLiteral("2")), Qt::LeftButton);
        if (dlg.result() == QDialog::Accepted)
            v.ApplySettings(s);
    };
    run(false, 1);
    EXPECT_EQ(v.List().colours.up, kUp) << "Cancel changes nothing";
    EXPECT_EQ(v.Digits(), 2u);
    EXPECT_EQ(v.ColumnWidth(1), 60);
    run(true, 0);
    EXPECT_EQ(v.List().colours.up, picked);
    EXPECT_EQ(v.Digits(), 4u);
    EXPECT_FALSE(v.ColoredRows());
    EXPECT_EQ(v.ColumnWidth(1), 60) << "None keeps every width";
    EXPECT_NEAR(v.List().font().pixelSize(), 20, 1) << "the chosen size, kept as a cell height";
    EXPECT_EQ(v.List().header()->font().family(), QStringLiteral("Segoe UI")) << "the header keeps its font";
    EXPECT_TRUE(v.List().header()->font().bold());
    run(true, 1);
    EXPECT_EQ(v.ColumnWidth(0), 80);
    EXPECT_EQ(v.ColumnWidth(1), 50);
    EXPECT_EQ(v.ColumnWidth(3), 0);
    EXPECT_EQ(v.ColumnWidth(22), 0);
    EXPECT_EQ(v.ColumnWidth(24), 44);
    run(true, 7);
    for (int c = 0; c < 24; ++c)
        EXPECT_EQ(v.ColumnWidth(c), c == 9 || (c >= 12 && c <= 21) ? 0 : CRatesView(host).ColumnWidth(c)) << c;
    SetColourPicker(oldColours);
    SetFontPicker(oldFonts);
    {
        // Digits that are no whole number keep the dialog open with the field's message.
        MessageBoxRecorder boxes;
        sRatesSettings s = v.Settings();
        CRatesSetupDlg dlg(s);
        dlg.show();
        dlg.findChild<QLineEdit*>(QStringLiteral("1015"))->setText(QStringLiteral("2,5"));
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Digits in '% change': enter a whole number."));
    }

    QString header = QStringLiteral("Common Group");
    CRenameGroupDlg rename(header);
    QLineEdit* edit = rename.findChild<QLineEdit*>(QStringLiteral("1630"));
    EXPECT_EQ(edit->text(), header);
    edit->setText(QString(200, u'g'));
    QTest::mouseClick(rename.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    EXPECT_EQ(header, QString(127, u'g'));
}

// A face the machine lacks is drawn with a stand-in family; the font dialog hands that family
// back unchanged, and the record keeps its face: only a family the user chose replaces it.
TEST(RatesFont, AStandInFamilyKeepsTheRecordsFace)
{
    const QStringList families = QFontDatabase::families();
    ASSERT_GE(families.size(), 2);
    const QString standIn = families.at(0), chosen = families.at(1);
    fontfaces::Restore(fontfaces::FontSetStamp(), {QStringLiteral("Kh Rates Face=") + standIn});
    const LogFontBytes base = MakeLogFont(QStringLiteral("Kh Rates Face"), -16, 400, 0, 0x31);
    QFont font = FontFromLogFont(base);
    ASSERT_EQ(font.family(), standIn);
    EXPECT_EQ(LogFontFromFont(font, base), base) << "the dialog's family is the stand-in: the face stays";
    font.setFamily(chosen);
    EXPECT_EQ(LogFontFromFont(font, base), MakeLogFont(chosen, -16, 400, 0, 0x31));
}

TEST(SymbolAndTimeframe, TheDialogShowsAndReturnsPeriodsAndContinuations)
{
    struct Case {
        const char* what;
        int32_t period;
        uint32_t continuation;
        std::function<void(CAddSymbolDlg&)> act;
        const char* checked;  // the period radio checked on opening
        bool minutesEnabled;
        bool continuationEnabled;
        int32_t periodOut;
        uint32_t continuationOut;
    };
    auto click = [](int id) {
        return [id](CAddSymbolDlg& d) { QTest::mouseClick(d.findChild<QRadioButton*>(QString::number(id)), Qt::LeftButton); };
    };
    const Case cases[] = {
        {"60 minutes", 60, 0, {}, "1024", true, false, 60, 0},
        {"daily, adjusted", 1440, 2, {}, "1025", false, true, 1440, 2},
        {"2880 opens as yearly", 2880, 0, {}, "1029", false, false, 483840, 0},
        {"weekly while adjusted", 1440, 2, click(1026), "1025", false, true, 10080, 0},
        {"a continuation out of range checks none", 1440, 9, {}, "1025", false, true, 1440, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAddSymbolDlg d({});
        d.symbol = QStringLiteral("EURUSD");
        d.period = c.period;
        d.continuation = c.continuation;
        d.Init();
        d.show();
        EXPECT_TRUE(d.findChild<QRadioButton*>(QString::fromLatin1(c.checked))->isChecked());
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("1031"))->isEnabled(), c.minutesEnabled);
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("1031"))->text(), QStringLiteral("60"));
        EXPECT_EQ(d.findChild<QRadioButton*>(QStringLiteral("1620"))->isEnabled(), c.continuationEnabled);
        if (c.act)
            c.act(d);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.period, c.periodOut);
        EXPECT_EQ(d.continuation, c.continuationOut);
        EXPECT_EQ(d.symbol, QStringLiteral("EURUSD"));
    }
}

// The picker starts from the stored name, not the typed one; cancelling it keeps what was typed.
// Minutes the dialog does not offer keep it open with its hint.
TEST(SymbolAndTimeframe, ThePickerStartsFromTheStoredNameAndBadMinutesAreRefused)
{
    MessageBoxRecorder boxes;
    QString presetWith;
    CAddSymbolDlg d([&](QString& s, QWidget*) { presetWith = s; return false; });
    d.symbol = QStringLiteral("EURUSD");
    d.period = 5;
    d.Init();
    d.show();
    QLineEdit* name = d.findChild<QLineEdit*>(QStringLiteral("1022"));
    name->clear();
    QTest::keyClicks(name, QStringLiteral("gbp"));
    EXPECT_EQ(name->text(), QStringLiteral("GBP")) << "upper case";
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("1023")), Qt::LeftButton);
    EXPECT_EQ(presetWith, QStringLiteral("EURUSD"));
    EXPECT_EQ(name->text(), QStringLiteral("GBP"));

    for (const char* minutes : {"0", "-5", "1440", "x"}) {
        SCOPED_TRACE(minutes);
        boxes.Clear();
        QLineEdit* m = d.findChild<QLineEdit*>(QStringLiteral("1031"));
        m->setText(QString::fromLatin1(minutes));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(d.period, 5);
    }
    d.findChild<QLineEdit*>(QStringLiteral("1031"))->setText(QStringLiteral("15"));
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.period, 15);
    EXPECT_EQ(d.symbol, QStringLiteral("GBP"));
}

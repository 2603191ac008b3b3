// Order files: the line and its encoding, the name from the clock, when nothing is written,
// the same second twice, and the error box.

#include "platform/msgbox.h"
#include "shell/services/orderfile.h"
#include "platform/atomicfile.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <thread>
#include "platform/threadsafety.h"

using namespace kh;

namespace {

// Starts from a zeroed record, so a field not set here is 0. The action, type and validity numbers
// select words in the line: action 0 to 4 gives BUY, SELL, SELLSHORT, CLOSESHORT and CLOSEALL,
// type 0 to 3 gives MARKET, LIMIT, STOP and STOPLIMIT, and validity 0 or 1 gives DAY or GTC.
OrderRecord Order(const QString& portfolio, const QString& security, uint32_t action, uint32_t type,
                  uint32_t validity, float price, float stop, float amount)
{
    OrderRecord o{};
    SetFieldText(o.portfolio, portfolio);
    SetFieldText(o.security, security);
    o.action = action;
    o.type = type;
    o.validity = validity;
    o.price = price;
    o.stopPrice = stop;
    o.amount = amount;
    o.tradeVia = 1;
    return o;
}

// A valid order to buy 10 at a limit of 101.25, which a float holds exactly. Tests that need a bad
// or different order change a field of this one, so the result can be put down to that change.
OrderRecord PlainOrder()
{
    return Order(QStringLiteral("P1"), QStringLiteral("XYZ"), 0, 1, 0, 101.25f, 0.f, 10.f);
}

// The parameter names of a line, in order.
QList<QByteArray> Keys(const QByteArray& line)
{
    QList<QByteArray> keys;
    const qsizetype q = line.indexOf('?');
    // Splits at the raw ampersands. A value that let one through unencoded would show up here as
    // an extra key.
    for (const QByteArray& pair : line.mid(q + 1).split('&'))
        keys << pair.left(pair.indexOf('='));
    return keys;
}

// Runs the UI thread's events: the boxes posted so far have been answered.
void Settle()
{
    // One pass may not be enough when handling an event posts another, so it makes a fixed number
    // of passes. It checks no condition.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// A clock the test moves; sleeping moves it.
struct FakeClock {
    QDateTime now;
    std::vector<int> sleeps;
    // Both functions hold a pointer to this object, so it must stay in place and outlive every
    // writer or queue that was given them.
    OrderClock Get()
    {
        return {[this] { return now; }, [this](int ms) {
                    sleeps.push_back(ms);
                    // Moving the time by the length of the sleep lets a wait for the next second
                    // end at once, without real time passing.
                    now = now.addMSecs(ms);
                }};
    }
};

QDateTime Utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

// ---------------------------------------------------------------- the line

TEST(OrderLine, WordsNumbersAndEncodedValues)
{
    const QByteArray head = "place_order?portfolio=";
    struct Case {
        const char* name;
        OrderRecord order;
        QByteArray line;
    };
    // The expected lines are written out byte by byte. Prices are rounded to four places (1.23456
    // gives 1.2346), while amounts lose their fraction (2.9 gives 2). Characters with a meaning in
    // the line are percent-encoded in portfolio and security, but blanks and ANSI letters are not.
    // The accented letter is expected as the single byte E9, so that case depends on a code page
    // with that mapping.
    const Case cases[] = {
        {"example", PlainOrder(),
         "place_order?portfolio=P1&security=XYZ&action=BUY&type=LIMIT&validity=DAY&price=101.2500"
         "&stop_price=0.0000&amount=10"},
        {"amount truncated, price rounded to four places",
         Order(QStringLiteral("P1"), QStringLiteral("XYZ"), 1, 2, 1, 1.23456f, 12.34567f, 2.9f),
         head + "P1&security=XYZ&action=SELL&type=STOP&validity=GTC&price=1.2346&stop_price=12.3457&amount=2"},
        {"less than a lot truncated toward zero",
         Order(QStringLiteral("P1"), QStringLiteral("XYZ"), 2, 3, 0, 0.f, 0.f, 0.9f),
         head + "P1&security=XYZ&action=SELLSHORT&type=STOPLIMIT&validity=DAY&price=0.0000&stop_price=0.0000&amount=0"},
        {"a validity outside its table leaves only the key",
         Order(QStringLiteral("P1"), QStringLiteral("XYZ"), 0, 0, 5, 1.f, 2.f, 3.f),
         head + "P1&security=XYZ&action=BUY&type=MARKET&validity=&price=1.0000&stop_price=2.0000&amount=3"},
        {"last words", Order(QStringLiteral("P1"), QStringLiteral("XYZ"), 3, 0, 1, 1.f, 2.f, 3.f),
         head + "P1&security=XYZ&action=CLOSESHORT&type=MARKET&validity=GTC&price=1.0000&stop_price=2.0000&amount=3"},
        {"CLOSEALL", Order(QStringLiteral("P1"), QStringLiteral("XYZ"), 4, 0, 0, 1.f, 2.f, 3.f),
         head + "P1&security=XYZ&action=CLOSEALL&type=MARKET&validity=DAY&price=1.0000&stop_price=2.0000&amount=3"},
        {"blanks and ANSI letters stay as they are",
         Order(QStringLiteral("Main Account \u00e9"), QStringLiteral("SBER.ME"), 0, 0, 0, 1.f, 0.f, 1.f),
         head + "Main Account \xe9&security=SBER.ME&action=BUY&type=MARKET&validity=DAY&price=1.0000"
                "&stop_price=0.0000&amount=1"},
        {"a portfolio that adds and overrides parameters",
         Order(QStringLiteral("P1&action=SELL&amount=1000"), QStringLiteral("XYZ"), 0, 0, 0, 1.f, 0.f, 1.f),
         head + "P1%26action%3DSELL%26amount%3D1000&security=XYZ&action=BUY&type=MARKET&validity=DAY&price=1.0000"
                "&stop_price=0.0000&amount=1"},
        {"a security that starts a second order on a new line",
         Order(QStringLiteral("P1"), QStringLiteral("XYZ\r\nplace_order?portfolio=P2&security=ABC"), 0, 0, 0, 1.f,
               0.f, 1.f),
         head + "P1&security=XYZ%0D%0Aplace_order%3Fportfolio%3DP2%26security%3DABC&action=BUY&type=MARKET"
                "&validity=DAY&price=1.0000&stop_price=0.0000&amount=1"},
        {"escape, fragment, plus, semicolon and control characters",
         Order(QStringLiteral("50%+1#x;y\tz\x7f"), QStringLiteral("A"), 0, 0, 0, 1.f, 0.f, 1.f),
         head + "50%25%2B1%23x%3By%09z%7F&security=A&action=BUY&type=MARKET&validity=DAY&price=1.0000"
                "&stop_price=0.0000&amount=1"},
    };
    // The same eight keys must come out in this order for each case, also when a value itself
    // contains text such as "&action=SELL".
    const QList<QByteArray> keys = {"portfolio", "security", "action", "type", "validity", "price", "stop_price",
                                    "amount"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray line;
        ASSERT_TRUE(COrderFileWriter::OrderLine(c.order, &line));
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(Keys(line), keys);
    }
}

TEST(OrderLine, FullWidthFieldsWithoutTerminator)
{
    OrderRecord o = PlainOrder();
    // Fills both arrays to their last element, leaving no zero to stop at. The length must then
    // come from the array itself.
    std::fill(std::begin(o.portfolio), std::end(o.portfolio), u'p');
    std::fill(std::begin(o.security), std::end(o.security), u's');
    QByteArray line;
    ASSERT_TRUE(COrderFileWriter::OrderLine(o, &line));
    // The 512 and 128 characters followed directly by the next key show that reading stopped at
    // the end of each field and did not run on into the next one.
    EXPECT_TRUE(line.contains("portfolio=" + QByteArray(512, 'p') + "&security=" + QByteArray(128, 's') + "&action="));
}

TEST(OrderLine, OrdersTheTerminalShouldNotGetAreRefused)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(OrderRecord&)> change;
        const char* why;
    };
    // Each change breaks one field of a valid order. The amount of -0.5 would truncate to 0, so
    // its sign has to be judged before the fraction is dropped. 2147483648 is 2^31, one more than
    // a signed 32-bit number can hold.
    const Case cases[] = {
        {"no action", [](OrderRecord& o) { o.action = 5; }, "no action"},
        {"no order type", [](OrderRecord& o) { o.type = 4; }, "no order type"},
        {"a negative amount", [](OrderRecord& o) { o.amount = -2.9f; }, "negative"},
        {"less than a lot below zero", [](OrderRecord& o) { o.amount = -0.5f; }, "negative"},
        {"an amount that is no number", [nan](OrderRecord& o) { o.amount = nan; }, "no whole number"},
        {"an infinite amount", [inf](OrderRecord& o) { o.amount = inf; }, "no whole number"},
        {"an amount past 32 bits", [](OrderRecord& o) { o.amount = 2147483648.f; }, "no whole number"},
        {"price=inf", [inf](OrderRecord& o) { o.price = inf; }, "price"},
        {"a stop price that is no number", [nan](OrderRecord& o) { o.stopPrice = nan; }, "price"},
        {"a portfolio the ANSI code page lacks", [](OrderRecord& o) { SetFieldText(o.portfolio, QStringLiteral("\u0416\u0416")); },
         "portfolio"},
        {"a security the ANSI code page lacks", [](OrderRecord& o) { SetFieldText(o.security, QStringLiteral("\u65e5")); },
         "security"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderRecord o = PlainOrder();
        c.change(o);
        QByteArray line = "untouched";
        EXPECT_FALSE(COrderFileWriter::OrderLine(o, &line));
        // A refused order leaves the caller's buffer as it was, so no half-built line can be
        // picked up from it.
        EXPECT_EQ(line, "untouched");
        // The reason is compared by a fragment only, which leaves the rest of the wording free to
        // change.
        EXPECT_TRUE(COrderFileWriter::Refusal(o).contains(QLatin1String(c.why))) << COrderFileWriter::Refusal(o).toStdString();
    }
    OrderRecord o = PlainOrder();
    o.amount = 2147483520.f;  // the largest float below 2^31
    QByteArray line;
    ASSERT_TRUE(COrderFileWriter::OrderLine(o, &line));
    // Floats just below 2^31 are 128 apart, so 2147483648 - 128 is the last amount accepted. It
    // must appear as plain digits, without an exponent.
    EXPECT_TRUE(line.endsWith("&amount=2147483520"));
    // An empty reason is how an acceptable order is reported.
    EXPECT_TRUE(COrderFileWriter::Refusal(PlainOrder()).isEmpty());
}

TEST(OrderFileName, UtcSecondOfWriting)
{
    // Milliseconds are cut off, not rounded: 08:09 and 999 ms still gives 0809. The other cases
    // cover the last second of a year and the zero padding of small numbers.
    const std::pair<QDateTime, const char*> cases[] = {
        {Utc(2024, 3, 5, 7, 8, 9, 999), "20240305_070809.NEW"},
        {Utc(1999, 12, 31, 23, 59, 59), "19991231_235959.NEW"},
        {Utc(2031, 1, 1, 0, 0, 0), "20310101_000000.NEW"},
    };
    for (const auto& [t, name] : cases)
        EXPECT_EQ(COrderFileWriter::FileName(t), QString::fromLatin1(name));
}

// ---------------------------------------------------------------- writing

namespace {

// Gives each test its own empty folder, a clock and a recorder for message boxes. The settings
// hold the enabling flag, the company number and the folder, and 1 with 1 is the pair that lets
// orders through.
struct OrderFolder : ::testing::Test {
    // Hidden files are listed too, so a temporary file left behind under a hidden name would be
    // noticed.
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    OrderSettings Settings() const { return {1, 1, dir.path()}; }

    QTemporaryDir dir;
    // Starts 250 ms into the second, which leaves 750 ms until the next file name becomes free.
    FakeClock clock{Utc(2024, 3, 5, 7, 8, 9, 250), {}};
    MessageBoxRecorder boxes;
};

} // namespace

TEST_F(OrderFolder, OneFileNamedByTheClockHoldingTheLineAlone)
{
    QString path;
    ASSERT_EQ(COrderFileWriter(Settings(), clock.Get()).Write(PlainOrder(), &path), COrderFileWriter::Result::Written);
    EXPECT_EQ(path, dir.filePath(QStringLiteral("20240305_070809.NEW")));
    EXPECT_EQ(Files(), QStringList{QStringLiteral("20240305_070809.NEW")});  // no temporary file left
    QByteArray line;
    COrderFileWriter::OrderLine(PlainOrder(), &line);
    EXPECT_EQ(test::ReadFile(path), line);  // no line end
    // A name that is still free is used at once, without any wait.
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(OrderFolder, TradingOffOrAnotherTerminalWritesAndShowsNothing)
{
    // Either value being wrong is enough to stop the order. Both the writer and PlaceOrder are
    // tried with each pair, since PlaceOrder is the one that could show a box.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 1}, {1, 2}, {1, 0}, {0, 2}};
    for (auto [enable, company] : cases) {
        const OrderSettings s{enable, company, dir.path()};
        EXPECT_EQ(COrderFileWriter(s, clock.Get()).Write(PlainOrder()), COrderFileWriter::Result::Disabled);
        PlaceOrder(s, PlainOrder(), nullptr, clock.Get());
    }
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(OrderFolder, SameSecondTwiceWaitsForTheNextSecondAndKeepsBoth)
{
    OrderRecord second = PlainOrder();
    SetFieldText(second.security, QStringLiteral("ABC"));
    const COrderFileWriter writer(Settings(), clock.Get());
    ASSERT_EQ(writer.Write(PlainOrder()), COrderFileWriter::Result::Written);
    ASSERT_EQ(writer.Write(second), COrderFileWriter::Result::Written);
    // The first order took second 09 at 250 ms, so the second one sleeps 1000 - 250 = 750 ms in a
    // single step and lands exactly on second 10.
    EXPECT_EQ(clock.sleeps, std::vector<int>{750});
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("20240305_070809.NEW"), QStringLiteral("20240305_070810.NEW")}));
    EXPECT_TRUE(test::ReadFile(dir.filePath(QStringLiteral("20240305_070809.NEW"))).contains("security=XYZ"));
    EXPECT_TRUE(test::ReadFile(dir.filePath(QStringLiteral("20240305_070810.NEW"))).contains("security=ABC"));
}

// The name is taken by a file that this writer did not create, so the file in the folder must
// count and not just what the writer remembers. The order moves on to second 10 and the old text
// stays.
TEST_F(OrderFolder, AFileTheTerminalHasNotTakenIsNeverReplaced)
{
    QFile old(dir.filePath(QStringLiteral("20240305_070809.NEW")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("place_order?portfolio=OLD");
    old.close();
    // The trailing slash must not end up doubled in the returned path, which is compared with the
    // plain joined one below.
    const OrderSettings trailing{1, 1, dir.path() + QStringLiteral("/")};
    QString path;
    ASSERT_EQ(COrderFileWriter(trailing, clock.Get()).Write(PlainOrder(), &path), COrderFileWriter::Result::Written);
    EXPECT_EQ(path, dir.filePath(QStringLiteral("20240305_070810.NEW")));
    EXPECT_EQ(test::ReadFile(old.fileName()), "place_order?portfolio=OLD");
}

TEST_F(OrderFolder, MissingFolderIsToldForEveryOrderOneBoxAtATime)
{
    // A firing may place its order inside a feed message: the box is posted, never shown there.
    // An order that fails while the box of the last one is still on its way is counted into it.
    const OrderSettings s{1, 1, dir.filePath(QStringLiteral("no such folder"))};
    PlaceOrder(s, PlainOrder(), nullptr, clock.Get());
    // Looked at before any events run: a box shown directly inside PlaceOrder would already be
    // recorded here.
    EXPECT_TRUE(boxes.Calls().empty());
    Settle();
    // No events run between these two failures, so the second finds the box of the first still
    // pending. Three failed orders therefore give two boxes.
    PlaceOrder(s, PlainOrder(), nullptr, clock.Get());
    PlaceOrder(s, PlainOrder(), nullptr, clock.Get());
    Settle();
    ASSERT_EQ(boxes.Calls().size(), 2u);
    for (const auto& call : boxes.Calls()) {
        EXPECT_TRUE(call.text.startsWith(QStringLiteral("Cannot write trade file\n") + s.tradeFolder))
            << call.text.toStdString();
        EXPECT_TRUE(call.text.endsWith(SystemErrorText(ENOENT))) << call.text.toStdString();
        EXPECT_EQ(call.caption, QStringLiteral("Trade Order Error"));
        EXPECT_EQ(call.type, MB_OK | MB_ICONERROR);
    }
    // Counts the orders added to the box after the one that posted it, so two failures give 1.
    EXPECT_EQ(boxes.Calls()[1].repeats->count, 1);
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(OrderFolder, ARefusedOrderIsToldAndNotWritten)
{
    OrderRecord o = PlainOrder();
    o.price = std::numeric_limits<float>::infinity();
    PlaceOrder(Settings(), o, nullptr, clock.Get());
    // Lets the first box finish. Otherwise the failure from the queue could be counted into it and
    // there would be one box instead of two.
    Settle();
    // The queue is a temporary that is gone at the end of this statement. The second box expected
    // below shows that its order is not silently dropped with it.
    COrderQueue(clock.Get()).Place(Settings(), o, nullptr);
    Settle();
    ASSERT_EQ(boxes.Calls().size(), 2u);
    for (const auto& call : boxes.Calls()) {
        EXPECT_EQ(call.text, QStringLiteral("The trade order was not written: its price is no number."));
        EXPECT_EQ(call.caption, QStringLiteral("Trade Order Error"));
    }
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(OrderFolder, OrdersOfOneSecondAreWrittenOffThePlacingThreadInTheirOrder)
{
    // The writer's wait for the next second holds until the test lets it go: placing never
    // waits for it.
    kh::Mutex lock;
    // The _any variant is needed because it can wait on kh::Mutex, where the plain condition
    // variable accepts only a lock on std::mutex.
    std::condition_variable_any changed;
    bool go = false;
    int waiting = 0;
    // The time is read on the writer's thread and moved by the sleep function, so both take the
    // lock.
    OrderClock held{[this, &lock] {
                        std::lock_guard g(lock);
                        return clock.now;
                    },
                    [&](int ms) {
                        std::unique_lock g(lock);
                        // Tells the test that the writer has reached a wait. The lock is released
                        // while waiting for go, which lets the test thread in to set it. Once go
                        // is true, later sleeps pass straight through and only move the time.
                        ++waiting;
                        changed.notify_all();
                        changed.wait(g, [&] { return go; });
                        clock.now = clock.now.addMSecs(ms);
                    }};
    // Declared after the lock, the condition and the flags, so it is destroyed before them and its
    // thread cannot use them once they are gone.
    COrderQueue queue(held);
    const QString securities[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    for (const QString& security : securities) {
        OrderRecord o = PlainOrder();
        SetFieldText(o.security, security);
        // If placing waited for the writer, this loop would never end, because go is set only
        // after it.
        queue.Place(Settings(), o, nullptr);
    }
    {
        std::unique_lock g(lock);
        // The minute is just an upper bound for a slow machine; the wait ends as soon as the
        // writer sleeps.
        ASSERT_TRUE(changed.wait_for(g, std::chrono::seconds(60), [&] { return waiting > 0; }))
            << "the second order waits for the next second on the writer's thread";
        go = true;
    }
    changed.notify_all();
    // Waits until the queued orders are written, so the folder can be read without racing the
    // writer's thread.
    queue.Flush();
    const QStringList files = Files();
    // A is written in second 09, B sleeps 750 ms to second 10, and C finds 10 taken and sleeps a
    // full 1000 ms to 11.
    ASSERT_EQ(files, (QStringList{QStringLiteral("20240305_070809.NEW"), QStringLiteral("20240305_070810.NEW"),
                                  QStringLiteral("20240305_070811.NEW")}));
    // The folder is listed by name, which for these names is also by time, so file i must hold the
    // order placed as number i.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(test::ReadFile(dir.filePath(files[i])).contains("security=" + securities[i].toLatin1())) << i;
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(OrderFolder, FromAnotherThreadTheBoxIsPostedToTheUiThread)
{
    const OrderSettings s{1, 1, dir.filePath(QStringLiteral("missing"))};
    std::thread worker([&] { PlaceOrder(s, PlainOrder(), nullptr, clock.Get()); });
    // Once the worker has ended, its failure has been handled. With no box recorded yet, it was
    // not shown on that thread; it appears only when this thread runs its events.
    worker.join();
    EXPECT_TRUE(boxes.Calls().empty());
    Settle();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_TRUE(boxes.Calls()[0].text.startsWith(QStringLiteral("Cannot write trade file\n"))) << boxes.Calls()[0].text.toStdString();
}

TEST_F(OrderFolder, RealClockNamesTheFileByTheCurrentUtcSecond)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    QString path;
    // No clock is passed, so the writer falls back to the system time.
    ASSERT_EQ(COrderFileWriter(Settings()).Write(PlainOrder(), &path), COrderFileWriter::Result::Written);
    const QDateTime after = QDateTime::currentDateTimeUtc();
    const QString name = QFileInfo(path).fileName();
    // Any second of the write: a loaded machine may take several.
    QStringList seconds;
    // Cut to the whole second so that each step lands on the start of a second. Stepping from 09.9
    // to an end of 10.1 would go straight to 10.9 and miss second 10.
    const QDateTime first = QDateTime::fromSecsSinceEpoch(before.toSecsSinceEpoch(), Qt::UTC);
    // The limit keeps the list short even if the system time jumps far ahead during the test.
    for (QDateTime t = first; t <= after && seconds.size() < 3600; t = t.addSecs(1))
        seconds << COrderFileWriter::FileName(t);
    EXPECT_TRUE(seconds.contains(name)) << name.toStdString() << " not among " << seconds.join(u' ').toStdString();
}

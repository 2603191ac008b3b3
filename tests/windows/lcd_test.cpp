// The keyboard LCD: the text of a quote line, and the 160 x 43 bitmap of a known quote checked
// against the page's layout (lines at their rows in both line modes, soft-button marks).

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

#include <QPainter>

#include "core/symbols/symbol.h"
#include "windows/lcd/lcdkeyboard.h"
#include "windows/lcd/lcdkit.h"

namespace kh {
namespace {

TEST(LcdLine, QuoteTexts)
{
    struct Case {
        uint32_t kind;
        const char *bid, *ask, *mid, *change, *line;
    };
    const Case cases[] = {
        {1, "1.35120", "1.35140", "", "", "EURUSD:   1.35120 / 40"},
        // "02" sorts before "98": the whole ask.
        {1, "1.35198", "1.35202", "", "", "EURUSD:   1.35198 / 1.35202"},
        {1, "1.35120", "1.35120", "", "", "EURUSD:   1.35120 / 20"},
        {2, "", "", "105.20", "1.25", "EURUSD:   105.20     +1.25 %"},
        {3, "", "", "105.20", "-0.50", "EURUSD:   105.20     -0.50 %"},
        {2, "", "", "105.20", "", "EURUSD:   105.20     + %"},
        {0, "1", "2", "1.5", "0.00", "EURUSD:   1.5     +0.00 %"},  // kind 0 is shown stock-style
    };
    for (const Case& c : cases)
        EXPECT_EQ(LcdQuoteLine(QStringLiteral("EURUSD"), c.kind, QLatin1String(c.bid), QLatin1String(c.ask),
                               QLatin1String(c.mid), QLatin1String(c.change)),
                  QLatin1String(c.line))
            << c.line;
}

// The rows holding lit pixels.
std::vector<int> LitRows(const QImage& image)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelIndex(x, y)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

// What the page must show: each text at its origin in its font, clipped to 160 x 30, lit on dark.
QImage Expected(const std::vector<std::pair<QString, int>>& lines, const QFont& font)
{
    QImage page(lcd::kWidth, lcd::kHeight, QImage::Format_RGB32);
    page.fill(Qt::black);
    QFont f = font;
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    for (const auto& [text, y] : lines) {
        QPainter p(&page);
        p.setFont(f);
        p.setPen(Qt::white);
        p.setClipRect(QRect(0, y, 160, 30));
        p.drawText(QRect(0, y, 160, 30), Qt::AlignLeft | Qt::AlignTop, text);
    }
    QImage mono(lcd::kWidth, lcd::kHeight, QImage::Format_Mono);
    for (int y = 0; y < lcd::kHeight; ++y)
        for (int x = 0; x < lcd::kWidth; ++x)
            mono.setPixel(x, y, qGray(page.pixel(x, y)) >= 128 ? 1 : 0);
    return mono;
}

int Differences(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < lcd::kHeight; ++y)
        for (int x = 0; x < lcd::kWidth; ++x)
            n += (a.pixelIndex(x, y) != 0) != (b.pixelIndex(x, y) != 0);
    return n;
}

// A display the test plugs in and out: what the output sends, and when.
class RecordingDevice : public lcd::ILcdDevice {
public:
    explicit RecordingDevice(int* sent, const bool* plugged = nullptr) : m_sent(sent), m_plugged(plugged) {}
    bool Connect() override { return !m_plugged || *m_plugged; }
    bool Send(const QImage& bitmap) override
    {
        EXPECT_EQ(bitmap.size(), QSize(160, 43));
        ++*m_sent;
        return !m_plugged || *m_plugged;
    }

private:
    int* m_sent;
    const bool* m_plugged;
};

struct LcdFixture : ::testing::Test {
    std::map<QString, std::unique_ptr<CSymbol>> symbols;
    int sent = 0;
    CLcdKeyboard lcd{std::make_unique<RecordingDevice>(&sent)};  // a display that is there
    CLcdKeyboard unplugged;  // the null device
    std::function<CSymbol*(const QString&)> find = [this](const QString& name) {
        auto& s = symbols[name];
        if (!s)
            s = std::make_unique<CSymbol>(name);
        return s.get();
    };
};

TEST_F(LcdFixture, BitmapOfKnownLinesInThreeAndFourLineModes)
{
    lcd.Open(3, {QStringLiteral("EURUSD"), QStringLiteral("GBPUSD")}, find);
    lcd.OnTimerTick(1000);
    QImage bitmap = lcd.Bitmap();
    ASSERT_EQ(bitmap.size(), QSize(160, 43));
    ASSERT_EQ(bitmap.format(), QImage::Format_Mono);
    // Only the start-up text on line 1, within the top line's rows.
    std::vector<int> rows = LitRows(bitmap);
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.back(), 14);
    const QFont lineFont = lcd.Screen().Line(0).GetFont();
    EXPECT_EQ(Differences(bitmap, Expected({{QStringLiteral("Kavel Halvora starting..."), 0}}, lineFont)), 0);

    // Known quote texts on lines 1 and 2 (a symbol's own texts come from its quotes).
    lcd.Screen().Line(0).SetText(LcdQuoteLine(QStringLiteral("EURUSD"), 1, QStringLiteral("1.35120"),
                                              QStringLiteral("1.35140"), {}, {}));
    lcd.Screen().Line(1).SetText(QStringLiteral("GBPUSD:   1.25010 / 30"));
    lcd.OnTimerTick(1500);
    bitmap = lcd.Bitmap();
    EXPECT_EQ(Differences(bitmap, Expected({{QStringLiteral("EURUSD:   1.35120 / 40"), 0},
                                            {QStringLiteral("GBPUSD:   1.25010 / 30"), 14}},
                                           lineFont)),
              0);
    rows = LitRows(bitmap);
    EXPECT_GE(rows.back(), 14);
    EXPECT_LT(rows.back(), 28);
    // Line 1 starts at the left edge.
    bool firstColumn = false;
    for (int y = 0; y < 14; ++y)
        firstColumn |= bitmap.pixelIndex(0, y) || bitmap.pixelIndex(1, y);
    EXPECT_TRUE(firstColumn);

    // Four lines: 12-pixel Verdana at y 0, 10, 20, 30.
    lcd.SetLines(4, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}, find);
    for (int i = 0; i < 4; ++i)
        lcd.Screen().Line(i).SetText(QStringLiteral("LINE%1 1.2345").arg(i + 1));
    lcd.OnTimerTick(2000);
    EXPECT_EQ(lcd.Screen().Line(3).Origin(), QPoint(0, 30));
    EXPECT_EQ(lcd.Screen().Line(1).Origin(), QPoint(0, 10));
    EXPECT_EQ(lcd.Screen().Line(2).GetFont().family(), QStringLiteral("Verdana"));
    QFont small(QStringLiteral("Verdana"));
    small.setPixelSize(10);
    EXPECT_EQ(Differences(lcd.Bitmap(), Expected({{QStringLiteral("LINE1 1.2345"), 0},
                                                  {QStringLiteral("LINE2 1.2345"), 10},
                                                  {QStringLiteral("LINE3 1.2345"), 20},
                                                  {QStringLiteral("LINE4 1.2345"), 30}},
                                                 small)),
              0);
    rows = LitRows(lcd.Bitmap());
    EXPECT_GE(rows.back(), 30);

    // Back to three lines: line 4 lies below the visible rows but for its top row.
    lcd.SetLines(3, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}, find);
    EXPECT_EQ(lcd.Screen().Line(3).Origin(), QPoint(0, 42));
    EXPECT_EQ(lcd.Screen().Line(1).Origin(), QPoint(0, 14));
}

TEST_F(LcdFixture, SoftButtonMarks)
{
    lcd.Open(3, {}, find);
    lcd.Screen().Line(0).SetText(QString());
    const int xs[4] = {10, 50, 110, 150};
    for (int b = 0; b < 4; ++b) {
        lcd.Screen().OnSoftButtonDown(1 << b);
        lcd.OnTimerTick(0);
        const QImage bitmap = lcd.Bitmap();
        int lit = 0;
        for (int y = 0; y < 43; ++y)
            for (int x = 0; x < 160; ++x)
                if (bitmap.pixelIndex(x, y)) {
                    ++lit;
                    EXPECT_TRUE(x >= xs[b] && x < xs[b] + 8 && (y == 40 || y == 41)) << x << "," << y;
                }
        EXPECT_EQ(lit, 16);
        lcd.Screen().OnSoftButtonUp(1 << b);
    }
    lcd.Screen().OnSoftButtonDown(3);  // not a button
    lcd.OnTimerTick(0);
    EXPECT_TRUE(LitRows(lcd.Bitmap()).empty());
}

TEST_F(LcdFixture, OnlyListedSymbolsChangeTheirLine)
{
    unplugged.Open(3, {QStringLiteral("EURUSD"), QStringLiteral("GBPUSD")}, find);
    CSymbol other(QStringLiteral("USDJPY")), gbp(QStringLiteral("GBPUSD"));
    EXPECT_FALSE(unplugged.UpdateQuoteLine(other));
    EXPECT_EQ(unplugged.Screen().Line(0).Text(), QStringLiteral("Kavel Halvora starting..."));
    EXPECT_TRUE(unplugged.UpdateQuoteLine(gbp));
    EXPECT_TRUE(unplugged.Screen().Line(1).Text().startsWith(QStringLiteral("GBPUSD:   ")));
    // More than four names: the first four are shown.
    unplugged.SetLines(4, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                     QStringLiteral("E")},
                 find);
    EXPECT_FALSE(unplugged.UpdateQuoteLine(CSymbol(QStringLiteral("E"))));
    EXPECT_TRUE(unplugged.UpdateQuoteLine(CSymbol(QStringLiteral("D"))));
    EXPECT_TRUE(unplugged.Screen().Line(3).Text().startsWith(QStringLiteral("D:   ")));
    // Without a display no symbol was looked up, so none was asked of the server.
    EXPECT_TRUE(symbols.empty());
}

TEST_F(LcdFixture, ADisplayThatConnectsHasItsSymbolsLookedUp)
{
    CLcdKeyboard& connected = lcd;
    connected.Open(3, {QStringLiteral("EURUSD"), QStringLiteral("GBPUSD")}, find);
    EXPECT_TRUE(symbols.empty());
    connected.OnTimerTick(0);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(symbols.size(), 2u) << "the first draw that connects looks the symbols up";
    connected.SetLines(3, {QStringLiteral("USDJPY")}, find);
    EXPECT_EQ(symbols.size(), 3u);
    connected.OnTimerTick(500);
    EXPECT_EQ(sent, 2);
}

// Nobody sees the page without a display: it is rendered only while one is connected, and shows
// the current lines on the draw that connects.
TEST_F(LcdFixture, RenderedOnlyWhileADisplayIsConnected)
{
    bool plugged = false;
    CLcdKeyboard output(std::make_unique<RecordingDevice>(&sent, &plugged));
    output.Open(3, {}, find);
    const QFont lineFont = output.Screen().Line(0).GetFont();
    output.OnTimerTick(0);
    EXPECT_FALSE(output.IsConnected());
    EXPECT_TRUE(LitRows(output.Bitmap()).empty()) << "rendered with no display";

    output.Screen().Line(0).SetText(QStringLiteral("EURUSD:   1.35120 / 40"));
    plugged = true;
    output.OnTimerTick(500);
    EXPECT_TRUE(output.IsConnected());
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(Differences(output.Bitmap(), Expected({{QStringLiteral("EURUSD:   1.35120 / 40"), 0}}, lineFont)), 0);

    // Unplugged: the send that fails drops the connection, and nothing is rendered after it.
    plugged = false;
    output.OnTimerTick(1000);
    EXPECT_FALSE(output.IsConnected());
    const QImage last = output.Bitmap();
    output.Screen().Line(0).SetText(QStringLiteral("GBPUSD:   1.25010 / 30"));
    output.OnTimerTick(1500);
    EXPECT_EQ(output.Bitmap(), last);
    EXPECT_EQ(sent, 2);

    // Plugged in again: the new line at once.
    plugged = true;
    output.OnTimerTick(2000);
    EXPECT_EQ(Differences(output.Bitmap(), Expected({{QStringLiteral("GBPUSD:   1.25010 / 30"), 0}}, lineFont)), 0);
}

// The display's client library takes SIGSEGV for a handler that exits with code 1: after the
// program has looked for a display, a crash must still end by the signal (and dump a core where
// core dumps are on).
TEST(LcdDevice, ACrashAfterLookingForADisplayEndsByTheSignal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const rlimit noCore{};
            ::setrlimit(RLIMIT_CORE, &noCore);
            std::signal(SIGSEGV, SIG_DFL);
            lcd::MakeDefaultDevice()->Connect();
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

} // namespace
} // namespace kh

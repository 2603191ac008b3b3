/*
 * Exercises the two saved layout records and the band bar by writing exact bytes to a temporary
 * directory, reading them into a record, applying that to a real widget or bar, and checking the
 * result. Capturing goes the other way: the record is filled from the live widget or bar, and for
 * the bar it must write back the bytes it came from. A refused file must make ReadFile return
 * false. The last test needs no file and compares two bars built by different calls.
 */
#include "shell/frame/bandbar.h"
#include "shell/frame/placement.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QWidget>

#include <limits>
#include <QLabel>
#include <QtEndian>

using namespace kh;

namespace {

// Puts four bytes per value, low byte first whatever the host, so 44 becomes 2C 00 00 00. Negative
// coordinates are cast to uint32_t by the caller, which keeps their two's complement bits.
QByteArray U32s(std::initializer_list<uint32_t> values)
{
    QByteArray out;
    for (uint32_t v : values) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
    return out;
}

// Opening for writing truncates, so a shorter case leaves no tail of the longer one before it. The
// file is closed when f goes out of scope, so the bytes are on disk before the caller reads them.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A band added on its own, shown.
void AddBand(CBandBar& bar, uint32_t id, QWidget* content, bool newRow, bool fullWidth)
{
    const CBandBar::NewBand band{id, content, newRow, fullWidth, true};
    bar.AddBands({&band, 1});
}

// A band bar like the main window's: bands 60160..60166 with plain widgets.
struct Bands {
    CBandBar bar;
    Bands()
    {
        // Bands 1, 4 and 6 start rows: 60160, then 60161 to 60163, then 60164 and 60165, then
        // 60166. The stored layout below differs in order and breaks, so applying it has to move
        // bands.
        const bool rows[] = {false, true, false, false, true, false, true};
        for (uint32_t i = 0; i < 7; ++i)
            AddBand(bar, 60160 + i, new QLabel(QStringLiteral("band %1").arg(i)), rows[i], false);
    }
    std::vector<uint32_t> Order() const
    {
        std::vector<uint32_t> ids;
        for (int i = 0; i < bar.Count(); ++i)
            ids.push_back(bar.At(i).id);
        return ids;
    }
};

} // namespace

TEST(WindowPlacement, FileRoundTripsByteForByteAndShortFilesAreIgnored)
{
    test::TempEnv env;
    const QString path = env.Root() + QStringLiteral("/MainWndPl.dat");
    // Every field distinct, negative positions included.
    const QByteArray stored = U32s({44, 2, SW_SHOWMAXIMIZED, uint32_t(-32000), uint32_t(-32000), uint32_t(-1),
                                    uint32_t(-1), 120, 80, 1320, 980});
    // Eleven values of four bytes make the 44: length, flags, show command, two minimised and two
    // maximised coordinates, then the four edges of the normal rectangle.
    Write(path, stored);
    WindowPlacement p;
    ASSERT_TRUE(p.ReadFile(path));
    EXPECT_EQ(p.showCmd, uint32_t(SW_SHOWMAXIMIZED));
    // The rectangle is kept as edges, not as a size: 1320 is the right edge, and the width is 1320
    // - 120 = 1200.
    EXPECT_EQ(p.normal[2], 1320);
    EXPECT_EQ(p.minPosition[0], -32000);
    ASSERT_TRUE(p.WriteFile(path));
    EXPECT_EQ(test::ReadFile(path), stored);

    // 43 bytes and a missing file leave the record as it was.
    for (const QByteArray& bytes : {stored.left(43), QByteArray()}) {
        Write(path, bytes);
        WindowPlacement q;
        // With 43 bytes only the last byte of the bottom edge is missing, so comparing the whole
        // record shows that a refused read does not fill it in part.
        const QByteArray before = q.Bytes();
        EXPECT_FALSE(q.ReadFile(path)) << bytes.size();
        EXPECT_EQ(q.Bytes(), before);
    }
    EXPECT_FALSE(WindowPlacement().ReadFile(env.Root() + QStringLiteral("/none.dat")));
}

TEST(WindowPlacement, DefaultIsTheWorkAreaLessAHundredPixels)
{
    const WindowPlacement p;
    EXPECT_EQ(p.length, 44u);
    EXPECT_EQ(p.showCmd, uint32_t(SW_SHOWNORMAL));
    EXPECT_EQ(p.Bytes().size(), 44);
    EXPECT_LT(p.normal[0], p.normal[2]);
    EXPECT_LT(p.normal[1], p.normal[3]);
}

TEST(WindowPlacement, ShowCommandOfTheProgramAgainstTheStoredOne)
{
    struct Case {
        uint32_t stored, given, expected;
    } cases[] = {
        // A normal start restores a window saved minimised ...
        {SW_SHOWMINIMIZED, SW_SHOWNORMAL, SW_SHOWNORMAL},
        {SW_MINIMIZE, SW_SHOWNORMAL, SW_SHOWNORMAL},
        // ... and keeps a maximised or normal one as it was.
        {SW_SHOWMAXIMIZED, SW_SHOWNORMAL, SW_SHOWMAXIMIZED},
        {SW_SHOWNORMAL, SW_SHOWNORMAL, SW_SHOWNORMAL},
        // Tool windows stay hidden whatever was stored.
        {SW_SHOWMAXIMIZED, SW_HIDE, SW_HIDE},
        {SW_SHOWNORMAL, SW_HIDE, SW_HIDE},
    };
    for (const Case& c : cases) {
        WindowPlacement p;
        p.showCmd = c.stored;
        EXPECT_EQ(p.ResultingShow(c.given), c.expected) << c.stored << " " << c.given;
    }
}

TEST(WindowPlacement, MinimisedRecordStartsRestoredAtItsNormalPosition)
{
    QWidget w;
    WindowPlacement p;
    p.showCmd = SW_SHOWMINIMIZED;
    p.normal[0] = 40;
    p.normal[1] = 50;
    p.normal[2] = 640;
    p.normal[3] = 450;
    p.Apply(&w, SW_SHOWNORMAL);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_EQ(w.geometry(), QRect(40, 50, 600, 400));

    // Captured again, the record names the same rectangle and a normal window.
    WindowPlacement back = p;
    back.Capture(&w);
    EXPECT_EQ(back.showCmd, uint32_t(SW_SHOWNORMAL));
    // The first 28 bytes are the seven fields before the normal rectangle. They are left out
    // because the show command has changed from minimised to normal.
    EXPECT_EQ(QByteArray(back.Bytes()).mid(28), p.Bytes().mid(28));

    QWidget tool;
    // Hiding still sets the geometry, so the window has its place when it is shown later.
    p.Apply(&tool, SW_HIDE);
    EXPECT_FALSE(tool.isVisible());
    EXPECT_EQ(tool.geometry(), QRect(40, 50, 600, 400));
}

TEST(WindowPlacement, ExtremeEdgesFromTheFileStayInTheScreensRange)
{
    QWidget w;
    w.setGeometry(10, 10, 200, 200);
    WindowPlacement p;
    p.normal[0] = std::numeric_limits<int32_t>::min();
    p.normal[1] = 0;
    p.normal[2] = 600;
    p.normal[3] = std::numeric_limits<int32_t>::max();
    p.Apply(&w, SW_HIDE);
    // Each edge is clamped to -32768..32767 before the size is taken: the left edge becomes
    // -32768, giving a width of 600 + 32768 = 33368. Subtracting the raw edges would overflow 32
    // bits.
    EXPECT_EQ(w.geometry(), QRect(-32768, 0, 600 + 32768, 32767));
}

TEST(ReBarLayout, StoredOrderWidthsAndBreaksRebuildTheBarAndRoundTrip)
{
    test::TempEnv env;
    const QString path = env.Root() + QStringLiteral("/ReBar.dat");
    // A count, then id, width and line break for each band, in bar order.
    const QByteArray stored = U32s({7,                                              //
                                    60160, 300, 0, 60163, 210, 0, 60161, 400, 1,    //
                                    60162, 150, 0, 60166, 90, 1, 60165, 260, 0,     //
                                    60164, 500, 1});
    Write(path, stored);
    ReBarLayout layout;
    ASSERT_TRUE(layout.ReadFile(path));
    Bands b;
    layout.Apply(b.bar);
    EXPECT_EQ(b.Order(), (std::vector<uint32_t>{60160, 60163, 60161, 60162, 60166, 60165, 60164}));
    EXPECT_EQ(b.bar.At(1).width, 210);
    EXPECT_FALSE(b.bar.At(1).newRow);
    EXPECT_TRUE(b.bar.At(2).newRow);
    EXPECT_EQ(b.bar.At(6).width, 500);

    ReBarLayout captured;
    captured.Capture(b.bar);
    ASSERT_TRUE(captured.WriteFile(path));
    EXPECT_EQ(test::ReadFile(path), stored);
}

TEST(ReBarLayout, BadFilesAreRefusedAndUnknownBandsSkipped)
{
    test::TempEnv env;
    const QString path = env.Root() + QStringLiteral("/ReBar.dat");
    struct Case {
        const char* what;
        QByteArray bytes;
    } refused[] = {
        {"empty", QByteArray()},
        {"short count", QByteArray("\x02\x00", 2)},
        // The list is shorter than its count: nothing of it is used.
        {"short list", U32s({3, 60161, 100, 0, 60162, 100})},
        {"absurd count", U32s({0xFFFFFFFFu})},
    };
    // "Short list" promises 3 entries, 36 bytes, and holds 20. The absurd count would need about
    // 51 GB, so it must be checked against the bytes present.
    for (const Case& c : refused) {
        Write(path, c.bytes);
        ReBarLayout layout;
        EXPECT_FALSE(layout.ReadFile(path)) << c.what;
    }

    // A band the bar does not have is passed over; the others still move; any non-zero break is 1.
    Write(path, U32s({2, 61000, 100, 1, 60165, 333, 7}));
    ReBarLayout layout;
    ASSERT_TRUE(layout.ReadFile(path));
    // The unknown band stays in the layout that was read, so 60165 is entry 1 here; Apply passes
    // over 61000, and 60165 takes position 0 in the bar.
    EXPECT_EQ(layout.bands[1].lineBreak, 1u);
    Bands b;
    layout.Apply(b.bar);
    EXPECT_EQ(b.bar.At(0).id, 60165u);
    EXPECT_EQ(b.bar.At(0).width, 333);
    EXPECT_TRUE(b.bar.At(0).newRow);
    EXPECT_EQ(b.bar.Count(), 7);
}

// Bands added together sit where the same bands added one at a time sit, those added hidden
// left out of the rows; a bar wider or narrower than its bands.
TEST(BandBar, BandsAddedTogetherArePlacedAsBandsAddedOneByOne)
{
    const bool rows[] = {false, false, true, false, false, true};
    const bool full[] = {false, true, false, false, false, true};
    const bool shown[] = {true, true, true, false, true, true};
    for (int width : {900, 160}) {
        CBandBar single, together;
        std::vector<CBandBar::NewBand> bands;
        for (uint32_t i = 0; i < 6; ++i) {
            // The label grows from one x to six, so natural widths differ and a swapped band would
            // show in the comparison.
            const QString text = QStringLiteral("band %1").arg(QString(int(i + 1), QLatin1Char('x')));
            AddBand(single, 60160 + i, new QLabel(text), rows[i], full[i]);
            bands.push_back({60160 + i, new QLabel(text), rows[i], full[i], shown[i]});
        }
        // Takes the band's index, while IsBandShown below takes its id.
        single.ShowBand(3, false);
        together.AddBands(bands);
        single.resize(width, single.sizeHint().height());
        together.resize(width, together.sizeHint().height());
        EXPECT_EQ(together.sizeHint(), single.sizeHint()) << width;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(together.At(i).id, single.At(i).id) << width << " band " << i;
            EXPECT_EQ(together.At(i).width, single.At(i).width) << width << " band " << i;
            EXPECT_EQ(together.IsBandShown(60160 + uint32_t(i)), shown[i]) << width << " band " << i;
            // Neither bar is shown, so isVisible would be false for every band; isHidden tells
            // only whether the widget itself was hidden.
            EXPECT_EQ(together.At(i).widget->isHidden(), !shown[i]) << width << " band " << i;
            if (shown[i])
                EXPECT_EQ(together.At(i).widget->geometry(), single.At(i).widget->geometry()) << width << " band " << i;
        }
    }
}

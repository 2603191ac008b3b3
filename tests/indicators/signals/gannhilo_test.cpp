// Gann HiLo Activator: identity and blocks, stored defaults and refused lengths, values against
// independently computed ones, texts, records, the pixels of its line.

#include "indicators/signals/gannhilo.h"

#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using GannHiLoTest = FamilyTest;

// Checks CGannHiLo, a line over the price that switches between an average low and an average
// high. Bars or Sample fill the shared series first, Calculated then gives the object its
// parameters and its values, and ExpectLine, the text getters or Painted read the result. Show
// supplies the view that cursor texts, painting and hit tests need. Stored defaults sit in the
// shared host and take effect at construction, so a test must store them before it creates the
// object.
TEST_F(GannHiLoTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CGannHiLo g(host);
    EXPECT_EQ(g.GetTypeId(), 44u);
    EXPECT_EQ(g.GetKindName(), QStringLiteral("Gann HiLo Activator"));
    EXPECT_EQ(g.GetName(), QStringLiteral("Gann HiLo Activator"));
    EXPECT_EQ(GetAtomName(g.GetShortNameAtom()), QStringLiteral("GannHiLo"));
    EXPECT_FALSE(g.HasOwnPane());
    EXPECT_EQ(g.GetLabel(), QStringLiteral("Period: 10"));
    EXPECT_EQ(g.GetLineName(0), QStringLiteral("Value"));
    // Comparing raw bytes pins the order and width of the fields as well as their values.
    EXPECT_EQ(Hex(g.ParamBytes()), QByteArray("00000000" "01000000" "02000000" "0a000000"));
    EXPECT_EQ(Hex(g.AppearanceBytes()), QByteArray("01000000" "f0f0f000" "00000000" "01000000" "0000ff00"));
}

// A stored default replaces the built-in length 10 only if it reaches as far as that field and
// holds 1 to 100000. Cut to 12 bytes, the block ends just before the length, so its 20 is lost and
// 10 stays.
TEST_F(GannHiLoTest, StoredDefaultsAndLengthsOutsideOneTo100000)
{
    struct Case {
        const char* what;
        QByteArray stored;
        int32_t length;
    };
    const Case cases[] = {
        {"16 bytes", Bytes(sGannHiLoParam{0, 1, 2, 20}), 20},
        {"12 bytes: the series only", Bytes(sGannHiLoParam{0, 5, 6, 20}).left(12), 10},
        {"length 0: refused", Bytes(sGannHiLoParam{0, 1, 2, 0}), 10},
        {"length 100001: refused", Bytes(sGannHiLoParam{0, 1, 2, 100001}), 10},
        {"length 100000", Bytes(sGannHiLoParam{0, 1, 2, 100000}), 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.defaults.clear();
        StoreDefault(QStringLiteral("GannHiLoParam"), c.stored.constData(), size_t(c.stored.size()));
        CGannHiLo g(host);
        EXPECT_EQ(g.Param().length, c.length);
        // A refused direct apply shows in the return value, while the constructor falls back to
        // 10.
        EXPECT_FALSE(g.ApplyParams(BlockBytes(sGannHiLoParam{0, 1, 2, -3})));
    }
}

// Simple averages of highs (HA) and lows (LA), the first bars over the bars so far; the line is
// LA until the data closes under LA, HA until it closes over HA (a short Python script).
TEST_F(GannHiLoTest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        std::vector<float> close, high, low;
        int32_t length;
        std::vector<float> expected;
    };
    // In the last case HA is 11 and LA is 9 on every bar. The close of 8 at bar 3 is under 9 and
    // moves the line to 11, the 10 at bar 4 lies between and keeps it there, and the 13 at bar 5
    // is over 11 and brings back 9.
    const Case cases[] = {
        {"length 3: rising throughout", kClose, kHigh, kLow, 3,
         {9.5f, 10, 10.333333f, 10.833333f, 11.333333f, 11.5f, 12.166667f, 12.5f, 13.333333f, 13.333333f}},
        {"length 2: the last bar closes under LA", kClose, kHigh, kLow, 2,
         {9.5f, 10, 10.75f, 11, 11.5f, 11.75f, 12.25f, 13, 13.5f, 15.5f}},
        {"between the averages keeps the state; undecided follows LA", {10, 10, 10, 8, 10, 13, 10},
         std::vector<float>(7, 11), std::vector<float>(7, 9), 2, {9, 9, 9, 11, 11, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bars(c.close, c.high, c.low, c.close);
        CGannHiLo g(host);
        Calculated(g, sGannHiLoParam{3, 1, 2, c.length});
        ExpectLine(g, 0, c.expected);
    }
}

TEST_F(GannHiLoTest, Texts)
{
    Sample();
    series.SetDigits(2);
    CGannHiLo g(host);
    Calculated(g, sGannHiLoParam{3, 1, 2, 2});
    EXPECT_EQ(g.GetLabel(), QStringLiteral("Period: 2"));
    // Bar 9 is the last sample bar and reads 15.5, as in the length 2 case above. Bar 10 is past
    // the data, so its text is empty.
    EXPECT_EQ(g.GetValueText(0, 9, 1), QStringLiteral("GannHiLo: 15.50"));
    EXPECT_EQ(g.GetValueText(0, 9, 0), QStringLiteral("15.50"));
    EXPECT_EQ(g.GetValueText(0, 10, 1), QString());
    auto view = Show(g, 0, 20);
    EXPECT_EQ(g.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()),
              QStringLiteral("Period: 2\nT\n\nValue: 10.75"));
}

TEST_F(GannHiLoTest, RecordsRoundTripAndUnsafeOnesAreRefused)
{
    CGannHiLo g(host);
    g.ApplyParams(BlockBytes(sGannHiLoParam{3, 1, 2, 14}));
    ExpectRecordRoundTrip(g);
    ExpectRecordsRefused<CGannHiLo>({Bytes(sGannHiLoParam{3, 1, 2, 0}), Bytes(sGannHiLoParam{3, 1, 2, 1 << 30})});
}

TEST_F(GannHiLoTest, PaintsItsLine)
{
    Bars(std::vector<float>(10, 5), std::vector<float>(10, 6), std::vector<float>(10, 4), std::vector<float>(10, 5));
    CGannHiLo g(host);
    Calculated(g, sGannHiLoParam{3, 1, 2, 3});  // between the averages: LA, 4
    auto view = Show(g, 0, 10);
    const QImage img = Painted(g, *view);
    // Sampled 3 pixels right of bar 5, where the line runs level because the next bar also reads
    // 4.
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(5), 1)) + 3, view->PriceToY(4.0f)), 0xFF0000u);
    EXPECT_EQ(g.CheckPoint(5, int(view->TimeToX(Minute(5), 1)), view->PriceToY(4.0f), view.get()), 1);
}

TEST_F(GannHiLoTest, MissingInputsLeaveTheOutput)
{
    // Each block spoils one series index and keeps the other two usable, so every input is tested
    // alone.
    ExpectMissingInputsLeaveOutputs<CGannHiLo>({sGannHiLoParam{99, 1, 2, 3}, sGannHiLoParam{3, 99, 2, 3}, sGannHiLoParam{3, 1, -1, 3}});
}

TEST_F(GannHiLoTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CGannHiLo>(); }

} // namespace
} // namespace kh::test

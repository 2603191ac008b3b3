// BW Alligator: identity and blocks, refused lengths and shifts, the three shifted smoothed
// averages against independently computed ones, texts, records, the pixels of its lines.

#include "indicators/signals/bwalligator.h"

#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using BWAlligatorTest = FamilyTest;

TEST_F(BWAlligatorTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CBWAlligator a(host);
    EXPECT_EQ(a.GetTypeId(), 27u);
    EXPECT_EQ(a.GetKindName(), QStringLiteral("BW Alligator"));
    EXPECT_EQ(GetAtomName(a.GetShortNameAtom()), QStringLiteral("BW Alligator"));
    EXPECT_FALSE(a.HasOwnPane());
    EXPECT_EQ(a.GetLabel(), QStringLiteral("[13, 8] + [8, 5] + [5, 3]"));
    EXPECT_EQ(a.GetLineName(2), QStringLiteral("Green Line"));
    EXPECT_EQ(Hex(a.ParamBytes()),
              QByteArray("05000000" "0d000000" "08000000" "05000000" "08000000" "05000000" "03000000"));
    EXPECT_EQ(Hex(a.AppearanceBytes()), QByteArray("01000000" "f0f0f000" "00000000" "00000040" "0000dc00"
                                                   "01000000" "f0f0f000" "00000000" "00000040" "dc000000"
                                                   "01000000" "f0f0f000" "00000000" "00000040" "00dc0000"));
    EXPECT_EQ(a.GetAppearanceSize(93), 60u);
}

TEST_F(BWAlligatorTest, LengthsAndShiftsThatWouldSizeBuffersAreRefused)
{
    const sBWAlligatorParam bad[] = {
        {5, {0, 8, 5}, {8, 5, 3}},
        {5, {13, -1, 5}, {8, 5, 3}},
        {5, {13, 8, 100001}, {8, 5, 3}},
        {5, {13, 8, 5}, {8, CIndicator::kMaxShift + 1, 3}},
        {5, {13, 8, 5}, {8, 5, -CIndicator::kMaxShift - 1}},
    };
    for (const sBWAlligatorParam& p : bad) {
        host.defaults.clear();
        StoreDefault(QStringLiteral("BWAlligatorParam"), &p, sizeof p);
        CBWAlligator a(host);
        EXPECT_EQ(a.Param().length[0], 13);
        EXPECT_EQ(a.Param().shift[1], 5);
        EXPECT_FALSE(a.ApplyParams(BlockBytes(p)));
    }
    ExpectRecordsRefused<CBWAlligator>({Bytes(bad[0]), Bytes(bad[3])});
}

// Smoothed averages of HL/2 (the first length − 1 bars pass through, then a simple average,
// then sum − previous + value): a short Python script; the first shift slots hold the first
// input, the average of bar i lands in slot i + shift (the textbook Alligator's forward shift).
TEST_F(BWAlligatorTest, ShiftedSmoothedAveragesAgainstTheFormula)
{
    Sample();
    CBWAlligator a(host);
    Calculated(a, sBWAlligatorParam{CTestBars::kMedian, {3, 2, 1}, {2, 1, 0}});
    ExpectLine(a, 0, {10.25f, 10.25f, 10.25f, 11.5f, 11.25f, 11.416667f, 11.944444f, 12.12963f, 12.753086f, 13.085391f,
                      13.723594f, 13.815728f});
    ExpectLine(a, 1, {10.25f, 10.25f, 10.875f, 11.4375f, 11.59375f, 12.296875f, 12.398438f, 13.199219f, 13.474609f,
                      14.237305f, 14.118652f});
    ExpectLine(a, 2, {10.25f, 11.5f, 12, 11.75f, 13, 12.5f, 14, 13.75f, 15, 14});
    ExpectLine(a, 7, {10.25f, 10.25f, 10.25f, 11.5f});  // any other index: blue
    EXPECT_EQ(a.GetLabel(), QStringLiteral("[3, 2] + [2, 1] + [1, 0]"));
}

TEST_F(BWAlligatorTest, Texts)
{
    Sample();
    series.SetDigits(2);
    CBWAlligator a(host);
    Calculated(a, sBWAlligatorParam{CTestBars::kMedian, {3, 2, 1}, {2, 1, 0}});
    EXPECT_EQ(a.GetValueText(0, 3, 1), QStringLiteral("BW All [Blue]: 11.50"));
    EXPECT_EQ(a.GetValueText(1, 3, 1), QStringLiteral("  [Red]: 11.44"));
    EXPECT_EQ(a.GetValueText(2, 3, 1), QStringLiteral("  [Green]: 11.75"));
    EXPECT_EQ(a.GetValueText(2, 3, 0), QStringLiteral("11.75"));
    EXPECT_EQ(a.GetValueText(0, 10, 1), QString());
    auto view = Show(a, 0, 20);
    EXPECT_EQ(a.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()),
              QStringLiteral("T\n[3, 2] + [2, 1] + [1, 0]\n\nGreen Line: 11.75\nRed Line: 11.44\nBlue Line: 11.50"));
}

// A line shifted back has no values of its own at the last bars: the texts read there show the
// value the line ends with, not 0.
TEST_F(BWAlligatorTest, ALineShiftedBackEndsWithItsLastValue)
{
    Sample();
    series.SetDigits(2);
    CBWAlligator a(host);
    Calculated(a, sBWAlligatorParam{CTestBars::kMedian, {3, 2, 1}, {-2, 0, 0}});
    for (int bar : {8, 9})
        EXPECT_EQ(a.GetValueText(0, bar, 0), a.GetValueText(0, 7, 0)) << bar;
    EXPECT_NE(a.GetValueText(0, 9, 0), QStringLiteral("0.00"));
    EXPECT_EQ(a.GetLastValueText(0, 0), a.GetValueText(0, 7, 0));
}

TEST_F(BWAlligatorTest, RecordsRoundTrip)
{
    CBWAlligator a(host);
    a.ApplyParams(BlockBytes(sBWAlligatorParam{5, {21, 13, 8}, {13, 8, 5}}));
    ExpectRecordRoundTrip(a);
}

TEST_F(BWAlligatorTest, PaintsItsThreeLines)
{
    Bars(std::vector<float>(10, 5), std::vector<float>(10, 6), std::vector<float>(10, 4), std::vector<float>(10, 5));
    sBWAlligatorLook look;
    look.line[0].lineColor = 0x0000FF;
    look.line[1].lineColor = 0x00FF00;
    look.line[2].lineColor = 0xFF0000;
    StoreDefault(QStringLiteral("BWAlligatorAppearance"), &look, sizeof look);
    // Constant input: each line at 5; the pane's scale puts them on one row, so draw each alone.
    for (int line = 0; line < 3; ++line) {
        SCOPED_TRACE(line);
        sBWAlligatorLook only = look;
        for (int l = 0; l < 3; ++l)
            only.line[l].penStyle = l == line ? 0 : 5;
        host.defaults.clear();
        StoreDefault(QStringLiteral("BWAlligatorAppearance"), &only, sizeof only);
        CBWAlligator a(host);
        Calculated(a, sBWAlligatorParam{CTestBars::kClose, {3, 2, 1}, {2, 1, 0}});
        auto view = Show(a, 0, 10);
        const QImage img = Painted(a, *view);
        EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(5), 1)) + 3, view->PriceToY(5.0f)), look.line[line].lineColor);
        EXPECT_EQ(a.CheckPoint(5, int(view->TimeToX(Minute(5), 1)), view->PriceToY(5.0f), view.get()), 1);
        EXPECT_EQ(a.CheckPoint(9, int(view->TimeToX(Minute(9), 1)), view->PriceToY(5.0f), view.get()), 0)
            << "no hit at the last bar";
    }
}

// A line shifted forward runs past the last bar into the future area as far as its shift, and no
// further.
TEST_F(BWAlligatorTest, ShiftedLinesRunPastTheLastBarAsFarAsTheirShift)
{
    Bars(std::vector<float>(10, 5), std::vector<float>(10, 6), std::vector<float>(10, 4), std::vector<float>(10, 5));
    const int shifts[] = {4, 2, 0};
    for (int line = 0; line < 3; ++line) {
        SCOPED_TRACE(line);
        sBWAlligatorLook only;
        for (int l = 0; l < 3; ++l)
            only.line[l].penStyle = l == line ? 0 : 5;
        host.defaults.clear();
        StoreDefault(QStringLiteral("BWAlligatorAppearance"), &only, sizeof only);
        CBWAlligator a(host);
        Calculated(a, sBWAlligatorParam{CTestBars::kClose, {3, 2, 1}, {shifts[0], shifts[1], shifts[2]}});
        auto view = Show(a, 0, 10);
        const QImage img = Painted(a, *view);
        const int y = view->PriceToY(5.0f), s = shifts[line];
        // The end of the line: the last bar, or the shift's last bar after it.
        const int end = s > 0 ? int(view->TimeToXEx(Minute(9), 1, s - 1)) : int(view->TimeToX(Minute(9), 1));
        EXPECT_EQ(PixelAt(img, end - 3, y), only.line[line].lineColor);
        EXPECT_EQ(PixelAt(img, end + 8, y), 0xFFFFFFu);
    }
}

TEST_F(BWAlligatorTest, MissingInputLeavesTheOutput)
{
    ExpectMissingInputsLeaveOutputs<CBWAlligator>({sBWAlligatorParam{99, {3, 2, 1}, {0, 0, 0}}});
}

TEST_F(BWAlligatorTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CBWAlligator>(); }

} // namespace
} // namespace kh::test

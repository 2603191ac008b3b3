// Trend Signals and Trend Signals Modified: identity and blocks, refused blocks, the two shifted
// range levels against independently computed ones, the Buy/Sell glyphs (alternating, ahead
// markers, hit rectangles), texts and records with the ahead code.

#include <QPainter>

#include "chart/model/gdi.h"
#include "indicators/signals/trendsignals.h"
#include "indicators/signals/trendsignalsm.h"

#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using TrendSignalsTest = FamilyTest;

sTrendSignalsParam Block(int32_t ssp, int32_t moveYlo, int32_t moveBlu, double kmax, int32_t smooth = 0)
{
    sTrendSignalsParam p;
    p.ssp = ssp;
    p.moveYlo = moveYlo;
    p.moveBlu = moveBlu;
    p.kmax = kmax;
    p.smooth = smooth;
    return p;
}

// Up to 16, down to 8, up again: Buy at bar 1, Sell at 5, Buy at 9 with SSP 2 and shifts 3 / 1.
const std::vector<float> kWaveHigh = {10, 10, 10, 12, 14, 16, 14, 12, 10, 8, 10, 12};
const std::vector<float> kWaveLow = {9, 9, 9, 11, 13, 15, 13, 11, 9, 7, 9, 11};

TEST_F(TrendSignalsTest, NewObjectsHaveTheirIdentityAndBuiltInBlocks)
{
    CTrendSignals t(host);
    EXPECT_EQ(t.GetTypeId(), 34u);
    EXPECT_EQ(t.GetKindName(), QStringLiteral("Trend Signals"));
    EXPECT_EQ(GetAtomName(t.GetShortNameAtom()), QStringLiteral("TrendSignals"));
    EXPECT_EQ(t.GetLabel(), QString());
    EXPECT_EQ(t.GetLineName(1), QStringLiteral("Value 2"));
    EXPECT_EQ(Hex(t.ParamBytes()), QByteArray("01000000" "02000000" "d0070000" "06000000" "01000000" "09000000"
                                              "9a9999999999f93f" "cdcccccccc4c4940" "00000000" "00000000"));
    EXPECT_EQ(Hex(t.AppearanceBytes()), QByteArray("0000c800" "c8000000"));
    EXPECT_EQ(t.GetColor(), kNoColor);
    t.SetSource(&series, CTestBars::kClose);
    EXPECT_EQ(t.GetSourceSeries(0), 1);
    EXPECT_EQ(t.GetSourceSeries(1), 2);
    CTrendSignalsM m(host);
    EXPECT_EQ(m.GetTypeId(), 37u);
    EXPECT_EQ(m.GetKindName(), QStringLiteral("Trend Signals Modified"));
    EXPECT_EQ(GetAtomName(m.GetShortNameAtom()), QStringLiteral("TrendSignalsM"));
    EXPECT_EQ(m.Param().smooth, 20);
}

TEST_F(TrendSignalsTest, BlocksThatWouldSizeLoopsAreRefused)
{
    const sTrendSignalsParam bad[] = {Block(0, 6, 1, 50), Block(100001, 6, 1, 50), Block(9, 750 + 100001, 1, 50),
                                      Block(9, -100001, 1, 50), Block(9, 6, 100001, 50), Block(9, 6, 1, 50, -1)};
    for (const sTrendSignalsParam& p : bad) {
        CTrendSignals t(host);
        EXPECT_FALSE(t.ApplyParams(BlockBytes(p)));
    }
    ExpectRecordsRefused<CTrendSignals>({Bytes(bad[0]), Bytes(bad[3])});
    ExpectRecordsRefused<CTrendSignalsM>({Bytes(bad[5])});
}

// Level = HH − (HH − LL)·Kmax/100 over SSP bars (the first bars over the bars so far), line k
// at bar j the level of bar j + shift_k − 1, the last level past the end: a short Python script.
// Hull of length 1 is the series itself, so Modified with Smooth 1 gives the plain lines.
TEST_F(TrendSignalsTest, LinesAgainstTheFormula)
{
    struct Case {
        const char* what;
        sTrendSignalsParam p;
        std::vector<float> line1, line2;
    };
    const Case cases[] = {
        {"SSP 3, shifts 2 / 1, 50 %", Block(3, 2, 1, 50),
         {11, 11.25f, 11.75f, 12.5f, 12.5f, 13.25f, 13.25f, 14.5f, 14.5f, 14.5f},
         {10.25f, 11, 11.25f, 11.75f, 12.5f, 12.5f, 13.25f, 13.25f, 14.5f, 14.5f}},
        {"SSP 3, shifts 1 / 3, 25 %", Block(3, 1, 3, 25),
         {10.625f, 11.75f, 12.125f, 12.375f, 13.25f, 13.25f, 14.125f, 14.125f, 15.25f, 15.25f},
         {12.125f, 12.375f, 13.25f, 13.25f, 14.125f, 14.125f, 15.25f, 15.25f, 15.25f, 15.25f}},
        {"the ahead code: 752 is shift 2", Block(3, 752, 1, 50),
         {11, 11.25f, 11.75f, 12.5f, 12.5f, 13.25f, 13.25f, 14.5f, 14.5f, 14.5f},
         {10.25f, 11, 11.25f, 11.75f, 12.5f, 12.5f, 13.25f, 13.25f, 14.5f, 14.5f}},
        {"fewer bars than SSP + 1: zeros", Block(10, 2, 1, 50), std::vector<float>(10, 0), std::vector<float>(10, 0)},
        {"shift 0 leaves the first bar 0", Block(3, 0, 1, 50),
         {0, 10.25f, 11, 11.25f, 11.75f, 12.5f, 12.5f, 13.25f, 13.25f, 14.5f},
         {10.25f, 11, 11.25f, 11.75f, 12.5f, 12.5f, 13.25f, 13.25f, 14.5f, 14.5f}},
        // The steps run to SSP + N + shift 1: a shift 1 below 0 leaves the first bars of line 1
        // at 0 and, with a larger shift 2, the last bars of line 2.
        {"shifts -2 / 8", Block(3, -2, 8, 50), {0, 0, 0, 10.25f, 11, 11.25f, 11.75f, 12.5f, 12.5f, 13.25f},
         {13.25f, 14.5f, 14.5f, 14.5f, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample();
        CTrendSignals t(host);
        Calculated(t, c.p);
        ExpectLine(t, 0, c.line1);
        ExpectLine(t, 1, c.line2);
        if (c.p.moveYlo > 750)
            continue;
        CTrendSignalsM m(host);
        sTrendSignalsParam smooth1 = c.p;
        smooth1.smooth = 1;
        Calculated(m, smooth1);
        ExpectLine(m, 0, c.line1);
        ExpectLine(m, 1, c.line2);
    }
}

TEST_F(TrendSignalsTest, Texts)
{
    Sample();
    series.SetDigits(2);
    CTrendSignals t(host);
    Calculated(t, Block(3, 2, 1, 50));
    EXPECT_EQ(t.GetValueText(0, 1, 1), QStringLiteral("TSig [L1]: 11.25"));
    EXPECT_EQ(t.GetValueText(1, 1, 1), QStringLiteral("TSig [L2]: 11.00"));
    EXPECT_EQ(t.GetValueText(5, 1, 0), QStringLiteral("11.25"));
    EXPECT_EQ(t.GetValueText(0, 10, 1), QString());
    auto view = Show(t, 0, 20);
    EXPECT_EQ(t.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()), QStringLiteral("11.25\n11.00"));
    CTrendSignalsM m(host);
    Calculated(m, Block(3, 2, 1, 50, 1));
    EXPECT_EQ(m.GetValueText(1, 1, 1), QStringLiteral("TSigM [L2]: 11.00"));
}

// The plain kind keeps moveYlo as stored: 756 means shift 6 with the ahead markers, written
// and read back as 756; the Modified kind takes 756 as a plain shift.
TEST_F(TrendSignalsTest, RecordsKeepTheAheadCode)
{
    CTrendSignals t(host);
    ASSERT_TRUE(t.ApplyParams(BlockBytes(Block(9, 756, 1, 50.6))));
    EXPECT_TRUE(t.Ahead(t.Param()));
    EXPECT_EQ(t.Shift1(t.Param()), 6);
    ExpectRecordRoundTrip(t);
    CTrendSignalsM m(host);
    ASSERT_TRUE(m.ApplyParams(BlockBytes(Block(9, 756, 1, 50.6, 20))));
    EXPECT_FALSE(m.Ahead(m.Param()));
    EXPECT_EQ(m.Shift1(m.Param()), 756);
    ExpectRecordRoundTrip(m);
}

TEST_F(TrendSignalsTest, AlternatingGlyphsWithAheadMarkersAndHitRectangles)
{
    for (int32_t moveYlo : {3, 753}) {
        SCOPED_TRACE(moveYlo);
        Bars(kWaveLow, kWaveHigh, kWaveLow, kWaveLow);
        CTrendSignals t(host);
        Calculated(t, Block(2, moveYlo, 1, 50));
        auto view = Show(t, 0, 20);
        const QImage img = Painted(t, *view);
        for (int bar : {1, 9}) {
            SCOPED_TRACE(bar);
            const int x = int(view->TimeToX(Minute(bar), 1)), yLow = view->PriceToY(kWaveLow[size_t(bar)]);
            EXPECT_EQ(PixelAt(img, x, yLow + 7), 0xC80000u) << "Buy arrow under the low";
            EXPECT_EQ(t.CheckPoint(bar, x, yLow + 10, view.get()), 1);
        }
        const int x5 = int(view->TimeToX(Minute(5), 1)), yHigh = view->PriceToY(kWaveHigh[5]);
        EXPECT_EQ(PixelAt(img, x5, yHigh - 7), 0x0000C8u) << "Sell arrow over the high";
        EXPECT_EQ(t.CheckPoint(5, x5, yHigh - 20, view.get()), 1);
        EXPECT_EQ(t.CheckPoint(3, int(view->TimeToX(Minute(3), 1)), view->PriceToY(kWaveLow[3]) + 10, view.get()), 0);
        // The ahead marker of the Buy at bar 1 sits under the low of bar 1 + 3.
        const int x4 = int(view->TimeToX(Minute(4), 1)), y4 = view->PriceToY(kWaveLow[4]) + 10;
        EXPECT_EQ(PixelAt(img, x4, y4 - 3), moveYlo > 750 ? 0xC80000u : 0xFFFFFFu);
    }
}

// Their lines are never drawn, so the selected view marks nothing on them at the cursor's bar.
TEST_F(TrendSignalsTest, NoSelectionSquaresOnTheHiddenLines)
{
    Bars(kWaveLow, kWaveHigh, kWaveLow, kWaveLow);
    CTrendSignals plain(host);
    CTrendSignalsM modified(host);
    for (CKitIndicator* t : std::initializer_list<CKitIndicator*>{&plain, &modified}) {
        SCOPED_TRACE(t->GetTypeId());
        Calculated(*t, Block(2, 3, 1, 50, 2));
        auto view = Show(*t, 0, 20);
        view->SetSelected(true);
        QImage img(400, 200, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            Gdi dc(p);
            dc.SelectPen(GdiPen::Solid(0x0000FF));
            view->DrawSelectionMarks(0, 100, Minute(6), dc);
        }
        for (int y = 0; y < img.height(); ++y)
            for (int x = 90; x <= 110; ++x)
                ASSERT_EQ(PixelAt(img, x, y), 0xFFFFFFu) << x << "," << y;
    }
}

TEST_F(TrendSignalsTest, EqualShiftsGiveNoSignal)
{
    Bars(kWaveLow, kWaveHigh, kWaveLow, kWaveLow);
    CTrendSignals t(host);
    Calculated(t, Block(2, 2, 2, 50));
    auto view = Show(t, 0, 20);
    const QImage img = Painted(t, *view);
    for (int bar = 0; bar < 12; ++bar) {
        const int x = int(view->TimeToX(Minute(bar), 1));
        EXPECT_EQ(t.CheckPoint(bar, x, view->PriceToY(kWaveLow[size_t(bar)]) + 10, view.get()), 0) << bar;
        EXPECT_EQ(t.CheckPoint(bar, x, view->PriceToY(kWaveHigh[size_t(bar)]) - 20, view.get()), 0) << bar;
    }
}

TEST_F(TrendSignalsTest, MissingInputsLeaveTheOutput)
{
    sTrendSignalsParam p = Block(3, 2, 1, 50);
    p.high = 99;
    ExpectMissingInputsLeaveOutputs<CTrendSignals>({p});
    p.high = 1;
    p.low = -1;
    ExpectMissingInputsLeaveOutputs<CTrendSignalsM>({p});
}

TEST_F(TrendSignalsTest, DegenerateBarsStayInsideTheOutput)
{
    ExpectDegenerateBarsHarmless<CTrendSignals>();
    ExpectDegenerateBarsHarmless<CTrendSignalsM>();
}

} // namespace
} // namespace kh::test

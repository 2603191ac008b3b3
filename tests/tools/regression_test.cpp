// The regression lines: the fit alone against exact least squares, the line and its channel
// painted from the host's closes, hit tests and drops as tables, the class record at each
// version gate pinned byte for byte, and ranges that give no fit.
//
// The expected fits were computed apart from the program: exact rational least squares (Python's
// fractions, centred form) over the same single-precision inputs, printed to nine digits.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/model/objectrecord.h"
#include "core/kit/helpers.h"
#include "tools/regression.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

// Checks the fit on its own, then the tool as it is placed, painted, hit, dragged, loaded and
// saved. The painting tests share one fixture in which the tool is built on one host and its view
// on a second host that supplies the closes. Painting is what runs the fit and writes the anchor
// prices, so a test first places anchors, then shows the tool, and only then reads prices, pixels
// or hits. A drag needs a hit test before it, because that call records which part is held. The
// record tests skip painting and compare bytes built by hand with what the tool loads and saves.
float Ulps4(float magnitude) { return 4 * (std::nextafter(magnitude, INFINITY) - magnitude); }

TEST(RegressionFit, AgreesWithExactLeastSquares)
{
    struct Row {
        const char* what;
        std::vector<float> values;
        float slope, intercept, deviation, start, end;
    };
    std::vector<float> fx, negative, index;
    // Multiplying by one number and taking the remainder by a prime scatters the closes but gives
    // the same ones on each run: 37k mod 11 starts 4, 8, 1. The sum is formed in double and
    // rounded once to float, and the expected figures belong to those rounded inputs.
    for (int k = 1; k <= 20; ++k)
        fx.push_back(float(1.3 + 0.001 * ((k * 37) % 11) - 0.0005 * k));
    for (int k = 1; k <= 12; ++k)
        negative.push_back(float(-5 + 0.25 * ((k * 13) % 7)));
    for (int k = 1; k <= 40; ++k)
        index.push_back(float(18250 + 7.5 * ((k * 29) % 17) + 3 * k));
    // Bars count from 1, so start is intercept + slope and end is intercept + n x slope. Zigzag:
    // the mean is 2 and the slope ((1-2)(-1) + (2-2)(1)) / 2 = 0.5, so the intercept is 2 - 0.5 x
    // 2 = 1. The line reads 1.5, 2, 2.5 and the closes miss it by 0.5, 1 and 0.5; deviation is the
    // largest miss, 1, not a standard deviation.
    const Row rows[] = {
        {"rising by one", {1, 2, 3, 4, 5}, 1, 0, 0, 1, 5},
        {"zigzag", {1, 3, 2}, 0.5f, 1, 1, 1.5f, 2.5f},
        {"two bars", {1.25f, 1.5f}, 0.25f, 1, 0, 1.25f, 1.5f},
        {"identical prices", std::vector<float>(7, 1.3f), 0, 1.29999995f, 0, 1.29999995f, 1.29999995f},
        {"currency pair", fx, -0.000478195875f, 1.30492106f, 0.00516091003f, 1.30444286f, 1.29535714f},
        {"negative prices", negative, -0.0358391608f, -3.91287879f, 0.836247086f, -3.94871795f, -4.34294872f},
        {"index in thousands", index, 2.74530957f, 18315.2212f, 60.8914165f, 18317.9665f, 18425.0335f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Starting at 1 keeps the tolerance from shrinking below four float steps at 1, about
        // 4.8e-7. For the index row the step near 18400 is 1/512, which allows about 0.0078.
        float top = 1;
        for (float v : r.values)
            top = std::max(top, std::abs(v));
        const float tol = Ulps4(top);
        const std::optional<sRegressionFit> fit = FitRegression(r.values);
        // Must be fatal: the lines below dereference the optional.
        ASSERT_TRUE(fit);
        EXPECT_NEAR(fit->slope, r.slope, tol);
        EXPECT_NEAR(fit->intercept, r.intercept, tol);
        EXPECT_NEAR(fit->deviation, r.deviation, tol);
        EXPECT_NEAR(fit->start, r.start, tol);
        EXPECT_NEAR(fit->end, r.end, tol);
    }
}

TEST(RegressionFit, NoFitWithoutTwoFiniteValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // One bad value refuses the whole range: {1, inf, 2} still holds two finite values and gives
    // no fit. In the last case the inputs are finite but the result is not: the mean is 1e38 and
    // the slope 0, so the middle value lies 4e38 from the line, beyond the float maximum of about
    // 3.4e38.
    const std::vector<std::vector<float>> cases = {{}, {1.3f}, {nan, 1}, {1, inf, 2}, {3e38f, -3e38f, 3e38f}};
    for (const auto& values : cases)
        EXPECT_FALSE(FitRegression(values)) << values.size();
}

// The chart finds the fixture's bars as the tool's host.
class HostChart : public FakeChart {
public:
    // Ignores the scale asked for, so a test chooses what the tool finds by setting the pointer
    // alone.
    CChartObject* FindSeriesOfScale(ATOM) const override { return series; }
    CChartObject* series = nullptr;
};

// Closes of 50, with 10, 30, 20 at bars 5, 6, 7: the fit over them runs from 15 to 25 and lies
// 10 from the middle close.
struct RegressionFixture : ToolFixture {
    HostChart host2;
    CToolRegression tool{host};
    // Declared after the host and the tool, so it is destroyed before both of them.
    std::unique_ptr<CChartObjectView> view;

    RegressionFixture()
    {
        std::vector<float> closes(20, 50);
        closes[5] = 10;
        closes[6] = 30;
        closes[7] = 20;
        Bars(closes);
        // The second host takes over the bar times and width, so X() and the painted view place a
        // bar at the same x.
        host2.times = chart.times;
        host2.barWidth = chart.barWidth;
        host2.series = &series;
    }
    void Make(int from, int to, bool extendRight = false, double width = 1.0)
    {
        // The prices go in as 0 on purpose: a 15 or 25 read later can only have come from the fit.
        tool.AddPoint(Minute(from), 0, -1);
        tool.AddPoint(Minute(to), 0, -1);
        // Read after the points are added, because the whole block is applied again below and an
        // earlier copy would put back the old anchor times.
        sRegressionParam p = tool.Param();
        p.extendRight = extendRight;
        p.channelWidth = width;
        tool.ApplyParams({reinterpret_cast<const uint8_t*>(&p), sizeof p});
        Show();
    }
    void Show(bool selected = false)
    {
        // Made on host2, not on the tool's own host, since host2 is the one that hands out the
        // closes.
        view = tool.CreateView(&host2);
        FixInPane(*view, pane, 0, 100);
        // The tests turn prices into pixels after painting, so the scale has to stay at 0 to 100.
        view->GetScale()->LockRange();
        const std::vector<uint8_t> block = tool.NewAppearance(0);
        view->SetAppearance(block.data(), uint32_t(block.size()));
        view->SetSelected(selected);
        // This paint also runs the fit, so the anchor prices are up to date once Show returns.
        image = Painted(tool, *view);
    }
    int X(int bar) const { return int(host2.TimeToBarCentreX(Minute(bar), 0)); }
};

TEST(RegressionLines, PaintFitsTheClosesAndDrawsTheChannelInItsColour)
{
    RegressionFixture f;
    EXPECT_EQ(f.tool.GetPriceAtCurrentTime(0), 0.0f) << "no anchors yet";
    f.Make(5, 7, false, 2.0);
    ASSERT_TRUE(f.tool.LastFit());
    EXPECT_FLOAT_EQ(f.tool.Price(1), 15);
    EXPECT_FLOAT_EQ(f.tool.Price(2), 25);
    EXPECT_FLOAT_EQ(f.tool.LastFit()->deviation, 10);
    // At bar 6 the line stands at 20, the channel 2 x 10 above and below.
    const int x = f.X(6);
    EXPECT_EQ(PixelAt(f.image, x, f.view->PriceToY(20)), 0x004080u);
    EXPECT_EQ(PixelAt(f.image, x, f.view->PriceToY(40)), 0x004080u);
    // Price 0 is the foot of the pane's range, so the lower channel line is sampled one pixel
    // higher.
    EXPECT_EQ(PixelAt(f.image, x, f.view->PriceToY(0) - 1), 0x004080u);
    EXPECT_EQ(PixelAt(f.image, x, f.view->PriceToY(30)), 0xFFFFFFu) << "the close itself is not drawn";
    // Without extension nothing right of anchor 2.
    EXPECT_EQ(PixelAt(f.image, f.X(9), f.view->PriceToY(35)), 0xFFFFFFu);
    // From 15 to 25 over two bars is 5 a bar, and the cursor text at bar 6 therefore reads 15 + 5
    // = 20.
    EXPECT_DOUBLE_EQ(f.tool.Speed(), 5.0);
    EXPECT_EQ(f.tool.GetCursorValueAsText(QStringLiteral("T"), Minute(6), f.view.get()),
              QStringLiteral("T\n\nPrice: 20.0000\nSpeed: 5.00000/bar"));
    // The fixture has 20 bars, so the last is bar 19, 14 bars after anchor 1: 15 + 70 = 85. The
    // price is projected past anchor 2 even though the line is not extended.
    EXPECT_FLOAT_EQ(f.tool.GetPriceAtCurrentTime(0), 15 + 14 * 5.0f);
    // Despite its name this gives the earlier anchor's time; the later one comes from GetEndTime.
    EXPECT_EQ(f.tool.GetLastTime(), Minute(5));
    EXPECT_EQ(f.tool.GetEndTime(), Minute(7));
}

TEST(RegressionLines, ExtendedLineRunsToThePlotEnd)
{
    RegressionFixture f;
    f.Make(5, 7, true);
    // Bar 9 (x 190): 15 + 4 x 5.
    EXPECT_EQ(PixelAt(f.image, f.X(9), f.view->PriceToY(35)), 0x004080u);
    EXPECT_GT(f.tool.GetEndTime(), Minute(7));
}

TEST(RegressionLines, SecondClickEarlierSwapsTheAnchorsWithTheirSnapCodes)
{
    ToolFixture f;
    CToolRegression t(f.host);
    // AddPoint returns true only when the tool is complete, here on the second click. IsAnchored
    // is true just between the two clicks.
    EXPECT_FALSE(t.AddPoint(Minute(8), 55, 1));
    EXPECT_TRUE(t.IsAnchored());
    EXPECT_TRUE(t.AddPoint(Minute(3), 45, 2));
    EXPECT_EQ(t.Time(1), Minute(3));
    EXPECT_EQ(t.Attach(1), 2);
    EXPECT_EQ(t.Time(2), Minute(8));
    EXPECT_EQ(t.Price(2), 55);
    EXPECT_EQ(t.Attach(2), 1);
    EXPECT_FALSE(t.IsAnchored());
}

TEST(RegressionLines, HitTestTable)
{
    // Anchors at bars 5 (x 110, price 15) and 7 (x 150, price 25).
    struct Row {
        const char* what;
        bool extendRight;
        int dx;    // from anchor 1's x
        int dy;    // from the line's y at that x
        int part;  // -1 a miss
    };
    // dy counts from the sloping line, not from the anchor. The line rises 1 pixel for every 2
    // across, so 6 left of anchor 1 it lies 3 lower, and dy 3 makes 6 under the anchor, the corner
    // of its square. The reach is uneven: 6 pixels left of anchor 1 still hit, while 1 right of
    // anchor 2 misses unless the line is extended.
    const Row rows[] = {
        {"on anchor 1", false, 0, 0, 1},
        {"corner of anchor 1's square (6 left, 6 under it)", false, -6, 3, 1},
        {"6 left of anchor 1", false, -6, 0, 1},
        {"7 left of anchor 1 misses", false, -7, 0, -1},
        {"on anchor 2", false, 40, 0, 2},
        {"1 right of anchor 2 misses", false, 41, 0, -1},
        {"right of anchor 2 with extension hits the line", true, 100, 0, 0},
        {"middle of the line", false, 20, 0, 0},
        {"6 under the line", false, 20, 6, 0},
        {"7 under the line misses", false, 20, 7, -1},
        {"right of the plot misses", true, 300, 0, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        RegressionFixture f;
        f.Make(5, 7, r.extendRight);
        // Unrounded y values keep the slope exact; the rounding happens once, when the test point
        // is formed.
        const float x1 = float(f.X(5)), y1 = f.view->PriceToYf(15), y2 = f.view->PriceToYf(25);
        const float slope = (y2 - y1) / (float(f.X(7)) - x1);
        const int x = int(x1) + r.dx, y = int(std::lround(y1 + float(r.dx) * slope)) + r.dy;
        const int hit = f.tool.CheckPoint(0, x, y, f.view.get());
        // HitPart is asked only after a hit, and -1 stands for a miss because 0 already means the
        // line itself.
        EXPECT_EQ(hit ? f.tool.HitPart() : -1, r.part) << x << "," << y;
    }
}

TEST(RegressionLines, DropsMoveTheHeldPartAndKeepAnchorOneTheEarlier)
{
    struct Row {
        const char* what;
        int part;
        int dx, dy;
        int dropBar;
        FILETIME t1, t2;
        int attach1, attach2;
    };
    // The whole tool moves by the mouse distance, 40 pixels or two bars, and its drop bar of 0
    // plays no part. A single anchor goes to the drop bar instead. When it passes the other anchor
    // the two change places with their snap codes: anchor 1 dropped at bar 12 leaves bar 7 with
    // code 1 first and bar 12 with code 2 second.
    const Row rows[] = {
        {"whole tool two bars right", 0, 40, -20, 0, Minute(7), Minute(9), -1, -1},
        {"anchor 2 to bar 9 takes the snap code", 2, 0, 0, 9, Minute(5), Minute(9), 1, 2},
        {"anchor 2 dropped before anchor 1 becomes anchor 1", 2, 0, 0, 2, Minute(2), Minute(5), 2, 1},
        {"anchor 1 dropped after anchor 2 becomes anchor 2", 1, 0, 0, 12, Minute(7), Minute(12), 1, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        RegressionFixture f;
        f.Make(5, 7);
        // Both codes start at 1, so the 2 of a dropped anchor and the -1 of a moved tool can be
        // told from a code left alone.
        f.tool.SetAttach(1, 1);
        f.tool.SetAttach(2, 1);
        const int gx = r.part == 2 ? f.X(7) : r.part == 1 ? f.X(5) : f.X(6);
        const int gy = f.view->PriceToY(r.part == 2 ? 25 : r.part == 1 ? 15 : 20);
        // Has to come before BeginDrag, since it sets the part that the drag then moves.
        ASSERT_TRUE(f.tool.CheckPoint(0, gx, gy, f.view.get()));
        ASSERT_EQ(f.tool.HitPart(), r.part);
        f.tool.BeginDrag(gx, gy);
        f.tool.MoveTo(gx + r.dx, gy + r.dy, Minute(r.dropBar), 33, f.view.get(), 2);
        EXPECT_EQ(f.tool.Time(1), r.t1);
        EXPECT_EQ(f.tool.Time(2), r.t2);
        EXPECT_EQ(f.tool.Attach(1), r.attach1);
        EXPECT_EQ(f.tool.Attach(2), r.attach2);
        // Checked before the next paint, which fits again: closes 20, 50, 50 at bars 7 to 9 give
        // 25 to 55, a difference of 30 rather than 10.
        if (r.part == 0)
            EXPECT_NEAR(f.tool.Price(2) - f.tool.Price(1), 10, 1e-4);
        // Painted again, the fit over the new range gives finite prices.
        f.Painted(f.tool, *f.view);
        EXPECT_TRUE(std::isfinite(f.tool.Price(1)) && std::isfinite(f.tool.Price(2)));
    }
}

TEST(RegressionLines, RangeOfOneBarKeepsItsPricesAndDrawsNoChannel)
{
    RegressionFixture f;
    f.Make(6, 6);
    EXPECT_FALSE(f.tool.LastFit());
    // The close at bar 6 is 30, so a price of 0 shows that the anchor was left as placed.
    EXPECT_EQ(f.tool.Price(1), 0);
    EXPECT_EQ(f.tool.Price(2), 0);
    EXPECT_TRUE(f.tool.CheckPoint(0, f.X(6), f.view->PriceToY(0), f.view.get())) << "still drawn, still found";
}

TEST(RegressionLines, NothingDrawnOffTheHostsBarsOrWithoutItsCloses)
{
    {
        RegressionFixture f;
        f.tool.AddPoint(Minute(5), 40, -1);
        f.tool.AddPoint(Minute(500), 60, -1);  // after the last bar
        f.Show();
        EXPECT_FALSE(f.tool.CheckPoint(0, f.X(5), f.view->PriceToY(40), f.view.get()));
        EXPECT_EQ(f.tool.Price(1), 40) << "the anchors stay as placed";
        // Without a fit the answer is 0, although the anchors hold 40 and 60.
        EXPECT_EQ(f.tool.GetPriceAtCurrentTime(0), 0.0f);
    }
    {
        // A host of one output line: no closes to fit.
        RegressionFixture f;
        CTestSeries line(f.host);
        line.SetBars(f.chart.times, std::vector<float>(20, 50));
        f.host2.series = &line;
        f.Make(5, 7);
        EXPECT_FALSE(f.tool.CheckPoint(0, f.X(5), f.view->PriceToY(0), f.view.get()));
    }
}

// The class record as hand-laid bytes: parameter block, name, the gated periods and snap codes, digits.
QByteArray RegressionRecord(int version, float price1 = 15, double width = 2.5)
{
    sRegressionParam p;
    p.time1 = Minute(5);
    p.price1 = price1;
    p.time2 = Minute(7);
    p.price2 = 25;
    p.extendLeft = 1;
    p.extendRight = 0;
    p.channelWidth = width;
    QByteArray b = Bytes(p);
    if (version > 16) {
        QByteArray name(512, '\0');
        name[0] = 'K';
        b += name;
    }
    // Empty up to version 41 in the table below. At 50 it adds 12 bytes with the first period and
    // both snap codes, and at 51 another 4 with the second period. The digits stay last.
    b += AnchorPeriodBytes(version);
    if (version > 40)
        b += Le<uint32_t>(5);
    return b;
}

TEST(RegressionLines, ClassRecordAtEachVersionGate)
{
    struct Row {
        int version;
        qint64 size;
        uint32_t period1, period2;
        int attach1, attach2;
        int digits;
    };
    constexpr uint32_t u = kUnknownAnchorPeriod;
    // Versions come in pairs on either side of a gate: 16 and 17, 40 and 41, 50 and 51. Fields
    // that a version lacks must load as their defaults: unknown period, snap code -1, 4 digits.
    const Row rows[] = {
        {16, 40, u, u, -1, -1, 4},      {17, 552, u, u, -1, -1, 4},     {40, 552, u, u, -1, -1, 4},
        {41, 556, u, u, -1, -1, 5},     {50, 568, 60, u, 1, 2, 5},      {51, 572, 60, 1440, 1, 2, 5},
        {93, 572, 60, 1440, 1, 2, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        ToolFixture f;
        CToolRegression t(f.host);
        const QByteArray bytes = RegressionRecord(r.version);
        ASSERT_EQ(bytes.size(), r.size);
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, bytes, r.version, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t.Time(2), Minute(7));
        EXPECT_EQ(t.Param().extendLeft, 1u);
        EXPECT_EQ(t.Param().channelWidth, 2.5);
        EXPECT_EQ(t.Period(1), r.period1);
        EXPECT_EQ(t.Period(2), r.period2);
        EXPECT_EQ(t.Attach(1), r.attach1);
        EXPECT_EQ(t.Attach(2), r.attach2);
        EXPECT_EQ(t.GetDigits(), r.digits);
        CToolRegression cut(f.host);
        // One byte short must fail at each version, whichever field happens to come last there.
        EXPECT_FALSE(LoadRecord(cut, bytes.left(bytes.size() - 1), r.version));
    }
    ToolFixture f;
    CToolRegression t(f.host);
    ASSERT_TRUE(LoadRecord(t, RegressionRecord(93), 93));
    EXPECT_EQ(Written([&](QIODevice& d) { t.Save(d); }), RegressionRecord(93));
    // In the page's tool section: the frame, the record, no alerts.
    const QByteArray rec = Written([&](QIODevice& d) { WriteObjectRecord(d, t, -1, eObjectSection::PageTools); });
    QByteArray name(512, '\0');
    const char16_t kind[] = u"Regression Lines";
    std::memcpy(name.data(), kind, sizeof kind);
    EXPECT_EQ(rec, Le<int32_t>(-1) + Le<uint32_t>(16) + name + RegressionRecord(93) + Le<uint32_t>(0));
    // The frame is 4 + 4 + 512 bytes before the record and 4 after it, 524 in all.
    EXPECT_EQ(rec.size(), 524 + 572);
}

TEST(RegressionLines, HostileRecordsAndFarCoordinatesStayFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    {
        ToolFixture f;
        CToolRegression t(f.host);
        // Loading succeeds and mends the values instead of refusing the record: the NaN price
        // becomes 0 and the infinite width 1.
        ASSERT_TRUE(LoadRecord(t, RegressionRecord(93, nan, std::numeric_limits<double>::infinity()), 93));
        EXPECT_EQ(t.Price(1), 0);
        EXPECT_EQ(t.Param().channelWidth, 1.0);
    }
    const float prices[] = {0.0f, -1e30f, 1e30f, nan, std::numeric_limits<float>::infinity()};
    for (float price : prices) {
        RegressionFixture f;
        f.tool.AddPoint(Minute(0), price, -1);
        f.tool.AddPoint(Minute(100000), -price, -1);
        f.Show(true);
        // The result is not looked at; the call only has to return with such coordinates, as does
        // the cursor text below.
        f.tool.CheckPoint(0, 100, 100, f.view.get());
        EXPECT_TRUE(std::isfinite(f.tool.Price(1)));
        EXPECT_TRUE(std::isfinite(f.tool.Price(2)));
        f.tool.GetCursorValueAsText(QString(), Minute(3), f.view.get());
    }
}

TEST(RegressionLines, StoredDefaultsAndClone)
{
    ToolFixture f;
    sRegressionParam p;
    p.channelWidth = 3;
    p.extendRight = 0;
    // Stored before the tool is built, because the constructor is what picks the defaults up.
    f.StoreDefault(QStringLiteral("ToolRegressionParam"), &p, sizeof p);
    CToolRegression t(f.host);
    EXPECT_EQ(t.Param().channelWidth, 3.0);
    EXPECT_EQ(t.Param().extendRight, 0u);
    sLineF a;
    std::memcpy(&a, t.NewAppearance(93).data(), sizeof a);
    EXPECT_EQ(a.lineColor, 0x004080u);
    EXPECT_EQ(a.width, 2.0f);
    EXPECT_EQ(t.GetAppearanceSize(93), 20u);
    t.AddPoint(Minute(2), 10, 1);
    t.AddPoint(Minute(4), 20, 2);
    CToolRegression clone(f.host);
    clone.CopyFrom(t);
    EXPECT_EQ(std::memcmp(&clone.Param(), &t.Param(), sizeof p), 0);
    // The parameter block is copied byte for byte but the snap codes are not: the source has 1
    // here and the clone starts at -1.
    EXPECT_EQ(clone.Attach(1), -1);
}

} // namespace
} // namespace kh::test

#include "chart/model/pricescale.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chart/model/objectview.h"
#include "chart/model/textroom.h"
#include "core/kit/helpers.h"
#include "core/kit/vectorwidth.h"
#include "platform/record.h"
#include "tests/chart/model/canvas.h"

using namespace kh;

namespace {

// The pane is not built yet: a stand-in with a fixed label font.
class LabelPane : public IScalePane {
public:
    QFont LabelFont() const override { return MakeGdiFont("DejaVu Sans", -11); }
};

// A root scale on a 408-px pane with the default 8-px shift, fed with [lo, hi] and ranged.
void Feed(CPriceScale& s, float lo, float hi)
{
    s.ResetRange();
    s.MinAccumulator() = std::min(s.MinAccumulator(), lo);
    s.MaxAccumulator() = std::max(s.MaxAccumulator(), hi);
    s.LockRange();
    s.UpdateRange();
}

std::unique_ptr<CPriceScale> Scale(int digits, float lo, float hi, GdiRect rect = {0, 0, 300, 408})
{
    auto s = std::make_unique<CPriceScale>(digits, nullptr);
    s->SetRect(rect);
    Feed(*s, lo, hi);
    return s;
}

// The vector paths this processor has: the plain one runs wherever AVX2 is missing or capped
// off, so each must place the same points.
std::vector<std::pair<const char*, eVectorCap>> WidthsHere()
{
    std::vector<std::pair<const char*, eVectorCap>> widths = {{"plain", eVectorCap::Plain}};
    if (ProcessorVectorUnits().avx2)
        widths.push_back({"avx2", eVectorCap::Avx2});
    return widths;
}

} // namespace

TEST(PriceScale, RangesAndSteps)
{
    struct Case {
        const char* name;
        int digits;
        float lo, hi;  // lo > hi: nothing fed
        int64_t low, high;
        double minimum, maximum, major, minor, bottom, top;
    };
    const Case cases[] = {
        {"four digits", 4, 1.2345f, 1.2398f, 12325, 12400, 1.2325, 1.24, 0.0025, 0.0005, 1.2325, 1.24},
        {"all zero", 2, 0, 0, -1, 1, -0.01, 0.01, 0.01, 0.01, -0.01, 0.01},
        {"below one step", 2, 0, 0.009f, 0, 1, 0, 0.01, 0.01, 0.01, 0, 0},
        {"nothing fed", 2, 1, -1, 0, 1, 0, 0, 1, 1, 0, 0},
        {"hundreds", 0, 100, 1000, 100, 1000, 100, 1000, 100, 20, 100, 1000},
        {"negative", 1, -37.5f, -12.25f, -400, -100, -40, -10, 5, 1, -40, -10},
        // 5e10 and 6e10 units of the ninth digit: far past an int, still exact.
        {"nine digits", 9, 50, 60, 50'000'000'000, 60'000'000'000, 50, 60, 0.2, 0.05, 50, 60},
        {"twelve digits count as nine", 12, 50, 60, 50'000'000'000, 60'000'000'000, 50, 60, 0.2, 0.05, 50, 60},
    };
    for (const Case& c : cases) {
        auto s = Scale(c.digits, c.lo, c.hi);
        EXPECT_EQ(s->LowBound(), c.low) << c.name;
        EXPECT_EQ(s->HighBound(), c.high) << c.name;
        EXPECT_NEAR(s->Minimum(), c.minimum, 1e-9) << c.name;
        EXPECT_NEAR(s->Maximum(), c.maximum, 1e-9) << c.name;
        EXPECT_NEAR(s->MajorStep(), c.major, 1e-12) << c.name;
        EXPECT_NEAR(s->MinorStep(), c.minor, 1e-12) << c.name;
        EXPECT_NEAR(s->MajorStepF(), float(c.major), 1e-6) << c.name;
        EXPECT_NEAR(s->BottomValue(), c.bottom, 1e-9) << c.name;
        EXPECT_NEAR(s->TopValue(), c.top, 1e-9) << c.name;
    }
    EXPECT_EQ(Scale(12, 50, 60)->GetDigits(), 9);
}

TEST(PriceScale, StepTableEdges)
{
    struct Case {
        float span;
        double major, minor, top;
    };
    const Case cases[] = {
        {5, 1, 1, 5},
        {6, 2, 1, 6},
        {25, 5, 1, 25},
        {26, 10, 2, 30},
        {500, 50, 10, 500},
        {501, 100, 20, 600},
        {500'000'000, 100'000'000, 25'000'000, 500'000'000},
        {500'000'032, 200'000'000, 50'000'000, 600'000'000},
    };
    for (const Case& c : cases) {
        auto s = Scale(0, 0, c.span);
        EXPECT_EQ(s->MajorStep(), c.major) << c.span;
        EXPECT_EQ(s->MinorStep(), c.minor) << c.span;
        EXPECT_EQ(s->Maximum(), c.top) << c.span;
    }
}

TEST(PriceScale, HugeSpanAndManualRange)
{
    // Above 4e10 the accumulators become -1 and 1; with auto-scale off that is what the pane gets.
    CPriceScale s(2, nullptr);
    s.SetRect({0, 0, 300, 408});
    s.ToggleAutoScale();
    Feed(s, 0, 1e11f);
    EXPECT_EQ(s.MinAccumulator(), -1.0f);
    EXPECT_EQ(s.MaxAccumulator(), 1.0f);
    EXPECT_EQ(s.HighBound(), int64_t(double(1e11f) * 100));  // 1e11f is 99,999,997,952
    EXPECT_DOUBLE_EQ(s.MajorStep(), 2'000'000.0);

    // Auto-scaled, the accumulators hold the rounded range just inside.
    auto a = Scale(4, 1.2345f, 1.2398f);
    EXPECT_NEAR(a->MinAccumulator(), 1.2325f, 1e-6);
    EXPECT_NEAR(a->MaxAccumulator(), 1.24f, 1e-6);
    EXPECT_LT(a->MaxAccumulator(), 1.24f);
}

TEST(PriceScale, LinearMappingRoundTrips)
{
    // 0..392 rounds to 0..400 over 392 px: 8 px free at the top, the 8-px shift at the bottom.
    auto s = Scale(0, 0, 392);
    EXPECT_DOUBLE_EQ(s->PixelsPerUnit(), 0.98);
    EXPECT_EQ(s->ValueToY(0), 400);
    EXPECT_EQ(s->ValueToY(400), 8);
    EXPECT_EQ(s->ValueToYF(200), float(s->ValueToY(200)));
    for (double v : {0.0, 1.0, 12.5, 99.99, 200.0, 333.3, 400.0}) {
        const int y = s->ValueToY(v);
        const float back = s->YToValue(y);
        EXPECT_NEAR(back, v, 1.0 / 0.98 + 1e-4) << v;  // within one pixel
        EXPECT_NEAR(s->ValueToY(back), y, 1) << v;
    }
    for (int y = 0; y <= 408; y += 17) {
        const int again = s->ValueToY(s->YToValue(y));
        EXPECT_TRUE(again == y || again == y - 1 || again == y + 1) << y << " -> " << again;
    }

    auto fx = Scale(4, 1.2345f, 1.2398f);
    for (float v : {1.2325f, 1.2345f, 1.237f, 1.2398f}) {
        const int y = fx->ValueToY(v);
        EXPECT_NEAR(fx->YToValue(y), v, 1.0 / fx->PixelsPerUnit() + 1e-6) << v;
    }
}

// A line's points placed in one call are where each of its values placed alone goes, whatever
// loop (vector body or tail) takes the value: NaN, infinities and values far off the pane
// included, on linear, shifted and logarithmic scales, on every vector path.
TEST(PriceScale, PointsOfALineAreWhereEachValueGoes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<float> values, xs;
    for (int i = 0; i < 203; ++i) {
        values.push_back(1.236f + 0.0031f * std::sin(float(i) * 0.37f));
        xs.push_back(float(i) * 1.5f + 0.25f);
    }
    values[5] = nan, values[6] = inf, values[7] = -inf, values[50] = 3e38f, values[51] = -3e38f;
    values[100] = 1e-30f, values[101] = -0.f, values[202] = 1e9f;
    xs[9] = nan, xs[10] = 1e30f, xs[11] = -1e30f, xs[201] = -3.75f;
    auto linear = Scale(4, 1.2345f, 1.2398f), shifted = Scale(4, 1.2345f, 1.2398f);
    shifted->SetVerticalShift(45);
    CPriceScale log(4, nullptr);
    log.SetRect({0, 0, 300, 408});
    log.ToggleLogarithmic();
    Feed(log, 1.2345f, 1.2398f);
    const struct {
        const char* name;
        const CPriceScale* scale;
    } scales[] = {{"linear", linear.get()}, {"shifted", shifted.get()}, {"logarithmic", &log}};
    for (const auto& [path, width] : WidthsHere())
        for (const auto& sc : scales)
            for (const size_t n : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(7), size_t(8), size_t(13), values.size()}) {
                SCOPED_TRACE(testing::Message() << path << ", " << sc.name << ", " << n << " values");
                std::vector<QPoint> points(n + 1, QPoint(-7, -7));
                sc.scale->ValuesToPoints(std::span<const float>(values.data(), n), xs.data(), points.data(), width);
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(points[i], QPoint(BoundedInt(xs[i]), sc.scale->ValueToY(values[i]))) << "value " << i;
                EXPECT_EQ(points[n], QPoint(-7, -7));  // nothing written past the line
            }
}

TEST(PriceScale, LogMappingRoundTrips)
{
    CPriceScale s(2, nullptr);
    s.SetRect({0, 0, 300, 408});
    s.ToggleLogarithmic();
    Feed(s, 1, 100);
    // ln(100) over 408 - 8 - 28 px.
    EXPECT_NEAR(s.PixelsPerUnit(), 372.0 / std::log(100.0), 1e-3);
    EXPECT_EQ(s.ValueToY(100), 18);
    EXPECT_NEAR(s.ValueToY(1), 390, 1);
    EXPECT_GT(s.ValueToY(10), s.ValueToY(20));
    for (double v : {1.0, 1.5, 2.0, 7.25, 10.0, 33.0, 99.0, 100.0}) {
        const int y = s.ValueToY(v);
        const float back = s.YToValue(y);
        // One pixel is a factor exp(1 / k) on this scale.
        EXPECT_NEAR(std::log(back), std::log(v), 1.0 / s.PixelsPerUnit() + 1e-5) << v;
        EXPECT_NEAR(s.ValueToY(back), y, 1) << v;
    }
    for (int y = 18; y <= 390; y += 31) {
        const int again = s.ValueToY(s.YToValue(y));
        EXPECT_TRUE(again == y || again == y - 1 || again == y + 1) << y << " -> " << again;
    }
}

// Values at every edge a conversion meets, and a scale of each kind to place them on.
struct BothKindsOfScale {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<float> values = {1.2345f, 1.2398f, 1.2371f, 0.f,  -0.f,  -5.f,    nan,  inf, -inf,
                                       3.4e38f, -3.4e38f, 1e-30f,  2.5f, 1.2f, 1.236f, 9e9f, 7.f};
    std::unique_ptr<CPriceScale> linear = Scale(4, 1.2345f, 1.2398f);
    CPriceScale log{2, nullptr};
    BothKindsOfScale()
    {
        log.SetRect({0, 0, 300, 408});
        log.ToggleLogarithmic();
        Feed(log, 1, 100);
    }
};

// A series line's points in one pass are BoundedInt of each x and ValueToY of each value, on
// both kinds of scale, whatever count is left over after the passes of four.
TEST(PriceScale, ValuesToPointsAreBoundedXAndValueToYOfEach)
{
    BothKindsOfScale both;
    const std::vector<float>& values = both.values;
    const CPriceScale* linear = both.linear.get();
    const CPriceScale& log = both.log;
    const float nan = both.nan, inf = both.inf;
    const std::vector<float> xs = {0.f,         -2.f,         -0.5f,       1919.5f, 7.99f,      nan,
                                   inf,         -inf,         16777216.f,  -16777216.f, 16777218.f, -16777218.f,
                                   16777215.f,  -16777215.f,  3.4e38f,     -1e-30f, 960.f};
    ASSERT_EQ(values.size(), xs.size());
    for (const auto& [path, width] : WidthsHere())
        for (const CPriceScale* s : {linear, &log})
            for (size_t n = 0; n <= values.size(); ++n) {
                std::vector<QPoint> points(n + 1, QPoint(-7, -7));
                s->ValuesToPoints(std::span(values.data(), n), xs.data(), points.data(), width);
                for (size_t i = 0; i < n; ++i)
                    EXPECT_EQ(points[i], QPoint(BoundedInt(xs[i]), s->ValueToY(values[i])))
                        << xs[i] << ", " << values[i] << (s == &log ? " log " : " linear ") << path;
                EXPECT_EQ(points[n], QPoint(-7, -7)) << "nothing past the values";
            }
}

TEST(PriceScale, NonPositiveAndHugeValuesStayDefined)
{
    CPriceScale log(2, nullptr);
    log.SetRect({0, 0, 300, 408});
    log.ToggleLogarithmic();
    Feed(log, -5, 10);
    EXPECT_EQ(log.PixelsPerUnit(), 1.0);
    for (double v : {0.0, -3.0, -1e300, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(log.ValueToY(v), 408) << v;  // the bottom
    EXPECT_TRUE(std::isfinite(log.YToValue(-2'000'000'000)));
    EXPECT_TRUE(std::isfinite(log.YToValue(2'000'000'000)));

    auto lin = Scale(9, 0, 3e9f);
    for (double v : {1e300, -1e300, std::numeric_limits<double>::infinity(), 3.4e38, -3.4e38}) {
        const int y = lin->ValueToY(v);
        EXPECT_LE(std::abs(y), 1 << 24) << v;
    }
    EXPECT_EQ(lin->ValueToY(std::numeric_limits<double>::quiet_NaN()), 408);

    // Every digit count, data far apart, both modes: all conversions defined.
    for (int digits : {-3, 0, 4, 8, 9, 12})
        for (bool logarithmic : {false, true})
            for (auto [lo, hi] : {std::pair{-3.4e38f, 3.4e38f}, {0.0f, 0.0f}, {-1e30f, -1e29f}, {1e-30f, 1e30f}}) {
                CPriceScale s(digits, nullptr);
                s.SetRect({0, 0, 300, 408});
                if (logarithmic)
                    s.ToggleLogarithmic();
                Feed(s, lo, hi);
                for (double v : {double(lo), double(hi), 0.0, 1.0, -1.0})
                    (void)s.ValueToY(v);
                for (int y : {-100000, 0, 200, 408, 100000})
                    (void)s.YToValue(y);
                s.BeginDrag(0, 0);
                s.ZoomDrag(0, -2'000'000'000);
                s.ScrollDrag(0, 2'000'000'000);
                (void)s.ValueToY(hi);
            }
}

TEST(PriceScale, ZoomAndScrollDrags)
{
    struct Case {
        const char* name;
        bool zoom;
        int moveUp;
        double ppu, minimum, maximum;
        bool autoScale;
    };
    // Start: 0..400 at 0.98 px per unit.
    const Case cases[] = {
        {"zoom inside the dead zone", true, 20, 0.98, 0, 400, true},
        {"zoom down inside the dead zone", true, -24, 0.98, 0, 400, true},
        {"zoom just out of it", true, 25, double(0.98f), 0, 400, false},
        {"zoom in twice", true, 45, double(0.98f * 2.0f), 100, 300, false},
        {"zoom out twice", true, -45, double(0.98f * 0.5f), -200, 600, false},
        {"scroll inside the dead zone", false, 29, 0.98, 0, 400, true},
        {"scroll up", false, 40, 0.98, -15.306122, 384.69388, false},
        {"scroll down", false, -40, 0.98, 15.306122, 415.30612, false},
    };
    for (const Case& c : cases) {
        auto s = Scale(0, 0, 392);
        s->BeginDrag(150, 200);
        if (c.zoom)
            s->ZoomDrag(150, 200 - c.moveUp);
        else
            s->ScrollDrag(150, 200 - c.moveUp);
        EXPECT_NEAR(s->PixelsPerUnit(), c.ppu, 1e-6) << c.name;
        EXPECT_NEAR(s->Minimum(), c.minimum, 1e-3) << c.name;
        EXPECT_NEAR(s->Maximum(), c.maximum, 1e-3) << c.name;
        EXPECT_EQ(s->AutoScale(), c.autoScale) << c.name;
    }

    // Once out of the dead zone the origin moves with it: the same point gives the same zoom.
    auto s = Scale(0, 0, 392);
    s->BeginDrag(0, 200);
    s->ZoomDrag(0, 155);
    s->ZoomDrag(0, 155);
    EXPECT_NEAR(s->PixelsPerUnit(), 0.98 * 2, 1e-6);
    s->ZoomDrag(0, 135);  // 20 px further: 1 + 0.05 * 40
    EXPECT_NEAR(s->PixelsPerUnit(), 0.98 * 3, 1e-5);
    // A manual range survives the next paint's ranging.
    Feed(*s, 0, 392);
    EXPECT_NEAR(s->PixelsPerUnit(), 0.98 * 3, 1e-5);
    EXPECT_NEAR(s->Maximum() - s->Minimum(), 392 / (0.98 * 3), 1e-3);
}

TEST(PriceScale, LinkSteps)
{
    // A shows 0..400 at 0.98 px per unit, B 100..300 at 1.96; linked both ways.
    auto a = Scale(0, 0, 392);
    auto b = Scale(0, 100, 296);
    a->SetPartner(b.get());
    b->SetPartner(a.get());
    EXPECT_TRUE(a->HasDependentScale());
    EXPECT_EQ(b->ReferenceMinimum(), 100);
    EXPECT_EQ(b->ReferencePixelsPerUnit(), 1.96);

    // B's data moves up by 50: same height, 50 units of offset.
    Feed(*a, 0, 392);
    Feed(*b, 150, 346);
    EXPECT_EQ(b->Minimum(), 150);
    EXPECT_EQ(b->Maximum(), 350);
    for (CPriceScale* s : {a.get(), b.get()})
        s->ComputeZoom();
    EXPECT_DOUBLE_EQ(b->Zoom(), 1.0);
    EXPECT_DOUBLE_EQ(b->Offset(), 50.0);
    EXPECT_DOUBLE_EQ(b->NaturalHeight(), 392.0);
    for (CPriceScale* s : {a.get(), b.get()})
        s->MatchDependentZoom();
    EXPECT_DOUBLE_EQ(b->LinkOffset(), -98.0);  // -(50 * 1.96)
    for (CPriceScale* s : {a.get(), b.get()})
        s->BalanceDependentOffset();
    EXPECT_DOUBLE_EQ(a->LinkOffset(), 0.0);
    EXPECT_DOUBLE_EQ(b->LinkOffset(), -98.0);
    for (CPriceScale* s : {a.get(), b.get()})
        s->FitDependent();
    // B needs 200 * 1.96 + 98 = 490 px of its natural 392: both shrink by 0.8.
    EXPECT_DOUBLE_EQ(b->FitFactor(), 0.8);
    EXPECT_NEAR(b->PixelsPerUnit(), 1.568, 1e-12);
    EXPECT_NEAR(b->LinkOffset(), -78.4, 1e-12);
    EXPECT_NEAR(a->PixelsPerUnit(), 0.784, 1e-12);
    for (CPriceScale* s : {a.get(), b.get()})
        s->SyncDependent();
    EXPECT_EQ(a->Zoom(), 1.0);
    EXPECT_NEAR(b->Offset(), -78.4, 1e-12);
    EXPECT_NEAR(a->BottomValue(), -8.0 / 0.784, 1e-4);
    EXPECT_NEAR(a->TopValue(), 400.0 / 0.784, 1e-3);
    EXPECT_NEAR(b->BottomValue(), (-8.0 - 78.4) / 1.568 + 150, 1e-4);
    EXPECT_NEAR(b->TopValue(), (400.0 - 78.4) / 1.568 + 150, 1e-3);

    // B's data doubles its span: A zooms out to match.
    auto c = Scale(0, 0, 392);
    auto d = Scale(0, 100, 296);
    c->SetPartner(d.get());
    d->SetPartner(c.get());
    Feed(*d, 100, 496);
    EXPECT_DOUBLE_EQ(d->PixelsPerUnit(), 0.98);
    for (CPriceScale* s : {c.get(), d.get()})
        s->ComputeZoom();
    EXPECT_DOUBLE_EQ(d->Zoom(), 0.5);
    for (CPriceScale* s : {c.get(), d.get()})
        s->MatchDependentZoom();
    EXPECT_DOUBLE_EQ(c->PixelsPerUnit(), 0.49);
    EXPECT_DOUBLE_EQ(d->PixelsPerUnit(), 0.98);

    // A partner without data: no values and 0.01 px per unit.
    auto e = Scale(0, 0, 392);
    CPriceScale empty(0, nullptr);
    empty.SetRect({0, 0, 300, 408});
    Feed(empty, 1, -1);
    e->SetPartner(&empty);
    e->SyncDependent();
    EXPECT_EQ(e->BottomValue(), 0.0);
    EXPECT_EQ(e->TopValue(), 0.0);
    EXPECT_EQ(e->PixelsPerUnit(), 0.01);

    // Unlinking resets zoom, partner and offset; a linked scale ranges itself again.
    a->ResetZoom();
    EXPECT_EQ(a->Partner(), nullptr);
    EXPECT_EQ(a->Offset(), 0.0);
    b->ToggleAutoScale();
    b->ResetRange();
    EXPECT_TRUE(b->AutoScale());
}

TEST(PriceScale, ChainsAndLifetimes)
{
    auto root = Scale(2, 10, 20);
    auto mid = std::make_unique<CPriceScale>(2, root.get());
    CPriceScale leaf(2, mid.get());
    EXPECT_EQ(leaf.GetRoot(), root.get());
    EXPECT_EQ(leaf.ValueToY(15), root->ValueToY(15));
    EXPECT_FALSE(leaf.IsLogarithmic());
    root->ToggleLogarithmic();
    EXPECT_TRUE(leaf.IsLogarithmic());
    root->ToggleLogarithmic();

    root->ResetRange();
    mid->ResetRange();
    EXPECT_FALSE(leaf.GetRangeLocked());
    leaf.LockRange();
    EXPECT_TRUE(leaf.Fed());
    EXPECT_TRUE(mid->Fed());
    EXPECT_TRUE(root->Fed());
    EXPECT_TRUE(leaf.GetRangeLocked());

    // No loops, and a master is set once.
    root->SetMaster(&leaf);
    EXPECT_EQ(root->Master(), nullptr);
    leaf.SetMaster(root.get());
    EXPECT_EQ(leaf.Master(), mid.get());

    // A partner reached through a master counts.
    CPriceScale other(2, nullptr);
    EXPECT_FALSE(leaf.HasDependentScale());
    mid->SetPartner(&other);
    EXPECT_TRUE(leaf.HasDependentScale());

    // Scales that go away unhook themselves: no dangling master or partner, even one way.
    {
        CPriceScale partner(2, nullptr);
        root->SetPartner(&partner);
        partner.SetPartner(root.get());
    }
    EXPECT_EQ(root->Partner(), nullptr);
    {
        CPriceScale oneWay(2, nullptr);
        root->SetPartner(&oneWay);
    }
    EXPECT_EQ(root->Partner(), nullptr);
    mid.reset();
    EXPECT_EQ(leaf.Master(), nullptr);
    EXPECT_EQ(leaf.GetRoot(), &leaf);
}

TEST(PriceScale, ContextMenu)
{
    CPriceScale s(2, nullptr), other(2, nullptr);
    auto items = s.ContextMenuItems();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].command, 32896);
    EXPECT_EQ(items[0].text, "Auto Scale");
    EXPECT_TRUE(items[0].checked);
    EXPECT_EQ(items[1].text, "Logarithm Scale");
    EXPECT_FALSE(items[1].checked);
    EXPECT_TRUE(items[2].enabled);   // link
    EXPECT_FALSE(items[3].enabled);  // unlink
    EXPECT_FALSE(items[4].enabled);  // manual scale, always grey

    s.ToggleAutoScale();
    s.ToggleLogarithmic();
    s.SetPartner(&other);
    items = s.ContextMenuItems();
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[1].checked);
    EXPECT_FALSE(items[2].enabled);
    EXPECT_TRUE(items[3].enabled);
    EXPECT_EQ(items[3].command, 32913);
}

TEST(PriceScale, RecordsRoundTripByteExactly)
{
    auto s = Scale(4, 1.2345f, 1.2398f);
    s->BeginDrag(0, 200);
    s->ZoomDrag(0, 150);  // manual: auto-scale off, odd values
    RecordWriter w;
    s->WriteRange(w);
    ASSERT_EQ(w.Size(), 28u);
    EXPECT_EQ(w.Data()[0], 0);  // auto-scale flag, u32
    double max = 0;
    std::memcpy(&max, w.Data().data() + 4, 8);
    EXPECT_EQ(max, s->Maximum());

    CPriceScale t(4, nullptr);
    RecordReader r(w.Data());
    ASSERT_TRUE(t.ReadRange(r));
    EXPECT_FALSE(t.AutoScale());
    EXPECT_EQ(t.Maximum(), s->Maximum());
    EXPECT_EQ(t.Minimum(), s->Minimum());
    EXPECT_EQ(t.PixelsPerUnit(), s->PixelsPerUnit());
    RecordWriter again;
    t.WriteRange(again);
    EXPECT_EQ(again.Data(), w.Data());

    auto b = Scale(2, 10, 20);
    s->SetPartner(b.get());
    RecordWriter ref;
    s->WriteReference(ref);
    ASSERT_EQ(ref.Size(), 24u);
    CPriceScale u(4, nullptr);
    RecordReader rr(ref.Data());
    ASSERT_TRUE(u.ReadReference(rr));
    EXPECT_EQ(u.ReferenceMaximum(), s->Maximum());
    RecordWriter refAgain;
    u.WriteReference(refAgain);
    EXPECT_EQ(refAgain.Data(), ref.Data());

    // Through a device, and short records: failure, nothing taken.
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    ASSERT_TRUE(s->WriteRange(buf));
    ASSERT_TRUE(s->WriteReference(buf));
    EXPECT_EQ(buf.size(), 52);
    buf.seek(0);
    CPriceScale v(4, nullptr);
    ASSERT_TRUE(v.ReadRange(buf));
    ASSERT_TRUE(v.ReadReference(buf));
    EXPECT_EQ(v.Maximum(), s->Maximum());
    EXPECT_EQ(v.ReferenceMaximum(), s->Maximum());

    CPriceScale x(4, nullptr);
    const double before = x.Maximum();
    RecordReader shortState(w.Data().data(), 27);
    EXPECT_FALSE(x.ReadRange(shortState));
    EXPECT_FALSE(shortState.Ok());
    EXPECT_EQ(x.Maximum(), before);
    EXPECT_TRUE(x.AutoScale());
    RecordReader shortRef(ref.Data().data(), 23);
    EXPECT_FALSE(x.ReadReference(shortRef));
    QBuffer cut;
    cut.setData(w.ToByteArray().left(20));
    cut.open(QIODevice::ReadOnly);
    EXPECT_FALSE(x.ReadRange(cut));
    EXPECT_EQ(x.Maximum(), before);
}

namespace {

using Canvas = test::GdiCanvas;

COLORREF At(const QImage& img, int x, int y) { return ColorRefOfPixel(img.pixel(x, y)); }

bool InkInRows(const QImage& img, int x0, int x1, int y0, int y1, COLORREF background)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (At(img, x, y) != background && At(img, x, y) != 0xFFFFFF)
                return true;
    return false;
}

// Where the pixels of a box differ from its fill colour.
GdiRect InkBox(const QImage& img, const GdiRect& box, COLORREF fill)
{
    GdiRect r{box.right, box.bottom, box.left, box.top};
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (At(img, x, y) != fill) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}

} // namespace

TEST(PriceScale, StripPixels)
{
    // 0..25 over 52 px: labels every 5 units are 10 px apart, so only every other one is drawn.
    auto s = Scale(0, 0, 24, {0, 0, 200, 68});
    EXPECT_EQ(s->MajorStep(), 5);
    EXPECT_EQ(s->Maximum(), 25);
    s->SetGradient(false);
    Canvas c(200, 68);
    c.gdi->SelectFont(MakeGdiFont("DejaVu Sans", -11));
    s->DrawStripTicks(*c.gdi, 200, 0x000000);
    s->DrawStripNumbers(*c.gdi, 200, 0x000000);
    const QImage& img = c.Done();

    const int x0 = 200 - 65 + 4;
    const int y0 = s->ValueToY(0), y5 = s->ValueToY(5), y1 = s->ValueToY(1);
    EXPECT_EQ(y0, 60);
    // Major tick: 7 px left of x0 and 7 at the left edge; minor tick: 4 and 4.
    for (int x = x0 - 7; x < x0; ++x)
        EXPECT_EQ(At(img, x, y5), 0u) << x;
    EXPECT_EQ(At(img, x0, y5), 0xFFFFFFu);
    EXPECT_EQ(At(img, x0 - 8, y5), 0xFFFFFFu);
    EXPECT_EQ(At(img, 6, y5), 0u);
    EXPECT_EQ(At(img, 7, y5), 0xFFFFFFu);
    EXPECT_EQ(At(img, x0 - 4, y1), 0u);
    EXPECT_EQ(At(img, x0 - 5, y1), 0xFFFFFFu);
    EXPECT_EQ(At(img, 3, y1), 0u);
    EXPECT_EQ(At(img, 4, y1), 0xFFFFFFu);
    // Labels of 0, 10 and 20 are drawn; 5, 15 and 25, closer than 16 px to the last one, are not.
    const int textLeft = x0 + 1;
    EXPECT_TRUE(InkInRows(img, textLeft, 200, y0 - 7, y0 + 1, 0xFFFFFF));
    EXPECT_TRUE(InkInRows(img, textLeft, 200, s->ValueToY(10) - 7, s->ValueToY(10) + 1, 0xFFFFFF));
    EXPECT_FALSE(InkInRows(img, textLeft, 200, y5 - 5, y5 + 1, 0xFFFFFF));
    EXPECT_FALSE(InkInRows(img, textLeft, 200, s->ValueToY(15) - 5, s->ValueToY(15) + 1, 0xFFFFFF));
    // Right-aligned at the strip's right edge.
    bool nearRight = false;
    for (int y = y0 - 9; y < y0 + 3; ++y)
        for (int x = 190; x < 200; ++x)
            nearRight = nearRight || At(img, x, y) != 0xFFFFFF;
    EXPECT_TRUE(nearRight);

    // The gradient fills the strip from the scale's rectangle, colour 1 left, colour 2 right.
    auto g = Scale(0, 0, 24, {0, 0, 200, 68});
    Canvas d(200, 68);
    g->DrawStripTicks(*d.gdi, 200, 0x000000);
    g->DrawStripNumbers(*d.gdi, 200, 0x000000);
    const QImage& gi = d.Done();
    EXPECT_EQ(At(gi, 135, 66), 0xD5D9E5u);
    EXPECT_EQ(At(gi, 199, 66), 0xBBC7C9u);
    EXPECT_EQ(At(gi, 134, 66), 0xFFFFFFu);
}

// Neither a tick nor a number leaves the scale's pane, where it would print over the next
// pane's: not the label above the top value, not those of a zoomed scale.
TEST(PriceScale, StripStaysInItsPane)
{
    for (const bool zoomed : {false, true}) {
        auto s = Scale(0, 0, 24, {0, 100, 200, 168});
        s->SetGradient(false);
        if (zoomed) {
            s->BeginDrag(150, 130);
            s->ZoomDrag(0, 130 - 45);
            Feed(*s, 0, 24);
        }
        Canvas c(200, 268);
        c.gdi->SelectFont(MakeGdiFont("DejaVu Sans", -11));
        s->DrawStripTicks(*c.gdi, 200, 0x000000);
        s->DrawStripNumbers(*c.gdi, 200, 0x000000);
        const QImage& img = c.Done();
        EXPECT_FALSE(InkInRows(img, 0, 200, 0, 99, 0xFFFFFF)) << "above, zoomed " << zoomed;
        EXPECT_FALSE(InkInRows(img, 0, 200, 168, 267, 0xFFFFFF)) << "below, zoomed " << zoomed;
        EXPECT_TRUE(InkInRows(img, 140, 200, 100, 167, 0xFFFFFF)) << "numbers in the pane, zoomed " << zoomed;
    }
}

TEST(PriceScale, ValueLabelPixels)
{
    LabelPane pane;
    auto s = Scale(2, 10, 20, {0, 0, 200, 208});
    s->SetPane(&pane, {0, 0, 200, 208});
    const int y = s->ValueToY(15);
    const int left = 200 - 65;
    {
        Canvas c(200, 208);
        s->DrawValueLabel(*c.gdi, 0x0000FF, 0xFFFFFF, 15, 2, 1, true, -1.5, 0);
        const QImage& img = c.Done();
        // Frame: the box colour times 0.7; inside: the box colour; right and bottom left out.
        EXPECT_EQ(At(img, left, y - 7), 0x0000B2u);
        EXPECT_EQ(At(img, 199, y), 0x0000B2u);
        EXPECT_EQ(At(img, left + 1, y - 6), 0x0000FFu);
        EXPECT_EQ(At(img, left - 1, y), 0xFFFFFFu);
        // Up arrow in the text colour, point at the top.
        const int t = y - 9;
        EXPECT_EQ(At(img, left + 4, t + 5), 0xFFFFFFu);
        EXPECT_EQ(At(img, left + 3, t + 5), 0x0000FFu);
        EXPECT_EQ(At(img, left + 3, t + 7), 0xFFFFFFu);
        EXPECT_EQ(At(img, left + 2, t + 7), 0x0000FFu);
        EXPECT_EQ(At(img, left + 2, t + 10), 0xFFFFFFu);
        EXPECT_EQ(At(img, left + 6, t + 10), 0xFFFFFFu);
        EXPECT_EQ(At(img, left + 7, t + 10), 0x0000FFu);
        // The value in the box, right-aligned, two blanks before the right edge.
        const GdiRect ink = InkBox(img, {left + 8, y - 6, 199, y + 7}, 0x0000FF);
        EXPECT_FALSE(ink.IsEmpty());
        EXPECT_GT(ink.right, 175);
        EXPECT_LT(ink.right, 199);
        // Percent box below, filled with the text colour, its text in the box colour.
        EXPECT_EQ(At(img, left + 1, y + 9), 0xFFFFFFu);
        EXPECT_EQ(At(img, left, y + 21), 0x0000B2u);
        EXPECT_EQ(At(img, left, y + 22), 0xFFFFFFu);
        EXPECT_FALSE(InkBox(img, {left + 1, y + 8, 199, y + 21}, 0xFFFFFF).IsEmpty());
    }
    {
        Canvas c(200, 208);
        s->DrawValueLabel(*c.gdi, 0x0000FF, 0xFFFFFF, 15, 2, 2, false, 0, 0);
        const QImage& img = c.Done();
        const int t = y - 9;
        EXPECT_EQ(At(img, left + 4, t + 10), 0xFFFFFFu);  // down arrow: point at the bottom
        EXPECT_EQ(At(img, left + 3, t + 10), 0x0000FFu);
        EXPECT_EQ(At(img, left + 2, t + 5), 0xFFFFFFu);
        EXPECT_EQ(At(img, left + 1, t + 5), 0x0000FFu);
        EXPECT_EQ(At(img, left + 1, y + 10), 0xFFFFFFu);  // no percent box
    }
    {
        // A number wider than the strip: the badge grows to the left and holds every digit of
        // the value and of the percent; nothing is drawn left of its frame.
        Canvas c(200, 208);
        s->DrawValueLabel(*c.gdi, 0x0000FF, 0x00FF00, 15, 9, 0, true, -12345.25, 0);
        const QImage& img = c.Done();
        int frameLeft = 200;
        for (int x = 0; x < 200 && frameLeft == 200; ++x)
            if (At(img, x, y) == 0x0000B2u)
                frameLeft = x;
        EXPECT_LT(frameLeft, left) << "widened";
        for (int row = y - 9; row < y + 22; ++row)
            for (int x = 0; x < frameLeft; ++x)
                ASSERT_EQ(At(img, x, row), 0xFFFFFFu) << x << "," << row;
    }
    {
        // Two values 3 px apart: the labels move apart to 15 px, the first above.
        Canvas c(200, 208);
        const double v1 = 15.0, v2 = s->YToValue(s->ValueToY(15) + 3);
        s->DrawValueLabelPair(*c.gdi, 0x0000FF, 0xFFFFFF, 0x00FF00, 0x000000, v1, v2, 2);
        const QImage& img = c.Done();
        const int middle = (s->ValueToY(v1) + s->ValueToY(v2)) / 2;
        EXPECT_EQ(At(img, left + 1, middle - 8), 0x0000FFu);
        EXPECT_EQ(At(img, left + 1, middle + 9), 0x00FF00u);
    }
}

// A scale keeps its labels' pixels from paint to paint: each paint still shows the values,
// colours and places of that paint, as a scale that keeps nothing draws them.
TEST(PriceScale, ValueLabelsFollowTheirValuesFromPaintToPaint)
{
    struct Label {
        COLORREF box, text;
        double value;
    };
    const std::vector<std::vector<Label>> paints = {
        {{0x0000FF, 0xFFFFFF, 15}, {0x00FF00, 0x000000, 12}},
        {{0x0000FF, 0xFFFFFF, 15}, {0x00FF00, 0x000000, 12}},
        {{0x0000FF, 0xFFFFFF, 15.25}, {0x00FF00, 0x000000, 12}},
        {{0x0000FF, 0x000000, 15.25}, {0x00FF00, 0x000000, 18}},
        {{0x0000FF, 0xFFFFFF, 15}, {0x00FF00, 0x000000, 12}},
        {{0x0000FF, 0xFFFFFF, 15}, {0x00FF00, 0x000000, 15.01}},
    };
    LabelPane pane;
    auto kept = Scale(2, 10, 20, {0, 0, 200, 208});
    kept->SetPane(&pane, {0, 0, 200, 208});
    for (size_t p = 0; p < paints.size(); ++p) {
        auto fresh = Scale(2, 10, 20, {0, 0, 200, 208});
        fresh->SetPane(&pane, {0, 0, 200, 208});
        Canvas want(200, 208), got(200, 208);
        CTextRoom wantRoom, gotRoom;
        want.gdi->SetTextRoom(&wantRoom);
        got.gdi->SetTextRoom(&gotRoom);
        for (const Label& l : paints[p]) {
            fresh->DrawValueLabel(*want.gdi, l.box, l.text, l.value, 2, 0, false, 0, 0);
            kept->DrawValueLabel(*got.gdi, l.box, l.text, l.value, 2, 0, false, 0, 0);
        }
        ASSERT_EQ(gotRoom.Texts().size(), wantRoom.Texts().size()) << "paint " << p;
        for (size_t i = 0; i < gotRoom.Texts().size(); ++i) {
            EXPECT_EQ(gotRoom.Texts()[i].text, wantRoom.Texts()[i].text) << "paint " << p;
            EXPECT_EQ(gotRoom.Texts()[i].rect, wantRoom.Texts()[i].rect) << "paint " << p;
        }
        EXPECT_EQ(got.Done(), want.Done()) << "paint " << p;
    }
}

namespace {

// The chart's label font (the panes' text font).
class ChartFontPane : public IScalePane {
public:
    QFont LabelFont() const override { return MakeGdiFont("Segoe UI", -18); }
};

// A scale of 0 .. 24 on a pane of `rect` with the chart's font, over a canvas of 200 x 290 whose
// text room places the value labels.
struct LabelScene {
    LabelScene(IScalePane& pane, const GdiRect& rect) : s(Scale(2, 0, 24, rect)), canvas(200, 290)
    {
        s->SetPane(&pane, rect);
        canvas.gdi->SetTextRoom(&room);
    }
    std::unique_ptr<CPriceScale> s;
    CTextRoom room;
    Canvas canvas;
};

// Every text written down lies whole in `area`, uncut, apart from every other; the first
// fault found, or empty.
std::string TextFault(const CTextRoom& room, const GdiRect& area)
{
    const auto& t = room.Texts();
    auto name = [](const CTextRoom::sText& x) {
        return "\"" + x.text.toStdString() + "\" at " + std::to_string(x.rect.left) + "," + std::to_string(x.rect.top) + "-" +
               std::to_string(x.rect.right) + "," + std::to_string(x.rect.bottom);
    };
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].cut)
            return name(t[i]) + " is cut";
        if (!RectInside(t[i].rect, area))
            return name(t[i]) + " leaves the pane";
        for (size_t j = 0; j < i; ++j)
            if (t[i].rect.left < t[j].rect.right && t[j].rect.left < t[i].rect.right && t[i].rect.top < t[j].rect.bottom &&
                t[j].rect.top < t[i].rect.bottom)
                return name(t[i]) + " meets " + name(t[j]);
    }
    return {};
}

} // namespace

// The drawing helper writes down the cell of each text it draws; text the clip or its box cuts
// is marked, text the clip hides whole is not written down.
TEST(TextRoom, TheDrawingHelperWritesDownEveryText)
{
    Canvas c(200, 100);
    CTextRoom room;
    c.gdi->SetTextRoom(&room);
    c.gdi->SelectFont(MakeGdiFont("DejaVu Sans", -11));
    const int h = c.gdi->TextHeight(), w = c.gdi->GetTextExtent(QStringLiteral("1.2345")).width();
    c.gdi->SetTextAlign(TaRight | TaTop);
    c.gdi->TextOut(100, 10, QStringLiteral("1.2345"));
    c.gdi->SaveDC();
    c.gdi->IntersectClipRect({0, 0, 200, 15});
    c.gdi->TextOut(100, 10, QStringLiteral("clipped"));
    c.gdi->TextOut(100, 50, QStringLiteral("hidden"));
    c.gdi->RestoreDC();
    GdiRect low{0, 60, 100, 60 + h / 2};
    c.gdi->DrawText(QStringLiteral("low box"), low, DtSingleLine | DtVCenter);
    GdiRect roomy{0, 70, 100, 70 + h + 4};
    c.gdi->DrawText(QStringLiteral("box"), roomy, DtSingleLine | DtVCenter);
    ASSERT_EQ(room.Texts().size(), 4u);
    EXPECT_EQ(room.Texts()[0].rect, (GdiRect{100 - w, 10, 100, 10 + h}));
    EXPECT_FALSE(room.Texts()[0].cut);
    EXPECT_TRUE(room.Texts()[1].cut);
    EXPECT_TRUE(room.Texts()[2].cut);
    EXPECT_FALSE(room.Texts()[3].cut);
    EXPECT_FALSE(room.IsFree({90, 12, 95, 14}));
    EXPECT_TRUE(room.IsFree({150, 12, 160, 14}));
    // The nearest free place for a box, within bounds, or none.
    const GdiRect box{90, 12, 95, 16};
    EXPECT_EQ(room.FreeShift(box, 0, 60), std::optional<int>(-6));
    EXPECT_EQ(room.FreeShift(box, 10, 60), std::optional<int>(h - 2));
    EXPECT_EQ(room.FreeShift(box, 10, 10 + h + 3), std::optional<int>());
}

// The nearest free place is the first of 0, 1, -1, 2, -2, ... that keeps the box between the
// bounds and off every box taken across its columns, as trying each shift in turn finds it:
// boxes stacked, touching, overlapping, empty, off to the side, and bounds tighter than the box.
TEST(TextRoom, FreeShiftIsTheNearestFreePlace)
{
    auto tried = [](const std::vector<GdiRect>& taken, const GdiRect& r, int top, int bottom) -> std::optional<int> {
        const int lo = top - r.top, hi = bottom - r.bottom;
        for (int d = 0; d <= 400; ++d)
            for (const int s : {d, -d}) {
                const GdiRect m{r.left, r.top + s, r.right, r.bottom + s};
                const bool free = std::none_of(taken.begin(), taken.end(), [&](const GdiRect& t) {
                    return m.left < t.right && t.left < m.right && m.top < t.bottom && t.top < m.bottom;
                });
                if (s >= lo && s <= hi && free)
                    return s;
            }
        return std::nullopt;
    };
    // Hand-made: as far up as down (up wins), stacked boxes, a box of no height, no room.
    const struct {
        const char* name;
        std::vector<GdiRect> taken;
        GdiRect r;
        int top, bottom;
        std::optional<int> shift;
    } cases[] = {
        {"free where it is", {{0, 40, 10, 50}}, {0, 10, 10, 20}, 0, 100, 0},
        {"as far up as down", {{0, 10, 10, 20}}, {0, 10, 10, 20}, 0, 100, 10},
        {"down is nearer", {{0, 12, 10, 22}}, {0, 10, 10, 20}, 0, 100, -8},
        {"stacked below", {{0, 10, 10, 20}, {0, 20, 10, 30}, {5, 30, 6, 41}}, {0, 12, 10, 22}, 10, 100, 29},
        {"a box of no height", {{0, 15, 10, 15}}, {0, 10, 10, 20}, 0, 100, 5},
        {"beside it", {{10, 10, 20, 20}}, {0, 10, 10, 20}, 10, 20, 0},
        {"no room", {{0, 10, 10, 20}}, {0, 12, 10, 22}, 10, 25, std::nullopt},
    };
    for (const auto& c : cases) {
        CTextRoom room;
        for (const GdiRect& t : c.taken)
            room.AddText(t, QStringLiteral("t"), false);
        EXPECT_EQ(room.FreeShift(c.r, c.top, c.bottom), c.shift) << c.name;
        EXPECT_EQ(tried(c.taken, c.r, c.top, c.bottom), c.shift) << c.name;
    }
    uint32_t seed = 7;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(n));
    };
    for (int round = 0; round < 400; ++round) {
        CTextRoom room;
        std::vector<GdiRect> taken;
        const int boxes = next(12);
        for (int i = 0; i < boxes; ++i) {
            const int left = next(3) == 0 ? 120 : next(40), top = next(200);
            // Some of no height or width: a box of no height still meets one it lies across.
            const GdiRect t{left, top, left + (next(5) == 0 ? 0 : 10 + next(50)), top + (next(6) == 0 ? 0 : 1 + next(20))};
            if (next(2)) {
                room.Reserve(t);
                if (!t.IsEmpty())  // an empty box is not reserved
                    taken.push_back(t);
            } else {
                room.AddText(t, QStringLiteral("t"), false);
                taken.push_back(t);
            }
        }
        const int y = next(200), height = 1 + next(18);
        const GdiRect r{10 + next(20), y, 90, y + height};
        const int top = next(3) == 0 ? y + 5 : next(100), bottom = top + (next(8) == 0 ? height - 1 : height + next(200));
        EXPECT_EQ(room.FreeShift(r, top, bottom), tried(taken, r, top, bottom)) << "round " << round;
    }
}

// Value labels in a low pane in the chart's font: each stays whole in its pane, moved off the
// edge and off the labels drawn before it, or left out when the pane has no room left or does
// not show its value; a percent stays off its value. Nothing is drawn outside the pane.
TEST(PriceScale, ValueLabelsKeepToTheirPaneAndApart)
{
    ChartFontPane pane;
    const GdiRect rect{0, 100, 200, 168};
    const struct {
        const char* name;
        std::vector<double> values;
        int shown;  // texts drawn; -1: some, not all
        bool percent = false;  // with the percent box below the value
    } cases[] = {
        {"at the top", {25}, 1},
        {"at the bottom", {0}, 1},
        {"two of one value", {12, 12}, 2},
        {"more than the pane holds", {12, 12, 12, 12, 12}, -1},
        {"above the pane", {400}, 0},
        {"below the pane", {-400}, 0},
        {"with its percent", {12}, 2, true},
    };
    for (const auto& c : cases) {
        auto s = Scale(2, 0, 24, rect);
        s->SetPane(&pane, rect);
        Canvas canvas(200, 268);
        CTextRoom room;
        canvas.gdi->SetTextRoom(&room);
        for (double v : c.values)
            s->DrawValueLabel(*canvas.gdi, 0x0000FF, 0xFFFFFF, v, 2, 0, c.percent, -0.25, 0);
        const int shown = int(room.Texts().size());
        if (c.shown < 0)
            EXPECT_TRUE(shown > 0 && shown < int(c.values.size())) << c.name << ": " << shown;
        else
            EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(TextFault(room, rect), "") << c.name;
        const QImage& img = canvas.Done();
        EXPECT_FALSE(InkInRows(img, 0, 200, 0, 99, 0xFFFFFF)) << c.name << ": above the pane";
        EXPECT_FALSE(InkInRows(img, 0, 200, 168, 267, 0xFFFFFF)) << c.name << ": below the pane";
    }
}

// The price with its change in percent, wherever the price stands in the pane: both numbers
// whole in the pane and apart, the price's frame on its level; near the bottom the percent goes
// above the price rather than under the pane's edge. Drawn alone and as the pane's own value.
TEST(PriceScale, APriceAndItsPercentShowWholeAtEveryLevel)
{
    ChartFontPane pane;
    const GdiRect rect{0, 100, 200, 190};
    const int sources[1] = {};
    for (const bool own : {false, true}) {
        for (const double value : {25.0, 24.0, 12.0, 2.0, 1.0, 0.5, 0.0}) {
            SCOPED_TRACE(std::string(own ? "own, " : "alone, ") + std::to_string(value));
            LabelScene scene(pane, rect);
            auto& [s, room, canvas] = scene;
            room.KeepLabels(own);
            room.SetLabelSource(&sources[0], own);
            s->DrawValueLabel(*canvas.gdi, 0x0000FF, 0xFFFFFF, value, 2, 0, true, -0.25, 0);
            room.SetLabelSource(nullptr, false);
            if (own)
                room.PlaceLabels(*canvas.gdi, {&sources[0]});
            EXPECT_EQ(TextFault(room, rect), "");
            QStringList texts;
            std::optional<GdiRect> price;
            for (const CTextRoom::sText& t : room.Texts()) {
                texts << t.text.trimmed();
                if (t.text.trimmed() == FormatNumber(float(value), 2))
                    price = t.rect;
            }
            EXPECT_EQ(texts.size(), 2) << texts.join(u',').toStdString();
            EXPECT_TRUE(texts.contains(QStringLiteral("-0.25%"))) << texts.join(u',').toStdString();
            ASSERT_TRUE(price) << texts.join(u',').toStdString();
            EXPECT_TRUE(price->top <= s->ValueToY(value) && s->ValueToY(value) < price->bottom) << "off its level";
            const QImage& img = canvas.Done();
            EXPECT_FALSE(InkInRows(img, 0, 200, 0, 99, 0xFFFFFF)) << "above the pane";
            EXPECT_FALSE(InkInRows(img, 0, 200, 190, 289, 0xFFFFFF)) << "below the pane";
        }
    }
}

// The strip's numbers, drawn after the value labels, leave out those the labels would cover
// and those the pane cannot hold whole; the others stay.
TEST(PriceScale, NumbersLeaveRoomToValueLabels)
{
    ChartFontPane pane;
    const GdiRect rect{0, 100, 200, 268};
    auto s = Scale(0, 0, 24, rect);
    s->SetPane(&pane, rect);
    s->SetGradient(false);
    Canvas c(200, 368);
    CTextRoom room;
    c.gdi->SetTextRoom(&room);
    c.gdi->SelectFont(pane.LabelFont());
    s->DrawStripTicks(*c.gdi, 200, 0x000000);
    s->DrawValueLabel(*c.gdi, 0x0000FF, 0xFFFFFF, 10, 0, 0, false, 0, 0);
    const size_t labels = room.Texts().size();
    ASSERT_EQ(labels, 1u);
    s->DrawStripNumbers(*c.gdi, 200, 0x000000);
    EXPECT_EQ(TextFault(room, rect), "");
    QStringList numbers;
    for (size_t i = labels; i < room.Texts().size(); ++i)
        numbers << room.Texts()[i].text;
    EXPECT_FALSE(numbers.contains(QStringLiteral("10"))) << numbers.join(u' ').toStdString();
    EXPECT_TRUE(numbers.contains(QStringLiteral("20"))) << numbers.join(u' ').toStdString();
}

// Labels over the chart's objects (Fibonacci levels) are drawn after them, on the chart's
// background, moved into the plot so they keep off the price scale's value labels, and left out
// where another text or label is.
TEST(TextRoom, LabelsOverObjectsComeAfterThemInThePlot)
{
    const GdiRect plot{1, 1, 132, 199};
    Canvas c(200, 200);
    CTextRoom room;
    room.SetBackground(0xFFFFFF);
    c.gdi->SetTextRoom(&room);
    c.gdi->SelectFont(MakeGdiFont("DejaVu Sans", -11));
    c.gdi->SetTextColor(0x00C000);
    c.gdi->SetTextAlign(TaLeft | TaTop);
    const int h = c.gdi->TextHeight();
    DrawLabelOverObjects(*c.gdi, 120, 50, QStringLiteral("0.618"), plot);  // would run into the strip
    DrawLabelOverObjects(*c.gdi, 20, 100, QStringLiteral("0.5"), plot);
    DrawLabelOverObjects(*c.gdi, 20, 100 + h / 2, QStringLiteral("0.382"), plot);  // meets 0.5
    DrawLabelOverObjects(*c.gdi, 20, 195, QStringLiteral("0"), plot);              // below the plot
    EXPECT_TRUE(room.Texts().empty()) << "queued";
    // The bars, and a value label that widened into the plot.
    c.gdi->FillSolidRect({0, 0, 133, 200}, 0x000000);
    room.Reserve({100, 95, 200, 115});
    c.gdi->FillSolidRect({100, 95, 200, 115}, 0x0000FF);
    room.DrawQueued(*c.gdi);
    ASSERT_EQ(room.Texts().size(), 2u);
    EXPECT_EQ(room.Texts()[0].text, QStringLiteral("0.618"));
    EXPECT_EQ(room.Texts()[0].rect.right, plot.right);
    EXPECT_EQ(room.Texts()[1].text, QStringLiteral("0.5"));
    EXPECT_EQ(TextFault(room, plot), "");
    const QImage& img = c.Done();
    // Over the bars: the label's cell shows the background and the text colour, not the bars.
    const GdiRect cell = room.Texts()[0].rect;
    int ground = 0, ink = 0, bars = 0;
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x) {
            const COLORREF p = At(img, x, y);
            ground += p == 0xFFFFFF;
            bars += p == 0x000000;
            ink += p != 0xFFFFFF && p != 0x000000;
        }
    EXPECT_GT(ground, 0);
    EXPECT_GT(ink, 0);
    EXPECT_EQ(bars, 0);
}

// A level's label at the plot's right end where the current price's value label reaches into
// the plot (it does, by a few pixels, on every price) steps left of it instead of vanishing
// whenever the price comes near the level; away from that label it stays at the plot's end.
TEST(TextRoom, LabelsOverObjectsStepLeftOfAValueLabel)
{
    const GdiRect plot{1, 1, 132, 199};
    const GdiRect value{125, 90, 200, 106};  // the value's box, 7 px into the plot
    for (const int y : {95, 150}) {
        SCOPED_TRACE(y);
        Canvas c(200, 200);
        CTextRoom room;
        c.gdi->SetTextRoom(&room);
        c.gdi->SelectFont(MakeGdiFont("DejaVu Sans", -11));
        c.gdi->SetTextAlign(TaLeft | TaTop);
        room.AddLabel(*c.gdi, {{0, 0, 200, 200}, value, 98, 8, QStringLiteral("1.2345"), [](Gdi&, int) {}});
        ASSERT_EQ(room.Labels().size(), 1u);
        DrawLabelOverObjects(*c.gdi, 120, y, QStringLiteral("0.96490"), plot);
        room.DrawQueued(*c.gdi);
        ASSERT_EQ(room.Texts().size(), 1u) << "the level's label left out";
        const GdiRect cell = room.Texts()[0].rect;
        EXPECT_EQ(cell.top, y);
        EXPECT_EQ(cell.right, y == 95 ? value.left : plot.right);
    }
}

namespace {

// The frame rows a value label of that box colour shows in a column: its top and bottom edge,
// found by the frame's colour (the box colour times 0.7); none when the column shows none.
std::optional<std::pair<int, int>> FrameRows(const QImage& img, int x, COLORREF box)
{
    const COLORREF pen =
        MakeColorRef(uint8_t(RedOf(box) * 0.7), uint8_t(GreenOf(box) * 0.7), uint8_t(BlueOf(box) * 0.7));
    std::optional<std::pair<int, int>> rows;
    for (int y = 0; y < img.height(); ++y)
        if (At(img, x, y) == pen)
            rows = rows ? std::pair(rows->first, y) : std::pair(y, y);
    return rows;
}

} // namespace

// Crowded low panes as a trader meets them: the pane's own value (the current price, an
// oscillator's value) is drawn centred on its level and whole, over everything, whichever
// label came first; every other label stays within its own height of its level, never on the
// other side of a label whose value lies on its other side, or is left out. Read from the image:
// each label's frame in a column inside the strip.
TEST(PriceScale, APanesOwnValueSitsOnItsLevelAndTheOthersStepAside)
{
    ChartFontPane pane;
    const GdiRect rect{0, 100, 200, 190};
    struct Label {
        int source;  // 1 is the pane's owner
        bool own;    // its object's value, not a level's
        double value;
        COLORREF box;
    };
    const struct {
        const char* name;
        std::vector<Label> labels;  // in the order the objects draw them
    } cases[] = {
        {"an average just above the price, drawn first", {{2, true, 12.3, 0x00FF00}, {1, true, 12.0, 0x0000FF}}},
        {"an average just below the price, drawn first", {{2, true, 11.8, 0x00FF00}, {1, true, 12.0, 0x0000FF}}},
        {"the price a little higher than the average", {{2, true, 12.0, 0x00FF00}, {1, true, 12.2, 0x0000FF}}},
        {"an average on the price", {{2, true, 12.0, 0x00FF00}, {1, true, 12.0, 0x0000FF}}},
        {"five lines around the price",
         {{2, true, 12.4, 0x00FF00},
          {3, true, 12.1, 0xFF0000},
          {3, true, 11.9, 0xFF00FF},
          {3, true, 11.6, 0x00FFFF},
          {4, true, 12.0, 0x808000},
          {1, true, 12.05, 0x0000FF}}},
        {"the oscillator's level drawn before its value", {{1, false, 20.0, 0x00FF00}, {1, true, 19.7, 0x0000FF}}},
        {"the owner's second line is not its value", {{1, true, 6.0, 0x0000FF}, {1, true, 6.2, 0x00FF00}}},
        {"the price at the top of the pane", {{2, true, 24.5, 0x00FF00}, {1, true, 25.0, 0x0000FF}}},
        {"the price at the bottom of the pane", {{2, true, 0.5, 0x00FF00}, {1, true, 0.0, 0x0000FF}}},
    };
    const int sources[5] = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LabelScene scene(pane, rect);
        auto& [s, room, canvas] = scene;
        room.KeepLabels(true);
        for (const Label& l : c.labels) {
            room.SetLabelSource(&sources[l.source], l.own);
            s->DrawValueLabel(*canvas.gdi, l.box, 0xFFFFFF, l.value, 2, 0, false, 0, 0);
        }
        room.SetLabelSource(nullptr, false);
        room.PlaceLabels(*canvas.gdi, {&sources[1]});
        EXPECT_EQ(TextFault(room, rect), "");
        const QImage& img = canvas.Done();
        EXPECT_FALSE(InkInRows(img, 0, 200, 0, 99, 0xFFFFFF)) << "above the pane";
        EXPECT_FALSE(InkInRows(img, 0, 200, 190, 289, 0xFFFFFF)) << "below the pane";

        // Where each label shows: the middle of its frame, or none.
        struct Shown {
            int level;
            std::optional<int> centre;
            int height;  // of its frame
        };
        std::vector<Shown> shown;
        const Label* own = nullptr;
        for (const Label& l : c.labels) {
            if (l.source == 1 && l.own && !own)
                own = &l;
            const auto rows = FrameRows(img, 197, l.box);
            shown.push_back({s->ValueToY(l.value), rows ? std::optional((rows->first + rows->second) / 2) : std::nullopt,
                             rows ? rows->second - rows->first : 0});
        }
        ASSERT_TRUE(own);
        const Shown& o = shown[size_t(own - c.labels.data())];
        ASSERT_TRUE(o.centre) << "the pane's own value is left out";
        // Whole: a frame as high as a lone label's, nothing over it.
        Canvas alone(200, 290);
        s->DrawValueLabel(*alone.gdi, own->box, 0xFFFFFF, 12, 2, 0, false, 0, 0);
        const auto lone = FrameRows(alone.Done(), 197, own->box);
        ASSERT_TRUE(lone);
        EXPECT_EQ(o.height, lone->second - lone->first) << "covered";
        const int reach = (o.height - 1) / 2;
        if (o.level - reach >= rect.top && o.level + reach < rect.bottom)
            EXPECT_NEAR(*o.centre, o.level, 1) << "off its level";
        else
            EXPECT_LE(std::abs(*o.centre - o.level), reach) << "its frame leaves its level";
        for (size_t i = 0; i < shown.size(); ++i) {
            if (!shown[i].centre)
                continue;
            EXPECT_LE(std::abs(*shown[i].centre - shown[i].level), lone->second - lone->first + 3) << "label " << i;
            for (size_t j = 0; j < i; ++j)
                if (shown[j].centre && shown[i].level != shown[j].level)
                    EXPECT_EQ(*shown[i].centre < *shown[j].centre, shown[i].level < shown[j].level)
                        << "labels " << j << " and " << i << " swap places";
        }
    }
}

// A drawn line's price (a horizontal line's) next to the current price, a little above, below
// or on it, drawn before or after it: the current price is drawn whole with its frame on its
// level; the line's price is drawn whole with its frame on its line, both apart, unless the two
// levels are all but one (the labels cannot both span them). Read from the image.
TEST(PriceScale, ALinesPriceStaysOnItsLineBesideTheCurrentPrice)
{
    ChartFontPane pane;
    const GdiRect rect{0, 100, 200, 190};
    const double price = 12.0;
    const int sources[2] = {};
    for (const double line : {12.0, 12.2, 11.8, 12.5, 11.5, 13.0, 11.0, 13.6, 10.4, 16.0}) {
        for (const bool lineFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << "line at " << line << (lineFirst ? ", drawn first" : ", drawn last"));
            LabelScene scene(pane, rect);
            std::unique_ptr<CPriceScale>& s = scene.s;
            CTextRoom& room = scene.room;
            Canvas& canvas = scene.canvas;
            room.KeepLabels(true);
            const auto drawLine = [&] {
                room.SetLabelSource(&sources[1], true);
                s->DrawValueLabel(*canvas.gdi, 0x00FF00, 0xFFFFFF, line, 2, 0, false, 0, 0, true);
            };
            if (lineFirst)
                drawLine();
            room.SetLabelSource(&sources[0], true);
            s->DrawValueLabel(*canvas.gdi, 0x0000FF, 0xFFFFFF, price, 2, 0, false, 0, 0);
            if (!lineFirst)
                drawLine();
            room.SetLabelSource(nullptr, false);
            room.PlaceLabels(*canvas.gdi, {&sources[0]});
            EXPECT_EQ(TextFault(room, rect), "");
            const QImage& img = canvas.Done();
            const int priceY = s->ValueToY(price), lineY = s->ValueToY(line);
            ASSERT_GE(lineY, rect.top + 20);
            ASSERT_LT(lineY, rect.bottom - 20);

            const auto own = FrameRows(img, 197, 0x0000FF);
            ASSERT_TRUE(own) << "the current price is left out";
            Canvas alone(200, 290);
            s->DrawValueLabel(*alone.gdi, 0x0000FF, 0xFFFFFF, price, 2, 0, false, 0, 0);
            const auto lone = FrameRows(alone.Done(), 197, 0x0000FF);
            ASSERT_TRUE(lone);
            EXPECT_EQ(own->second - own->first, lone->second - lone->first) << "the current price is covered";
            EXPECT_TRUE(own->first <= priceY && priceY <= own->second) << "the current price leaves its level";

            const auto shown = FrameRows(img, 197, 0x00FF00);
            if (std::abs(lineY - priceY) < 3 && !shown)
                continue;
            ASSERT_TRUE(shown) << "the line's price is left out, " << std::abs(lineY - priceY) << " px from the price";
            EXPECT_EQ(shown->second - shown->first, lone->second - lone->first) << "the line's price is covered";
            EXPECT_TRUE(shown->first <= lineY && lineY <= shown->second)
                << "the line's price leaves its line: rows " << shown->first << ".." << shown->second << ", line " << lineY;
            if (lineY != priceY)
                EXPECT_EQ(shown->second < own->first, lineY < priceY) << "the two swap places";
        }
    }
}

// The strip's numbers in the chart's font, five digits and more as currencies have, and in a
// small font: each whole in the pane and clear of the ticks and the strip's edge (two free
// pixel columns right of the ticks' ends, whatever the font's width asks); numbers still shown.
TEST(PriceScale, NumbersKeepClearOfTheTicks)
{
    const GdiRect rect{0, 0, 300, 400};
    const struct {
        const char* name;
        QFont font;
        int digits;
        float lo, hi;
    } cases[] = {
        {"five digits in the chart's font", MakeGdiFont("Segoe UI", -18), 5, 0.9612f, 0.9698f},
        {"three digits over a hundred", MakeGdiFont("Segoe UI", -18), 3, 161.2f, 163.9f},
        {"nine digits", MakeGdiFont("Segoe UI", -18), 9, 0.00001201f, 0.00001299f},
        {"a small font", MakeGdiFont("DejaVu Sans", -11), 5, 0.9612f, 0.9698f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Scale(c.digits, c.lo, c.hi, rect);
        s->SetGradient(false);
        Canvas canvas(300, 400);
        CTextRoom room;
        canvas.gdi->SetTextRoom(&room);
        canvas.gdi->SelectFont(c.font);
        s->DrawStripTicks(*canvas.gdi, 300, 0x000000);
        s->DrawStripNumbers(*canvas.gdi, 300, 0x000000);
        EXPECT_EQ(TextFault(room, rect), "");
        ASSERT_GE(room.Texts().size(), 3u);
        const QImage& img = canvas.Done();
        const int x0 = 300 - 65 + 4;  // the ticks end left of it
        for (const CTextRoom::sText& t : room.Texts())
            EXPECT_GE(t.rect.left, x0 + 2) << t.text.toStdString();
        EXPECT_FALSE(InkInRows(img, x0, x0 + 2, 0, 399, 0xFFFFFF)) << "a glyph meets a tick";
        // A font that fits keeps its size.
        if (c.font.pixelSize() == 11)
            EXPECT_EQ(room.Texts().front().rect.Height(), QFontMetrics(c.font).height());
    }
}

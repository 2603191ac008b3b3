// VWAP: rolling and anchored windows against values computed independently (a short script
// from the rule: volume-weighted average, population sigma of the price around it, bands only
// once the window lies whole after bar 0), the anchored keys by chart period, a window without
// volume, refused parameters, its texts and drawing, and the bars without volume carried as
// they were before they were marked rather than listed.

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>

#include "indicators/volume/volumecalc.h"
#include "indicators/volume/vwap.h"
#include "platform/filetime.h"
#include "volumefixture.h"

namespace kh::test {
namespace {

struct VWAPTest : ::testing::Test, VolumeFixture {
    const std::vector<float> price{10, 11, 12, 11, 13, 14};
    const std::vector<float> volume{100, 200, 50, 300, 100, 50};
};

struct Row {
    float avg, up, low;
};

void ExpectRows(const std::vector<float>& a, const std::vector<float>& u, const std::vector<float>& l,
                const std::vector<Row>& rows)
{
    ASSERT_EQ(a.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NEAR(a[i], rows[i].avg, 1e-4f) << i;
        EXPECT_NEAR(u[i], rows[i].up, 1e-4f) << i;
        EXPECT_NEAR(l[i], rows[i].low, 1e-4f) << i;
    }
}

TEST_F(VWAPTest, RollingWindowThroughTheSource)
{
    Lines({{CTestBars::kClose, price}, {CTestBars::kVolume, volume}});
    CVWAP v(host);
    Attach(v);
    sVWAPParam p{3, 4, 3, 0, 2.0};
    ASSERT_TRUE(v.ApplyParams(Block(p)));
    v.Calculate();
    EXPECT_EQ(v.GetLabel(), QStringLiteral("Per. 3, Dev. 2.00"));
    // Bars 0..2 average what exists and keep their bands on the average.
    ExpectRows(Values(v, 0), Values(v, 1), Values(v, 2),
               {{10, 10, 10}, {10.66667f, 10.66667f, 10.66667f}, {10.85714f, 10.85714f, 10.85714f},
                {11.09091f, 12.15108f, 10.03074f}, {11.55556f, 13.4148f, 9.69631f}, {11.77778f, 14.8409f, 8.71466f}});
}

TEST_F(VWAPTest, AnchoredWindowsRestartWithTheirKey)
{
    std::vector<float> a(6), u(6), l(6);
    const std::vector<int64_t> keys{1, 1, 1, 2, 2, 2};
    CalcVWAP(price, volume, keys, 0, 1.5, a, u, l);
    // The first period (from bar 0) keeps its bands on the average; later ones open from their
    // second bar.
    ExpectRows(a, u, l,
               {{10, 10, 10}, {10.66667f, 10.66667f, 10.66667f}, {10.85714f, 10.85714f, 10.85714f},
                {11, 11, 11}, {11.5f, 13.17705f, 9.82295f}, {11.77778f, 14.07512f, 9.48044f}});
    CalcVWAP(price, volume, {}, 0, 1.5, a, u, l);
    EXPECT_EQ(a, std::vector<float>(6, 0.0f)) << "no keys: nothing to anchor to";
}

TEST_F(VWAPTest, AnchorKeysFollowTheChartPeriod)
{
    SYSTEMTIME jan{2024, 1, 0, 31, 23, 0, 0, 0}, feb{2024, 2, 0, 1, 1, 0, 0, 0}, nextJan{2025, 1, 0, 2, 0, 0, 0, 0};
    const std::vector<FILETIME> t{*SystemTimeToFileTime(jan), *SystemTimeToFileTime(feb), *SystemTimeToFileTime(nextJan)};
    auto day = [](FILETIME f) { return int64_t(f / 864'000'000'000ull); };
    EXPECT_EQ(CVWAP::AnchorKeys(t, 60, day), (std::vector<int64_t>{day(t[0]), day(t[1]), day(t[2])}));
    EXPECT_EQ(CVWAP::AnchorKeys(t, 1440, day), (std::vector<int64_t>{1, 2, 1})) << "the month number alone";
    EXPECT_EQ(CVWAP::AnchorKeys(t, 10080, day), (std::vector<int64_t>{1, 2, 1}));
    EXPECT_EQ(CVWAP::AnchorKeys(t, 40320, day), (std::vector<int64_t>{2024, 2024, 2025}));
    EXPECT_TRUE(CVWAP::AnchorKeys(t, 4320, day).empty());
}

TEST_F(VWAPTest, AWindowWithoutVolumeCarriesThePreviousValues)
{
    std::vector<float> a(4), u(4), l(4);
    CalcVWAP(std::vector<float>{10, 11, 12, 13}, std::vector<float>{0, 100, 0, 0}, {}, 1, 2.0, a, u, l);
    EXPECT_EQ(a, (std::vector<float>{10, 11, 11, 11})) << "not 0: the price scale keeps to the prices";
    EXPECT_EQ(l, a);
}

TEST_F(VWAPTest, PeriodsOutsideTheWindowsBoundsAreRefused)
{
    CVWAP v(host);
    for (const sVWAPParam& p : {sVWAPParam{3, 4, -1, 0, 2.0}, sVWAPParam{3, 4, 100001, 0, 2.0},
                                sVWAPParam{3, 4, 14, 0, NAN}}) {
        EXPECT_FALSE(v.ApplyParams(Block(p)));
        StoreDefault(QStringLiteral("VWAPParam"), &p, sizeof p);
        EXPECT_EQ(CVWAP(host).Param().period, 14);
    }
    EXPECT_TRUE(v.ApplyParams(Block(sVWAPParam{3, 4, 0, 0, 0.0})));
}

TEST_F(VWAPTest, TextsAndLines)
{
    Lines({{CTestBars::kClose, price}, {CTestBars::kVolume, volume}});
    series.SetDigits(2);
    CVWAP v(host);
    Attach(v);
    ASSERT_TRUE(v.ApplyParams(Block(sVWAPParam{3, 4, 3, 0, 2.0})));
    v.SyncWithSource();
    v.Calculate();
    EXPECT_EQ(v.GetValueText(2, 5, 1), QStringLiteral("VWAP [LL]: 8.71"));
    EXPECT_EQ(v.GetValueText(7, 0, 1), QStringLiteral("VWAP: 10.00"));
    auto view = Show(v, 5, 20);
    EXPECT_EQ(v.GetCursorValueAsText(QStringLiteral("T"), Minute(5), view.get()),
              QStringLiteral("T\nPer. 3, Dev. 2.00\n\nUpper Line: 14.84\nLower Line: 8.71"));
    const QImage img = Painted(v, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(4), 1)), view->PriceToY(11.55556f)), 0x000096u);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(4), 1)), view->PriceToY(13.4148f)), 0x960000u);
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    v.GetMinMax(Minute(5), Minute(5), lo, hi, digits);
    EXPECT_NEAR(lo, 8.71466f, 1e-4f);
    EXPECT_NEAR(hi, 14.8409f, 1e-4f);
}

// ---- The form that listed the bars without volume as it went. ----

void ListedVWAP(std::span<const float> price, std::span<const float> volume, std::span<const int64_t> keys,
                     int32_t period, double deviations, std::span<float> average, std::span<float> upper,
                     std::span<float> lower)
{
    const int64_t bars =
        int64_t(std::min({price.size(), volume.size(), average.size(), upper.size(), lower.size()}));
    const bool anchored = period == 0;
    const bool keyed = anchored && keys.size() >= size_t(bars);
    if (anchored && !keyed) {
        for (int64_t i = 0; i < bars; ++i)
            average[size_t(i)] = upper[size_t(i)] = lower[size_t(i)] = 0.0f;
        return;
    }
    auto finite = [&](int64_t k) { return std::isfinite(price[size_t(k)]) && std::isfinite(volume[size_t(k)]); };
    double pv = 0, w = 0, s1 = 0, s2 = 0, ref = 0;
    int64_t bad = 0, traded = 0;  // bars of the window with a value that is not finite, with volume
    auto enter = [&](int64_t k, double sign) {
        if (!finite(k)) {
            bad += int64_t(sign);
            return;
        }
        const double p = price[size_t(k)], v = volume[size_t(k)], y = p - ref;
        pv += sign * p * v;
        w += sign * v;
        s1 += sign * y;
        s2 += sign * y * y;
        traded += v != 0.0 ? int64_t(sign) : 0;
    };
    // The sums bar by bar, then the bands in loops that run in vector registers, then the bars
    // without volume carried on in order.
    std::vector<double> variance(size_t(bars), 0.0);
    std::vector<int64_t> empty;
    int64_t from = 0, fresh = 0, lastKey = -1;
    for (int64_t i = 0; i < bars; ++i) {
        if (keyed && keys[size_t(i)] != lastKey) {
            lastKey = keys[size_t(i)];
            from = i;
            fresh = i;
        }
        if (i == fresh) {
            pv = w = s1 = s2 = 0.0;
            bad = traded = 0;
            if (std::isfinite(price[size_t(i)]))
                ref = price[size_t(i)];
            const int64_t first = anchored ? from : std::max<int64_t>(0, i - period + 1);
            for (int64_t k = first; k <= i; ++k)
                enter(k, 1.0);
            fresh = i + std::max<int64_t>(i - first + 1, 16);
        } else {
            enter(i, 1.0);
            if (!anchored && i - period >= 0)
                enter(i - period, -1.0);
        }
        if (!anchored)
            from = std::max<int64_t>(0, i - period + 1);
        const int64_t count = i - from + 1;
        const bool whole = anchored ? from > 0 : i >= period;
        float avg = 0.0f;
        double var = 0.0;
        if (bad > 0) {
            // As written: float sums from the newest bar back.
            float s = 0, sw = 0;
            for (int64_t k = i; k >= from; --k) {
                s += price[size_t(k)] * volume[size_t(k)];
                sw += volume[size_t(k)];
            }
            if (sw == 0.0f) {
                empty.push_back(i);
                continue;
            }
            avg = s / sw;
            float d = 0;
            if (whole)
                for (int64_t k = i; k >= from; --k) {
                    const float e = price[size_t(k)] - avg;
                    d += e * e;
                }
            var = double(d) / double(count);
        } else if (traded == 0) {
            empty.push_back(i);
            continue;
        } else {
            avg = float(pv / w);
            if (whole) {
                const double c = double(avg) - ref;
                var = std::max(0.0, s2 - c * (2.0 * s1 - double(count) * c)) / double(count);
            }
        }
        average[size_t(i)] = avg;
        variance[size_t(i)] = var;
    }
    for (int64_t i = 0; i < bars; ++i) {
        const double avg = average[size_t(i)], sigma = float(std::sqrt(variance[size_t(i)]));
        upper[size_t(i)] = float(avg + sigma * deviations);
        lower[size_t(i)] = float(avg - sigma * deviations);
    }
    for (const int64_t i : empty) {
        const float carried = i > 0 ? average[size_t(i - 1)] : price[0];
        average[size_t(i)] = carried;
        upper[size_t(i)] = i > 0 ? upper[size_t(i - 1)] : carried;
        lower[size_t(i)] = i > 0 ? lower[size_t(i - 1)] : carried;
    }
}

// Marking the bars to carry instead of listing them, and finishing the bars in chunks in vector
// registers of every width the processor has, leaves every value as it was: a walk with
// stretches without volume, prices and volumes that are not numbers or infinite, rolling
// windows of 1, 14, across the restart of the sums and longer than the series, anchored days;
// short series, tiny prices and a series without any volume.
TEST(VWAPForms, MarkedCarriesGiveTheListedValues)
{
    const sWalkBars walk = WalkBars();
    std::vector<float> price = walk.close, volume = walk.volume;
    for (size_t i = 30'000; i < 30'400; ++i)
        volume[i] = 0.0f;
    // Near the end, the walk's missing bar too: a window holding one is summed bar by bar, and
    // the longest windows span the whole series.
    price[77'777] = price[77'776];
    volume[77'777] = 1.0f;
    volume[99'000] = std::numeric_limits<float>::infinity();
    volume[99'010] = std::numeric_limits<float>::quiet_NaN();
    price[99'500] = -std::numeric_limits<float>::infinity();
    std::vector<int64_t> days(price.size());
    for (size_t i = 0; i < days.size(); ++i)
        days[i] = int64_t(i / 1440);
    const auto bits = [](const std::vector<float>& v) {
        std::vector<uint32_t> b(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            b[i] = std::bit_cast<uint32_t>(v[i]);
        return b;
    };
    std::vector<float> tiny(price.begin(), price.begin() + 3000);
    for (float& x : tiny)
        x *= 1e-30f;
    std::vector<std::pair<const char*, eVectorCap>> widths = {{"plain", eVectorCap::Plain}};
    if (ProcessorVectorUnits().avx2)
        widths.push_back({"avx2", eVectorCap::Avx2});
    struct Case {
        const char* what;
        size_t bars;
        bool noVolume;
        const std::vector<float>* prices;
    };
    for (const Case c : {Case{"walk", price.size(), false, &price}, Case{"short", 9, false, &price},
                         Case{"one bar", 1, false, &price}, Case{"no volume", 500, true, &price},
                         Case{"tiny prices", tiny.size(), false, &tiny}})
        for (const int32_t period : {14, 1, 15, 16, 17, 400, 0, 100'000}) {
            SCOPED_TRACE(std::string(c.what) + ", period " + std::to_string(period));
            const std::span<const float> p(c.prices->data(), c.bars);
            const std::vector<float> noVolume(c.bars, 0.0f);
            const std::span<const float> v = c.noVolume ? std::span<const float>(noVolume)
                                                        : std::span<const float>(volume.data(), c.bars);
            const std::span<const int64_t> k(days.data(), c.bars);
            std::vector<float> a(c.bars, -7.0f), u(c.bars, -7.0f), l(c.bars, -7.0f);
            ListedVWAP(p, v, k, period, 2.0, a, u, l);
            for (const auto& [name, width] : widths) {
                SCOPED_TRACE(name);
                std::vector<float> a2(c.bars, -7.0f), u2 = a2, l2 = a2;
                CalcVWAP(p, v, k, period, 2.0, a2, u2, l2, width);
                EXPECT_EQ(bits(a2), bits(a));
                EXPECT_EQ(bits(u2), bits(u));
                EXPECT_EQ(bits(l2), bits(l));
            }
        }
}

} // namespace
} // namespace kh::test

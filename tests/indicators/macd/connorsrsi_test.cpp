// Connors RSI: identity and blocks, periods refused, values against the formula, texts,
// records and the line's pixels; the blocked rank and the paired RSIs against the form carried
// one bar at a time, over 100,000 bars and over short and flat series.

#include "indicators/macd/connorsrsi.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "kitfixture.h"
#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using ConnorsRSITest = FamilyTest;

TEST_F(ConnorsRSITest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CConnorsRSI k(host);
    EXPECT_EQ(k.GetTypeId(), 92u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Connors RSI"));
    EXPECT_EQ(GetAtomName(k.GetShortNameAtom()), QStringLiteral("ConnorsRSI"));
    EXPECT_EQ(GetAtomName(k.GetScaleAtom()), QStringLiteral("Scale100"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_FALSE(k.HasSourceConditions());
    EXPECT_EQ(k.GetDigits(), 2);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Periods: 3, 2, 100"));
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "03000000" "02000000" "64000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000" "f0f0f000" "00000000" "0000803f" "0000dc00"));
    ASSERT_EQ(k.GetLinkedObjectCount(), 3);
    // A stored default's periods label a new object.
    const sConnorsRSIParam stored{3, 4, 5, 6};
    StoreDefault(QStringLiteral("ConnorsRSIParam"), &stored, sizeof stored);
    EXPECT_EQ(CConnorsRSI(host).GetLabel(), QStringLiteral("Periods: 4, 5, 6"));
}

TEST_F(ConnorsRSITest, PeriodsRefused)
{
    const sConnorsRSIParam refused[] = {{3, 0, 2, 100}, {3, 3, -1, 100}, {3, 3, 2, 0}, {3, 3, 2, 100001}};
    for (const sConnorsRSIParam& p : refused)
        EXPECT_FALSE(CConnorsRSI(host).ApplyParams(BlockBytes(p)));
    ExpectRecordsRefused<CConnorsRSI>({Bytes(sConnorsRSIParam{3, 3, 2, 0})});
}

// Computed with a short Python script in double precision from the formula: the streak 0 before
// bar L2 and restarting at ±1 on a turn, 0 on a flat bar; the percent rank over L3 changes with
// the bar's own change in the window (never counted) and L3 as the divisor from the start; the
// RSI of the series and of the streak as RSI computes it (an all-gain bar with period 1 is 100).
// The textbook CRSI(3, 2, 100) ranks against the 100 changes before the bar.
TEST_F(ConnorsRSITest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        std::vector<float> closes;
        sConnorsRSIParam p;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"3, 2, 4", kClose, {3, 3, 2, 4}, {0, 41.6662f, 74.9995f, 26.2744f, 75.92f, 26.8373f, 73.1619f, 37.9197f, 63.3963f, 25.8384f}},
        {"3, 2, 100: fewer bars than the rank", kClose, {3, 3, 2, 100},
         {0, 33.6662f, 66.9995f, 26.2744f, 52.2533f, 26.8373f, 50.1619f, 29.9197f, 48.3963f, 25.8384f}},
        {"flat bars reset the streak", {5, 5, 6, 6, 5, 4, 5}, {3, 1, 1, 3}, {0, 0, 88.8889f, 0, 0, 0, 88.8889f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bars(c.closes, c.closes, c.closes, c.closes, std::vector<float>(c.closes.size(), 1));
        CConnorsRSI k(host);
        Calculated(k, c.p);
        ExpectLine(k, 0, c.expected);
    }
}

TEST_F(ConnorsRSITest, TextsAndRecords)
{
    Sample();
    CConnorsRSI k(host);
    Calculated(k, sConnorsRSIParam{3, 3, 2, 4});
    EXPECT_EQ(k.GetValueText(0, 2, 1), QStringLiteral("ConnorsRSI: 75.00"));
    EXPECT_EQ(k.GetValueText(0, 10, 1), QString());
    auto view = Show(k, 0, 100);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()),
              QStringLiteral("T\nPeriods: 3, 2, 4\n\nValue: 75.00"));
    ExpectRecordRoundTrip(k);
}

TEST_F(ConnorsRSITest, PaintsItsLine)
{
    Bars({5, 5, 6, 6, 5, 4, 5});
    CConnorsRSI k(host);
    Calculated(k, sConnorsRSIParam{3, 1, 1, 3});  // 0 on bars 3 to 5
    auto view = Show(k, 0, 100);
    const QImage img = Painted(k, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(4), 1)), view->PriceToY(0.0f)), 0xDC0000u);
}

TEST_F(ConnorsRSITest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CConnorsRSI>(); }

// ---- The form that ranked each bar on its own and ran the two RSIs one after the other. ----

void CarriedConnorsRSIValues(std::span<const float> x, std::span<float> out, float n)
{
    const float keep = n - 1.0f;
    float rise = 0.0f, fall = 0.00001f;
    out[0] = 0.0f;
    for (size_t i = 1; i < x.size(); ++i) {
        const float c = x[i], p = x[i - 1];
        if (c > p) {
            rise = (rise * keep + c - p) / n;
            fall = fall * keep / n;
        } else {
            fall = (fall * keep + p - c) / n;
            rise = rise * keep / n;
        }
        if (fall == 0.0f)
            out[i] = rise > 0.0f ? 100.0f : 0.0f;
        else
            out[i] = 100.0f - 100.0f / (rise / fall + 1.0f);
    }
}

std::vector<float> CarriedConnorsRSI(const std::vector<float>& x, int rsiLength, int streakLength, int rankLength)
{
    const size_t n = x.size();
    std::vector<float> q(n, 0.0f), s(n), p(n), u(n), change(n), out(n);
    for (size_t i = size_t(streakLength); i < n; ++i) {
        if (x[i] > x[i - 1])
            q[i] = q[i - 1] >= 0 ? q[i - 1] + 1 : 1;
        else if (x[i] < x[i - 1])
            q[i] = q[i - 1] <= 0 ? q[i - 1] - 1 : -1;
    }
    for (size_t k = 1; k < n; ++k)
        change[k] = x[k - 1] != 0.0f ? (x[k] - x[k - 1]) / x[k - 1] : 0.0f;
    float r = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && x[i - 1] != 0.0f)
            r = change[i];
        int count = 0;
        for (size_t k = i + 1 - std::min(size_t(rankLength), i + 1); k <= i; ++k)
            count += r > change[k] ? 1 : 0;
        s[i] = float(count) / float(rankLength) * 100.0f;
    }
    CarriedConnorsRSIValues(x, p, float(rsiLength));
    CarriedConnorsRSIValues(q, u, float(streakLength));
    for (size_t i = 0; i < n; ++i)
        out[i] = (u[i] + p[i] + s[i]) / 3.0f;
    return out;
}

// A walk around 1.1 with flat stretches (streaks of 0, tied changes), prices of 0 (changes not
// taken; some just before a multiple of 2,048 bars, where a chunk of bars may end), and a value
// that is not a number near the end (everything after it is NaN either way).
std::vector<float> ConnorsWalk()
{
    std::vector<float> x = FlatStretchWalk();
    for (const size_t zero : {2'047u, 6'142u, 6'143u, 17'000u, 17'001u, 52'123u})
        x[zero] = 0.0f;
    x[99'950] = std::nanf("");
    return x;
}

TEST(ConnorsRSIForms, BlockedRankAndPairedRSIsGiveTheCarriedValues)
{
    const std::vector<float> x = ConnorsWalk();
    // Rank lengths across the blocks of bars ranked side by side (4, 8, 16 lanes, 4 vectors), and
    // one longer than a chunk of bars.
    const int lengths[][3] = {{3, 2, 100}, {14, 1, 7}, {2, 5, 1}, {1, 1, 3}, {3, 2, 17},
                              {5, 3, 250}, {3, 2, 63}, {3, 2, 64}, {3, 2, 65}, {2, 2, 8}, {3, 2, 2'100}};
    for (const auto& l : lengths) {
        SCOPED_TRACE(std::to_string(l[0]) + ", " + std::to_string(l[1]) + ", " + std::to_string(l[2]));
        const std::vector<float> want = CarriedConnorsRSI(x, l[0], l[1], l[2]);
        for (const auto& [name, width] : VectorWidthsHere()) {
            std::vector<float> got(x.size(), -1.0f);
            CalcConnorsRSI(x, got, l[0], l[1], l[2], width);
            size_t differ = 0, first = x.size();
            for (size_t i = 0; i < x.size(); ++i)
                if (std::memcmp(&got[i], &want[i], sizeof(float)) != 0 && !(std::isnan(got[i]) && std::isnan(want[i]))) {
                    first = std::min(first, i);
                    ++differ;
                }
            EXPECT_EQ(differ, 0u) << name << ": first at bar " << first;
        }
    }
}

// Short series (fewer bars than a block, than the rank's window), flat prices, prices of 0 at
// the start, and an output shorter than the input.
TEST(ConnorsRSIForms, ShortAndFlatSeriesGiveTheCarriedValues)
{
    const std::vector<float> walk = ConnorsWalk();
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> tiny(walk.begin() + 500, walk.begin() + 700);
    for (float& v : tiny)
        v *= 1e-30f;
    struct Case {
        const char* what;
        std::vector<float> x;
    };
    const Case cases[] = {
        {"one bar", {1.5f}},
        {"two bars", {1.5f, 1.6f}},
        {"37 bars", std::vector<float>(walk.begin() + 16'980, walk.begin() + 17'017)},
        {"70 bars", std::vector<float>(walk.begin(), walk.begin() + 70)},
        {"a chunk of bars and one", std::vector<float>(walk.begin(), walk.begin() + 2'049)},
        {"two chunks of bars", std::vector<float>(walk.begin() + 1, walk.begin() + 4'097)},
        {"flat", std::vector<float>(200, 2.0f)},
        {"zeros first", {0, 0, 1, 2, 0, 3, 3, 2, 1, 0, 0, 4, 5}},
        {"not finite values", {1, 2, inf, 3, 2, -inf, 1, 2, 3, nan, 4, 5, 4, 3, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 2, 3, 4, 5,
                               6, 7, 8, 9, 8, 7, 6, 5, 6, 7, 8}},
        {"tiny values", tiny},
    };
    const int lengths[][3] = {{3, 2, 100}, {1, 1, 1}, {2, 3, 5}, {3, 2, 64}, {3, 40, 16}};
    for (const Case& c : cases)
        for (const auto& l : lengths) {
            SCOPED_TRACE(std::string(c.what) + ": " + std::to_string(l[0]) + ", " + std::to_string(l[1]) + ", " +
                         std::to_string(l[2]));
            const std::vector<float> want = CarriedConnorsRSI(c.x, l[0], l[1], l[2]);
            for (const auto& [name, width] : VectorWidthsHere()) {
                SCOPED_TRACE(name);
                std::vector<float> got(c.x.size(), -1.0f);
                CalcConnorsRSI(c.x, got, l[0], l[1], l[2], width);
                for (size_t i = 0; i < c.x.size(); ++i)
                    EXPECT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i])) << "bar " << i;
                if (c.x.size() > 3) {
                    // The output decides the bars: the series' later bars change nothing before them.
                    std::vector<float> shorter(c.x.size() - 3, -1.0f);
                    CalcConnorsRSI(c.x, shorter, l[0], l[1], l[2], width);
                    const std::vector<float> head(c.x.begin(), c.x.end() - 3);
                    const std::vector<float> wantHead = CarriedConnorsRSI(head, l[0], l[1], l[2]);
                    for (size_t i = 0; i < shorter.size(); ++i)
                        EXPECT_EQ(std::bit_cast<uint32_t>(shorter[i]), std::bit_cast<uint32_t>(wantHead[i])) << "bar " << i;
                }
            }
        }
}

} // namespace
} // namespace kh::test

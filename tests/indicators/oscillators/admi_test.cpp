// ADMI / ADX: blocks, DI+/DI-/ADX against independently computed values, texts, the scale that
// always holds 0, records, pixels and degenerate data.

#include "indicators/oscillators/admi.h"

#include <bit>
#include <random>

#include "core/kit/vectorwidth.h"
#include "indicators/oscillators/dmcalc.h"
#include "oscfixture.h"

namespace kh::test {
namespace {

struct ADMITest : ::testing::Test, OscFixture {};

TEST_F(ADMITest, NewObjectHasItsIdentityBlocksAndALevelAtZero)
{
    sADMIParam stored{0, 9};
    StoreDefault(QStringLiteral("ADMIParam"), &stored, sizeof stored);
    CADMI admi(host);
    EXPECT_EQ(admi.GetTypeId(), 15u);
    EXPECT_EQ(admi.GetKindName(), QStringLiteral("ADMI / ADX"));
    EXPECT_EQ(admi.GetName(), QStringLiteral("ADMI /ADX"));
    EXPECT_EQ(GetAtomName(admi.GetShortNameAtom()), QStringLiteral("ADMI"));
    EXPECT_TRUE(admi.HasOwnPane());
    EXPECT_FALSE(admi.HasSourceConditions());
    EXPECT_EQ(admi.GetDigits(), 2);
    EXPECT_EQ(admi.GetLineCount(), 3);
    EXPECT_EQ(admi.GetLineName(1), QStringLiteral("DI-"));
    // The label is made from the built-in length before the stored one is read.
    EXPECT_EQ(admi.GetLabel(), QStringLiteral("Len: 4"));
    EXPECT_EQ(admi.Param().length, 9);
    ASSERT_EQ(admi.GetLinkedObjectCount(), 1);
    EXPECT_EQ(static_cast<CLevel*>(admi.GetLinkedObject(0).get())->value, 0.0);
    host.defaults.clear();
    CADMI fresh(host);
    EXPECT_EQ(Bytes(fresh.ParamBytes()).toHex(), Le({0, 4}).toHex());
    EXPECT_EQ(Bytes(fresh.AppearanceBytes()).toHex(),
              Le({0, 1, 1, 0xF0F0F0, 0, 1, 0xDC0000, 1, 0xF0F0F0, 0, 1, 0x0000DC, 1, 0xF0F0F0, 0, 1, 0x00DC00, 0, 0, 2, 1,
                  0xFFFFFF, 0.0f})
                  .toHex());
}

// Values: a one-off Python script of the formula as written (f32 throughout): true range against the same
// bar's close, 2/(n+1) smoothing of DM/TR*100, ADX 0 while DI+ + DI- < 0.00001.
TEST_F(ADMITest, LinesFollowTheFormulaFromBarTwo)
{
    OhlcBars();
    CADMI admi(host);
    Calc(admi, sADMIParam{CTestBars::kClose, 4});
    ExpectSeries(admi, 0, {0, 0, 13.3333f, 8.00001f, 28.1333f, 24.1527f, 14.4916f, 8.69498f, 30.6716f, 31.7362f, 19.0417f, 33.6473f});
    ExpectSeries(admi, 1, {0, 0, 0, 0, 0, 0, 16, 13.6f, 8.16f, 4.896f, 11.8265f, 7.09589f});
    ExpectSeries(admi, 2, {0, 0, 40, 64, 78.4f, 87.04f, 54.2027f, 41.3219f, 47.982f, 58.097f, 44.208f, 52.5919f});
    EXPECT_EQ(admi.GetLabel(), QStringLiteral("Len: 4"));

    // An input line the source does not have: nothing is calculated (the lines stay 0).
    CADMI missing(host);
    Attach(missing, 99);
    ExpectSeries(missing, 0, std::vector<float>(12, 0.0f));

    // A flat bar (H = L = C) adds nothing to either line, and ADX drops to 0 at once.
    Bars({5, 5, 5, 5});
    CADMI flat(host);
    Calc(flat, sADMIParam{CTestBars::kClose, 4});
    for (int l = 0; l < 3; ++l)
        ExpectSeries(flat, l, {0, 0, 0, 0});
}

TEST_F(ADMITest, TextsAndScale)
{
    OhlcBars();
    CADMI admi(host);
    Calc(admi, sADMIParam{CTestBars::kClose, 4});
    EXPECT_EQ(admi.GetValueText(1, 6, 1), QStringLiteral("DI-: 16.00"));
    EXPECT_EQ(admi.GetValueText(2, 2, 0), QStringLiteral("40.00"));
    EXPECT_EQ(admi.GetValueText(7, 2, 1), QStringLiteral("DI+: 13.33"));
    EXPECT_EQ(admi.GetValueText(0, 12, 1), QString());
    auto view = Show(admi, 0, 100);
    EXPECT_EQ(admi.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()), QStringLiteral("T\nLen: 4\n\n13.33"));
    float lo = 5, hi = 6;
    int digits = 0;
    admi.GetMinMax(Minute(0), Minute(11), lo, hi, digits);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_NEAR(hi, 87.04f, 1e-3f);
    std::vector<sPriceMarker> markers;
    admi.AddPriceMarkers(Minute(2), markers);
    EXPECT_EQ(markers.size(), 3u);
}

TEST_F(ADMITest, RecordsRefuseLengthsOutsideOneToTheBound)
{
    ExpectClassRecord<CADMI>({Le({0, 0}), Le({0, -3}), Le({0, 100001})});
    CADMI admi(host);
    admi.ApplyParams(Span(sADMIParam{1, 7}));
    ExpectPageRecordsRoundTrip(admi, QStringLiteral("Len: 7"));
}

TEST_F(ADMITest, PaintsItsThreeLines)
{
    Bars({5, 5, 5, 5, 5, 5});
    CADMI admi(host);
    Attach(admi);
    auto view = Show(admi, -10, 10);
    const QImage img = Painted(admi, *view);
    // All three lines lie on 0; ADX is drawn last.
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(3), 1)), view->PriceToY(0)), 0x00DC00u);
}

// The bars' directional terms are made in vector lanes before the lines are carried: every width
// must give, bit for bit, the one-bar loop over bars on a coarse tick (equal moves, bars without
// a range), tiny values, values that are not finite and series shorter than a vector.
TEST(ADMILanes, EveryWidthGivesTheOneBarLoop)
{
    auto reference = [](const std::vector<float>& h, const std::vector<float>& l, const std::vector<float>& c,
                        std::vector<float>& plus, std::vector<float>& minus, std::vector<float>& adx, int length) {
        const size_t n = h.size();
        const float w = 2.0f / float(length + 1);
        for (size_t i = 0; i < 3; ++i)
            plus[i] = minus[i] = adx[i] = 0.0f;
        for (size_t i = 2; i < n; ++i) {
            const auto [up, down] = DirectionalMove(h[i], h[i - 1], l[i], l[i - 1]);
            const float tr = std::max({std::fabs(h[i] - c[i]), std::fabs(l[i] - c[i]), std::fabs(h[i] - l[i])});
            plus[i] = (1.0f - w) * plus[i - 1] + w * (tr == 0.0f ? 0.0f : up / tr * 100.0f);
            minus[i] = (1.0f - w) * minus[i - 1] + w * (tr == 0.0f ? 0.0f : down / tr * 100.0f);
            const float s = std::fabs(plus[i] + minus[i]);
            adx[i] = s < 0.00001f ? 0.0f : w * (std::fabs(plus[i] - minus[i]) / s * 100.0f) + (1.0f - w) * adx[i - 1];
        }
    };
    std::mt19937 random(15);
    std::uniform_int_distribution<int> move(-3, 3), wick(0, 2);
    auto bars = [&](size_t n, float tick) {
        std::vector<float> h(n), l(n), c(n);
        int price = 1000;
        for (size_t i = 0; i < n; ++i) {
            price += move(random);
            c[i] = float(price) * tick;
            h[i] = float(price + wick(random)) * tick;
            l[i] = float(price - wick(random)) * tick;
        }
        return std::array{h, l, c};
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    auto holes = bars(200, 0.01f);
    holes[0][50] = nan;
    holes[1][90] = inf;
    holes[2][91] = -inf;
    holes[0][150] = holes[1][150] = holes[2][150] = nan;
    const struct {
        const char* what;
        std::array<std::vector<float>, 3> hlc;
    } inputs[] = {
        {"a coarse tick", bars(500, 0.01f)},
        {"tiny values", bars(300, 1e-30f)},
        {"not finite values", holes},
        {"three bars", bars(3, 0.01f)},
        {"shorter than a vector", bars(13, 0.01f)},
        {"a vector and a bit", bars(37, 0.01f)},
    };
    std::vector<std::pair<const char*, eVectorCap>> widths = {{"plain", eVectorCap::Plain}};
    if (ProcessorVectorUnits().avx2)
        widths.push_back({"avx2", eVectorCap::Avx2});
    if (ProcessorVectorUnits().avx512f)
        widths.push_back({"avx512", eVectorCap::Avx512});
    for (const auto& in : inputs)
        for (const int length : {1, 4, 14}) {
            const auto& [h, l, c] = in.hlc;
            const size_t n = h.size();
            std::vector<float> wantPlus(n), wantMinus(n), wantAdx(n);
            reference(h, l, c, wantPlus, wantMinus, wantAdx, length);
            for (const auto& [name, width] : widths) {
                SCOPED_TRACE(testing::Message() << in.what << ", length " << length << ", " << name);
                std::vector<float> plus(n, -1.0f), minus(n, -1.0f), adx(n, -1.0f);
                CalcADMI(h, l, c, plus, minus, adx, length, width);
                for (size_t i = 0; i < n; ++i) {
                    ASSERT_EQ(std::bit_cast<uint32_t>(plus[i]), std::bit_cast<uint32_t>(wantPlus[i])) << "DI+ bar " << i;
                    ASSERT_EQ(std::bit_cast<uint32_t>(minus[i]), std::bit_cast<uint32_t>(wantMinus[i])) << "DI- bar " << i;
                    ASSERT_EQ(std::bit_cast<uint32_t>(adx[i]), std::bit_cast<uint32_t>(wantAdx[i])) << "ADX bar " << i;
                }
            }
        }
}

TEST_F(ADMITest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CADMI>(); }

} // namespace
} // namespace kh::test

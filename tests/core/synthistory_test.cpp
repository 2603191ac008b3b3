// Synthetic histories: one bar from the legs' bars, the walk over two legs' histories, and the
// histories of a bank rebuilt when a leg is quoted or synchronised.

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "core/history/historysync.h"
#include "core/synthetic/synthistory.h"
#include "tests/core/history_test_util.h"
#include "tests/support/bars.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

// FILETIME counts 100-nanosecond steps, so 60 s × 10,000,000 steps a second gives 600,000,000.
// With it M(2) is 10:02 of the base day, and M(1) + 1 lies one step into the 10:01 bar.
constexpr FILETIME kMinute = 600'000'000;
const FILETIME kBase = T(2024, 3, 4, 10, 0);

FILETIME M(int n)
{
    return kBase + FILETIME(n) * kMinute;
}

sBar Ohlc(FILETIME t, float o, float h, float l, float c, uint32_t volume = 1)
{
    return OneSidedBar(t, o, h, l, c, volume, 0);
}

// The defaults multiply each leg by 1 and add 0, so Formula(kSyntPlus) is simply A + B. The fields
// go through a CSyntSymbol rather than straight into an sSyntFormula, so the tests use the formula
// the symbol class itself derives from them.
sSyntFormula Formula(uint32_t between, uint32_t a1 = kSyntMultiply, double v1 = 1, uint32_t a2 = kSyntMultiply,
                     double v2 = 1, double constant = 0, bool useFirst = true, bool useSecond = true)
{
    sSyntFields f;
    f.name = QStringLiteral("SYN");
    f.first = QStringLiteral("A");
    f.second = QStringLiteral("B");
    f.between = between;
    f.action1 = a1;
    f.value1 = v1;
    f.action2 = a2;
    f.value2 = v2;
    f.constant = constant;
    f.useFirst = useFirst;
    f.useSecond = useSecond;
    CSyntSymbol s;
    s.SetFields(f);
    return s.Formula();
}

std::vector<FILETIME> Times(const std::vector<sBar>& bars)
{
    std::vector<FILETIME> out;
    for (const sBar& b : bars)
        out.push_back(b.time);
    return out;
}

// Takes the close of the first price alone. The tests compare the whole vector, so a missing or
// extra bar fails as surely as a wrong price.
std::vector<float> Closes(const std::vector<sBar>& bars)
{
    std::vector<float> out;
    for (const sBar& b : bars)
        out.push_back(b.close1);
    return out;
}

} // namespace

TEST(CombineBars, CombinesTheLegsPricesAsTheFormulaSays)
{
    struct Case {
        const char* what;
        sSyntFormula formula;
        sBar a, b;
        bool made;
        float o, h, l, c;
    };
    // The second leg's low of 7 lies above its high of 6, so a result shows which field was read.
    // For plus with constant 1: open 10 + 5 + 1 = 16, high 20 + 6 + 1 = 27, low 8 + 7 + 1 = 16,
    // close 11 + 6 + 1 = 18. Subtracting a leg from a value, unlike dividing it into one, does not
    // swap high and low: the high is (20 + 1) + (100 - 6) = 115 and the low (8 + 1) + (100 - 7) =
    // 102.
    const sBar a = Ohlc(M(0), 10, 20, 8, 11, 3), b = Ohlc(M(1), 5, 6, 7, 6, 4);
    const Case cases[] = {
        {"plus, then the constant", Formula(kSyntPlus, kSyntMultiply, 1, kSyntMultiply, 1, 1), a, b, true, 16, 27, 16, 18},
        // d1 = 14 and d2 = 1: the low is the least of the four, the high leaves d1 out.
        {"minus", Formula(kSyntMinus), a, b, true, 5, 5, 1, 5},
        {"multiply", Formula(kSyntMultiply, kSyntMultiply, 0.5), a, b, true, 25, 60, 28, 33},
        {"divide: the high over the low, the low over the high", Formula(kSyntDivide), Ohlc(M(0), 8, 12, 4, 10),
         Ohlc(M(0), 2, 4, 1, 2), true, 4, 12, 1, 5},
        {"a leg divided into a constant takes its high from the leg's low",
         Formula(kSyntPlus, kSyntDivide, 8, kSyntMultiply, 1, 0, true, false), Ohlc(M(0), 2, 4, 1, 2), b, true, 4, 8, 2, 4},
        {"a leg plus its value, minus from its value", Formula(kSyntPlus, kSyntPlus, 1, kSyntMinus, 100), a, b, true, 106,
         115, 102, 106},
        {"an unused second leg counts 0", Formula(kSyntMultiply, kSyntMultiply, 2, kSyntMultiply, 1, 0, true, false), a, b,
         true, 0, 0, 0, 0},
        {"an unknown action between: the constant", Formula(17, kSyntMultiply, 1, kSyntMultiply, 1, 3), a, b, true, 3, 3, 3,
         3},
        {"a divisor of 0 gives no bar", Formula(kSyntDivide), a, Ohlc(M(1), 5, 6, 0, 6), false, 0, 0, 0, 0},
        {"a leg price of 0 divided into a value gives no bar", Formula(kSyntPlus, kSyntDivide, 1), Ohlc(M(0), 1, 1, 0, 1), b,
         false, 0, 0, 0, 0},
        {"a price beyond a float gives no bar", Formula(kSyntPlus, kSyntMultiply, 1e300), a, b, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<sBar> bar = CombineBars(c.formula, c.a, c.b);
        // A mismatch ends the test here, so the checks below cannot dereference an empty result. A
        // case that rightly makes no bar leaves through the continue.
        ASSERT_EQ(bar.has_value(), c.made);
        if (!bar)
            continue;
        // Exact comparison is sound because the expected prices are small whole numbers, which a
        // float holds without rounding.
        EXPECT_EQ(bar->open1, c.o);
        EXPECT_EQ(bar->high1, c.h);
        EXPECT_EQ(bar->low1, c.l);
        EXPECT_EQ(bar->close1, c.c);
        // The second price copies the first.
        EXPECT_EQ(bar->Second(kOpen2), c.o);
        EXPECT_EQ(bar->Second(kHigh2), c.h);
        EXPECT_EQ(bar->Second(kLow2), c.l);
        EXPECT_EQ(bar->Second(kClose2), c.c);
        // The legs may carry different times, and the bar takes the later: minutes 0 and 1 give
        // minute 1. The volumes 3 and 4 add up to 7 whatever the formula does to the prices.
        EXPECT_EQ(bar->time, std::max(c.a.time, c.b.time));
        EXPECT_EQ(bar->volume, c.a.volume + c.b.volume);
        EXPECT_EQ(bar->flags, kBarValid);
        EXPECT_EQ(bar->ticks, 0u);
    }
}

TEST(BuildSyntheticBars, WalksBothLegsFromTheLaterFirstBar)
{
    struct Case {
        const char* what;
        std::vector<sBar> a, b;
        std::vector<FILETIME> times;
        std::vector<float> closes;  // first + second
    };
    // Flat bars, with one price in all four fields, keep the rules for highs and lows out of this
    // test: each close is just the sum of the two bars that were paired.
    auto bars = [](std::initializer_list<std::pair<int, float>> list) {
        std::vector<sBar> out;
        for (auto [minute, price] : list)
            out.push_back(Ohlc(M(minute), price, price, price, price));
        return out;
    };
    // In the third case the later first bar is A's at minute 2, and B has none there, so B begins
    // at minute 3. The first result is therefore A's latest, 2, plus 30 at minute 3, and nothing
    // is made for minute 2. In the first case A ends at minute 4 and still lends its 4 to B's 50
    // at minute 5, giving 54.
    const Case cases[] = {
        {"the later first bar starts both", bars({{1, 1}, {2, 2}, {3, 3}, {4, 4}}), bars({{3, 30}, {4, 40}, {5, 50}}),
         {M(3), M(4), M(5)}, {33, 44, 54}},
        {"a leg without a bar at a time gives its latest", bars({{1, 1}, {3, 3}}), bars({{1, 10}, {2, 20}, {3, 30}}),
         {M(1), M(2), M(3)}, {11, 21, 33}},
        {"the earlier leg starts at its first bar not before the other's", bars({{2, 2}, {4, 4}}), bars({{1, 10}, {3, 30}}),
         {M(3), M(4)}, {32, 34}},
        {"a leg that ended before the other began gives its last bar", bars({{1, 1}, {2, 2}}), bars({{5, 50}, {6, 60}}),
         {M(5), M(6)}, {52, 62}},
        {"bars that are no prices are left out", {Ohlc(M(1), 1, 1, 1, 1), sBar{}, Ohlc(M(2), 2, 2, 2, 2)},
         bars({{1, 10}, {2, 20}}), {M(1), M(2)}, {11, 22}},
        {"a leg without bars gives nothing", {}, bars({{1, 10}}), {}, {}},
    };
    const sSyntFormula plus = Formula(kSyntPlus);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<sBar> out = BuildSyntheticBars(plus, c.a, c.b);
        EXPECT_EQ(Times(out), c.times);
        EXPECT_EQ(Closes(out), c.closes);
    }
}

TEST(BuildSyntheticBars, OneUsedLegGivesOneBarPerBarAndTheLengthIsCappedAsAHistorys)
{
    std::vector<sBar> a, b;
    for (int i = 0; i < 6000; ++i) {
        a.push_back(Ohlc(M(i), 1, 1, 1, 1));
        b.push_back(Ohlc(M(i), 2, 2, 2, 2));
    }
    // The empty first leg does not stop the build here because the formula does not use it. It
    // counts 0, so each close is 0 + 2 × 3 = 6.
    const std::vector<sBar> onlyB = BuildSyntheticBars(Formula(kSyntPlus, kSyntMultiply, 1, kSyntMultiply, 3, 0, false, true),
                                                       {}, std::span(b).first(10));
    EXPECT_EQ(onlyB.size(), 10u);
    EXPECT_EQ(onlyB.front().close1, 6.0f);
    // Appended one by one, a history past 5,500 bars keeps the newest 5,000.
    const std::vector<sBar> both = BuildSyntheticBars(Formula(kSyntPlus), a, b);
    // The 5,501st bar cuts the history to 5,000, and the 499 bars left are then appended: 5,499 in
    // all, starting at minute 501. The remainder by 501 is there because a further cut needs 501
    // more bars.
    ASSERT_EQ(both.size(), 5000u + (6000u - 5501u) % 501u);
    EXPECT_EQ(both.back().time, M(5999));
    EXPECT_EQ(both.front().time, M(6000 - int(both.size())));
}

// ------------------------------------------------------------------------------------ in a bank

struct SyntheticBank : ::testing::Test {
    TempEnv env;
    // The order of these members matters. synthetics is handed bank before bank is constructed, so
    // its constructor must not use it yet, while bank receives the address of an object already
    // built. On destruction bank goes first, then synthetics, and last env, under whose root the
    // bank's path lies.
    CSyntheticHistories synthetics{bank};
    CHistoryBank bank{env.Root() + u'/', &synthetics};
    CHistory* a = nullptr;
    CHistory* b = nullptr;
    CHistory* s = nullptr;
    // Must differ from the legs' ids 1 and 2, since quotes and trades find their history by id.
    static constexpr uint32_t kSynId = 1'000'000;

    // Opens all three histories with the same period, as a leg of another period would not feed
    // the synthetic. Attaching builds no bars yet: the history stays empty until both legs have
    // been seen, which each test brings about in its own way. With the bars given here the sums
    // are then 1 + 10 = 11 and 2 + 20 = 22.
    void SetUp() override
    {
        a = bank.Open(QStringLiteral("A"), 1, 0);
        b = bank.Open(QStringLiteral("B"), 1, 0);
        s = bank.Open(QStringLiteral("SYN"), 1, 0);
        ASSERT_TRUE(a && b && s);
        a->SetSymbolRecord(Record(1, "A"));
        b->SetSymbolRecord(Record(2, "B"));
        Activate(*a, {Ohlc(M(0), 1, 1, 1, 1), Ohlc(M(1), 2, 2, 2, 2)});
        Activate(*b, {Ohlc(M(0), 10, 10, 10, 10), Ohlc(M(1), 20, 20, 20, 20)});
        synthetics.Attach(*s, Formula(kSyntPlus), kSynId, QStringLiteral("Сумма"));
    }
    std::vector<float> SynCloses() const { return Closes(s->CopyBars()); }
};

TEST_F(SyntheticBank, AnAttachedHistoryIsSyntheticWithTheSymbolsRecordAndIsNeverRequested)
{
    EXPECT_TRUE(s->IsSynthetic());
    const sSymbolRecord r = s->GetSymbolRecord();
    EXPECT_EQ(r.id, kSynId);
    EXPECT_EQ(r.decimals, 4u);
    EXPECT_EQ(FieldText(cp::CodePage::Cp1251, r.description), QStringLiteral("Сумма"));
    EXPECT_EQ(s->GetName(), QStringLiteral("SYN"));
    bool sent = false;
    // The callback stands for sending the request, so the flag staying false proves that the bank
    // stopped before it.
    bank.RequestHistory(*s, [&](CHistory&) { sent = true; });
    EXPECT_FALSE(sent);
    EXPECT_FALSE(s->IsActive());
}

TEST_F(SyntheticBank, IsBuiltOnceBothLegsWereSeenAndAgainOnEveryLegQuoteOrTrade)
{
    bool hasHistory = false;
    // The quote falls inside A's minute 1 bar and moves its close from 2 to 3. Once B's quote has
    // moved 20 to 30, the second sum is 33 while the first stays 11.
    bank.ApplyQuote(1, 3, 3.5f, M(1) + 1, hasHistory);
    EXPECT_TRUE(SynCloses().empty()) << "B not seen yet";
    bank.ApplyQuote(2, 30, 30.5f, M(1) + 2, hasHistory);
    EXPECT_EQ(SynCloses(), (std::vector<float>{11, 33}));
    EXPECT_TRUE(s->IsActive());
    EXPECT_TRUE(s->HasData());
    EXPECT_EQ(s->PreviousQuoteTime(), M(1));
    // B has no bar at minute 2 yet, so its latest close is used: 4 + 30 = 34. B's trade then opens
    // its own bar and the same minute becomes 4 + 50 = 54.
    bank.ApplyQuote(1, 4, 4.5f, M(2), hasHistory);  // a new bar of A
    EXPECT_EQ(SynCloses(), (std::vector<float>{11, 33, 34}));
    bank.ApplyTrade(2, 50, 1, M(2) + 1, hasHistory);  // a new bar of B
    EXPECT_EQ(SynCloses(), (std::vector<float>{11, 33, 54}));
    // Its own trades reach it by its id, as any trade.
    EXPECT_FALSE(bank.ApplyTrade(kSynId, 40, 1, M(2) + 5, hasHistory));
    EXPECT_TRUE(hasHistory);
    EXPECT_EQ(s->CopyBars().back().close1, 40.0f);
}

TEST_F(SyntheticBank, EverySyntheticOnALegIsRebuiltNotOnlyTheFirst)
{
    CHistory* t = bank.Open(QStringLiteral("SYN2"), 1, 0);
    synthetics.Attach(*t, Formula(kSyntMultiply), kSynId + 1, {});
    CHistory* other = bank.Open(QStringLiteral("SYN5"), 5, 0);  // another period: not this leg's
    synthetics.Attach(*other, Formula(kSyntMultiply), kSynId + 2, {});
    // The first call has only A seen and the second completes the pair, after which both
    // synthetics of this period are built: sums 11 and 22, products 1 × 10 = 10 and 2 × 20 = 40.
    bank.UpdateSynthetics(*a, false);
    bank.UpdateSynthetics(*b, false);
    EXPECT_EQ(SynCloses(), (std::vector<float>{11, 22}));
    EXPECT_EQ(Closes(t->CopyBars()), (std::vector<float>{10, 40}));
    EXPECT_TRUE(other->CopyBars().empty());
}

TEST_F(SyntheticBank, ALegsSynchronisationRebuildsItWithOrWithoutRecords)
{
    bank.UpdateSynthetics(*b, false);  // B seen
    // A's server has a third bar: its bucket differs, its records come, and A finishes.
    ServerHistory server{"A", 1, {Ohlc(M(0), 1, 1, 1, 1), Ohlc(M(1), 2, 2, 2, 2), Ohlc(M(2), 5, 5, 5, 5)}};
    a->BeginSync();
    // Keeps copies of the request heads, because the callback is given just a view of the bytes
    // and the answer is made after the call has returned.
    std::vector<std::vector<uint8_t>> asked;
    for (const auto& block : server.Blocks())
        OnHistoryBlockMessage(bank, block.data(), block.size(),
                              [&](std::span<const uint8_t, 48> head, uint32_t) { asked.emplace_back(head.begin(), head.end()); });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(SynCloses().empty()) << "A is not finished before its records";
    const auto records = server.Answer(std::span<const uint8_t, 48>(asked[0].data(), 48));
    ASSERT_EQ(OnHistoryRecordsMessage(bank, records.data(), records.size()), a);
    // The bar that came with the records is paired with B's latest close: 5 + 20 = 25.
    EXPECT_EQ(SynCloses(), (std::vector<float>{11, 22, 25}));

    // B's bars all match: the end of its block list alone finishes it.
    ServerHistory same{"B", 1, b->CopyBars()};
    // The copied bars bring along the flags of the local history; the server's side is to hold
    // plain valid bars.
    for (sBar& bar : same.bars)
        bar.flags = kBarValid;
    b->BeginSync();
    // Redefining under the same name rebuilds at once, so the bars are emptied afterwards. What
    // the last check finds can then have come from B finishing alone: 1 - 10, 2 - 20 and 5 - 20.
    synthetics.Redefine(kSynId, QStringLiteral("SYN"), Formula(kSyntMinus), {});
    std::vector<sBar> none;
    s->ReplaceBuiltBars(none);
    for (const auto& block : same.Blocks())
        EXPECT_NE(OnHistoryBlockMessage(bank, block.data(), block.size(), {}), HistoryBlockResult::Requested);
    EXPECT_TRUE(b->IsActive());
    EXPECT_EQ(SynCloses(), (std::vector<float>{-9, -18, -15}));
}

TEST_F(SyntheticBank, AnEditedSymbolRebuildsItsHistoryARenamedOrDeletedOneLetsItGo)
{
    bank.UpdateSynthetics(*a, false);
    bank.UpdateSynthetics(*b, false);
    synthetics.Redefine(kSynId, QStringLiteral("SYN"), Formula(kSyntMultiply), QStringLiteral("new"));
    EXPECT_EQ(SynCloses(), (std::vector<float>{10, 40}));
    EXPECT_EQ(FieldText(cp::CodePage::Cp1251, s->GetSymbolRecord().description), QStringLiteral("new"));

    synthetics.Redefine(kSynId, QStringLiteral("RENAMED"), Formula(kSyntPlus), {});
    EXPECT_FALSE(synthetics.IsAttached(*s));
    EXPECT_EQ(s->GetSymbolId(), 0u) << "trades of the id no longer reach it";
    // Were the history still attached, this update would rebuild it with the plus formula and give
    // 11 and 22 in place of the old products.
    bank.UpdateSynthetics(*a, false);
    EXPECT_EQ(SynCloses(), (std::vector<float>{10, 40})) << "kept, not rebuilt";

    // The rename has already let the history go, so it is attached again to give Detach something
    // to release.
    synthetics.Attach(*s, Formula(kSyntPlus), kSynId, {});
    synthetics.Detach(kSynId);
    EXPECT_FALSE(synthetics.IsAttached(*s));
    // Starts as true so that the check below shows the call itself clearing it.
    bool hasHistory = true;
    bank.ApplyTrade(kSynId, 99, 1, M(3), hasHistory);
    EXPECT_FALSE(hasHistory);
}

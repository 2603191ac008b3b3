// The swing kinds (HiCount, LoCount, HiPeak Tracks, LoPeak Tracks): identities and blocks, the
// swing rule against independently computed values, texts, records, the pixels of the line and
// the counts' level.

#include "indicators/signals/sdhicount.h"
#include "indicators/signals/sdhipeak.h"
#include "indicators/signals/sdlocount.h"
#include "indicators/signals/sdlopeak.h"

#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using SDSwingTest = FamilyTest;

// Up to 6 at bar 8, down to 1 at bar 12: swing high at 3 (known at 5) and 8 (at 10), swing low
// at 5 (known at 7) and 12 (at 14).
const std::vector<float> kSwings = {1, 2, 3, 5, 4, 3, 4, 5, 6, 5, 4, 2, 1, 3, 4};

template <class K>
void ExpectIdentity(const char* name, uint32_t id, const char* stem, bool ownPane, QByteArray param, QByteArray look,
                    const char* line)
{
    test::KindHost host;
    K k(host);
    EXPECT_EQ(k.GetTypeId(), id);
    EXPECT_EQ(k.GetKindName(), QLatin1String(name));
    EXPECT_EQ(GetAtomName(k.GetShortNameAtom()), QLatin1String(name));
    EXPECT_EQ(k.HasOwnPane(), ownPane);
    EXPECT_EQ(k.GetLabel(), QString());
    EXPECT_EQ(k.GetLineName(0), QLatin1String(line));
    EXPECT_EQ(Hex(k.ParamBytes()), param);
    EXPECT_EQ(Hex(k.AppearanceBytes()), look);
    EXPECT_EQ(QString::fromUtf16(K::kDescriptor.stem), QLatin1String(stem));
    if (ownPane) {
        EXPECT_EQ(GetAtomName(k.GetScaleAtom()), QStringLiteral("SDCount"));
        EXPECT_EQ(k.GetDigits(), 0);
    } else {
        EXPECT_EQ(k.GetDigits(), 4);
    }
}

TEST_F(SDSwingTest, NewObjectsHaveTheirIdentitiesAndBuiltInBlocks)
{
    const QByteArray countLook = "01000000" "f0f0f000" "00000000" "0000803f" "dc000000"
                                 "01000000" "00007041" "00000000" "f0f0f000" "01000000" "0000803f" "dc000000";
    ExpectIdentity<CSDHiCount>("HiCount", 61, "SDHiCount", true, "0100000005000000", countLook, "HiCount Value");
    ExpectIdentity<CSDLowCount>("LoCount", 60, "SDLoCount", true, "0200000005000000", countLook, "LoCount Value");
    ExpectIdentity<CSDHiPeak>("HiPeak Tracks", 59, "SDHiPeak", false, "0100000005000000",
                              "01000000" "f0f0f000" "00000000" "0000803f" "c8000000", "HiPeak Value");
    ExpectIdentity<CSDLowPeak>("LoPeak Tracks", 58, "SDLoPeak", false, "0200000005000000",
                               "01000000" "f0f0f000" "00000000" "0000803f" "00008000", "LoPeak Value");
}

// Expected values from a short Python script following the rule step by step (counts: 1 on the
// confirming bar, +1 after; peaks: the swing's price from its confirming bar on).
TEST_F(SDSwingTest, ValuesAgainstTheRule)
{
    Bars(kSwings);
    struct Case {
        const char* what;
        std::unique_ptr<CKitIndicator> kind;
        std::vector<float> expected;
    };
    Case cases[] = {
        {"HiCount", std::make_unique<CSDHiCount>(host), {1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5}},
        {"LoCount", std::make_unique<CSDLowCount>(host), {1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7, 1}},
        {"HiPeak", std::make_unique<CSDHiPeak>(host), {1, 1, 1, 1, 1, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6}},
        {"LoPeak", std::make_unique<CSDLowPeak>(host), {1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 1}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calculated(*c.kind, sSDParam{CTestBars::kClose, 5});
        ExpectLine(*c.kind, 0, c.expected);
    }
}

// An equal high two bars to the left restarts the count; two lower highs further left confirm.
TEST_F(SDSwingTest, AnEqualBarRestartsTheCount)
{
    Bars({1, 2, 5, 3, 5, 4, 3});
    CSDHiCount k(host);
    Calculated(k, sSDParam{CTestBars::kClose, 5});
    ExpectLine(k, 0, {1, 2, 3, 4, 5, 6, 1});
    Bars({6, 2, 5, 3, 5, 4, 3});
    CSDHiCount higher(host);
    Calculated(higher, sSDParam{CTestBars::kClose, 5});
    ExpectLine(higher, 0, {1, 2, 3, 4, 5, 6, 7});  // a higher bar to the left rejects it
}

TEST_F(SDSwingTest, Texts)
{
    Bars(kSwings);
    series.SetDigits(2);
    CSDHiCount count(host);
    Calculated(count, sSDParam{CTestBars::kClose, 5});
    EXPECT_EQ(count.GetValueText(0, 6, 1), QStringLiteral("HiCnt: 2"));
    EXPECT_EQ(count.GetValueText(0, 15, 1), QString());
    auto view = Show(count, 0, 10);
    EXPECT_EQ(count.GetCursorValueAsText(QStringLiteral("T"), Minute(6), view.get()), QStringLiteral("T\n\nValue: 2"));
    CSDLowPeak peak(host);
    Calculated(peak, sSDParam{CTestBars::kClose, 5});
    EXPECT_EQ(peak.GetDigits(), 2);
    EXPECT_EQ(peak.GetValueText(0, 8, 1), QStringLiteral("LoPeak: 3.00"));
}

TEST_F(SDSwingTest, RecordsRoundTrip)
{
    CSDHiCount count(host);
    count.ApplyParams(BlockBytes(sSDParam{3, 5}));
    ExpectRecordRoundTrip(count);
    CSDLowPeak peak(host);
    peak.ApplyParams(BlockBytes(sSDParam{3, 7}));
    ExpectRecordRoundTrip(peak);
    ExpectRecordsRefused<CSDHiPeak>({});
}

TEST_F(SDSwingTest, PaintsTheLineAndTheCountsLevel)
{
    for (int32_t show : {1, 0}) {
        SCOPED_TRACE(show);
        sSDCountLook a;
        a.showLevel = show;
        a.levelValue = 2.5f;
        a.level.penStyle = 0;
        a.level.lineColor = 0x00FF00;
        host.defaults.clear();
        StoreDefault(QStringLiteral("SDLoCountAppearance"), &a, sizeof a);
        Bars(kSwings);
        CSDLowCount k(host);
        Calculated(k, sSDParam{CTestBars::kClose, 5});
        auto view = Show(k, 0, 10);
        const QImage img = Painted(k, *view);
        // Bars 2 and 3 read 3 and 4: the line between them.
        const int x2 = int(view->TimeToX(Minute(2), 1)), x3 = int(view->TimeToX(Minute(3), 1));
        EXPECT_EQ(PixelAt(img, (x2 + x3) / 2, view->PriceToY(3.5f)), 0x0000DCu);
        EXPECT_EQ(k.CheckPoint(3, x3, view->PriceToY(4), view.get()), 1);
        EXPECT_EQ(PixelAt(img, 5, view->PriceToY(2.5f)), show ? 0x00FF00u : 0xFFFFFFu);
    }
}

TEST_F(SDSwingTest, MissingInputLeavesTheOutput)
{
    ExpectMissingInputsLeaveOutputs<CSDHiCount>({sSDParam{99, 5}});
    ExpectMissingInputsLeaveOutputs<CSDLowPeak>({sSDParam{-1, 5}});
}

TEST_F(SDSwingTest, DegenerateBarsStayInsideTheOutput)
{
    ExpectDegenerateBarsHarmless<CSDHiCount>();
    ExpectDegenerateBarsHarmless<CSDLowCount>();
    ExpectDegenerateBarsHarmless<CSDHiPeak>();
    ExpectDegenerateBarsHarmless<CSDLowPeak>();
}

} // namespace
} // namespace kh::test

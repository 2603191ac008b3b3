// The RSI sheet: Cancel, OK of both pages (the stored smoothing type cleared), "Save as Default"
// as "RSIParam" (12 bytes) and "RSIAppearanceEx" (120 bytes), Help on context 119, and a
// period the kind refuses kept out.

#include "indicators/macd/rsi.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

struct RSISheet : FamilySheet<CRSI> {
    RSISheet() { kind.ApplyParams(BlockBytes(sRSIParam{CTestBars::kClose, 9, 1})); }
};

TEST_F(RSISheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1031, "14.5"}, {1547, "2.5", "", true}}, [&] {
        EXPECT_EQ(kind.Param().period, 14.5f);
        EXPECT_EQ(kind.Param().type, 0) << "the page has one smoothing";
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("Len: 14.500"));
        EXPECT_EQ(ViewBlock<sRSIAppearance>().line.width, 2.5f);
    });
    EXPECT_EQ(host.defaults[QStringLiteral("RSIAppearanceEx")].size(), 120);
}

TEST_F(RSISheet, APeriodBelowOneIsNotApplied) { ExpectParamRefused(1031, "0.5"); }

} // namespace
} // namespace kh::test

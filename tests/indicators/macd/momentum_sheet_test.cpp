// The Momentum and ROC sheets (one shared sheet): Cancel, OK of both pages, "Save as Default"
// at 8 and 48 bytes, and a length the kind refuses kept out.

#include "indicators/macd/momentum.h"
#include "indicators/macd/roc.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

template <class K>
using RatioSheet = FamilySheet<K>;
using RatioKinds = ::testing::Types<CMomentum, CROC>;
TYPED_TEST_SUITE(RatioSheet, RatioKinds);

TYPED_TEST(RatioSheet, CancelsAppliesAndStores)
{
    this->ExpectSheetBehaviour({{1541, "4"}, {1547, "3", "", true}}, [&] {
        EXPECT_EQ(this->kind.Param().length, 4);
        EXPECT_EQ(this->kind.GetLabel(), QStringLiteral("4"));
        EXPECT_EQ(this->template ViewBlock<sRatioAppearance>().line.width, 3);
    });
}

TYPED_TEST(RatioSheet, ALengthOfZeroIsNotApplied) { this->ExpectParamRefused(1541, "0"); }

} // namespace
} // namespace kh::test

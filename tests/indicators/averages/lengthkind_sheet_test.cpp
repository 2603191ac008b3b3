// The sheets of the one-length kinds (Highest, Lowest, Hull MA, TSF, KAMA): the length typed and
// applied; Save as Default sizes; Cancel; Help where the kind has a context; a length the kind
// refuses is not applied.

#include "familysheettest.h"
#include "indicators/averages/highest.h"
#include "indicators/averages/hullma.h"
#include "indicators/averages/kama.h"
#include "indicators/averages/lowest.h"
#include "indicators/averages/tsf.h"

namespace kh::test::averages {
namespace {

template <class Kind>
using LengthSheet = KindSheet<Kind>;
using LengthKinds = ::testing::Types<CHighest, CLowest, CHullMA, CTSF, CKAMA>;
TYPED_TEST_SUITE(LengthSheet, LengthKinds);

TYPED_TEST(LengthSheet, AppliesSavesAndCancels)
{
    auto& k = this->k;
    this->ExpectTypedParamsApply(k, {{1541, QStringLiteral("9")}});
    EXPECT_EQ(k.Param().length, 9);
    EXPECT_TRUE(k.GetLabel().endsWith(QStringLiteral(": 9"))) << k.GetLabel().toStdString();
    this->ExpectSaveAsDefaultSizes(k);
    this->ExpectCancelChangesNothing(k, 1541, 1547);
    const uint32_t context = k.Descriptor().helpContext;
    EXPECT_EQ(this->HelpOf(k), context ? std::vector<uint32_t>{context} : std::vector<uint32_t>{});
}

// A length past 100,000 bars would size the loops beyond reason: every one of them refuses it,
// and the sheet says so and keeps it out.
TYPED_TEST(LengthSheet, ALengthTheKindRefusesIsNotApplied)
{
    auto& k = this->k;
    const int32_t before = k.Param().length;
    this->RunSheet(k, [&](CIndicatorSheet& s) {
        TypeInto(s.Parameters(), 1541, QStringLiteral("200000"));
        s.ButtonById(CPropertySheet::kOk)->click();
        EXPECT_TRUE(s.isVisible());
        ASSERT_EQ(this->boxes.Calls().size(), 1u);
        EXPECT_EQ(this->boxes.Calls()[0].caption, QStringLiteral("Invalid parameters"));
        s.reject();
    });
    EXPECT_EQ(k.Param().length, before);
    EXPECT_TRUE(this->recalcs.empty());
}

} // namespace
} // namespace kh::test::averages

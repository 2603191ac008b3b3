// The TDI and TRIX sheets: Cancel, OK of both pages, "Save as Default" at 8 and 48 bytes, and a
// length the kinds refuse kept out.

#include "indicators/macd/tdi.h"
#include "indicators/macd/trix.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

// The length's edit: TDI's "Length:" 1541, TRIX's "Period:" 1031.
template <class K>
constexpr int kLengthEdit = std::is_same_v<K, CTDI> ? 1541 : 1031;

template <class K>
using TripleSheet = FamilySheet<K>;
using TripleKinds = ::testing::Types<CTDI, CTRIX>;
TYPED_TEST_SUITE(TripleSheet, TripleKinds);

TYPED_TEST(TripleSheet, CancelsAppliesAndStores)
{
    this->ExpectSheetBehaviour({{kLengthEdit<TypeParam>, "8.25"}, {1547, "2", "", true}}, [&] {
        EXPECT_EQ(this->kind.Param().length, 8.25f);
        EXPECT_TRUE(this->kind.GetLabel().endsWith(QStringLiteral("8.250")));
        EXPECT_EQ(this->template ViewBlock<sRatioAppearance>().line.width, 2);
    });
}

TYPED_TEST(TripleSheet, ALengthBelowOneIsNotApplied) { this->ExpectParamRefused(kLengthEdit<TypeParam>, "-1"); }

} // namespace
} // namespace kh::test

// The sheet of T3 and T3X: length, volume factor and passes "T1" … "T6" (the block holds the
// entry plus one); Save as Default sizes; Cancel. The opener answers false whatever the outcome.

#include "familysheettest.h"
#include "indicators/averages/t3.h"
#include "indicators/averages/t3x.h"

namespace kh::test::averages {
namespace {

template <class Kind>
using T3Sheet = KindSheet<Kind>;
using T3Kinds = ::testing::Types<CT3, CT3X>;
TYPED_TEST_SUITE(T3Sheet, T3Kinds);

TYPED_TEST(T3Sheet, AppliesSavesAndCancels)
{
    auto& k = this->k;
    const bool answer = this->RunSheet(k, [&](CIndicatorSheet& s) {
        auto* passes = In<QComboBox>(s.Parameters(), 1546);
        EXPECT_EQ(passes->currentText(), QStringLiteral("T3"));
        EXPECT_EQ(passes->itemText(0), QStringLiteral("T1"));
        Choose(s.Parameters(), 1546, 0);
        s.ButtonById(CPropertySheet::kOk)->click();
    });
    EXPECT_FALSE(answer);
    EXPECT_EQ(k.Param().type, 1);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("E: 10.000, 0.700"));
    this->ExpectTypedParamsApply(k, {{1541, QStringLiteral("5")}, {1281, QStringLiteral("0.5")}});
    EXPECT_EQ(k.Param().length, 5.0f);
    EXPECT_EQ(k.Param().volumeFactor, 0.5f);
    this->ExpectSaveAsDefaultSizes(k);
    this->ExpectCancelChangesNothing(k, 1541, 1547);
}

// A length of 0 (or below) would calculate nothing and leave the old line under a new label:
// OK refuses it with a message, the sheet stays and the kind keeps its block.
TYPED_TEST(T3Sheet, ALengthOfZeroIsRefused)
{
    auto& k = this->k;
    for (const char* length : {"0", "-3"}) {
        SCOPED_TRACE(length);
        const QByteArray before = BytesOf(k.ParamBytes());
        const QString label = k.GetLabel();
        this->boxes.Clear();
        this->RunSheet(k, [&](CIndicatorSheet& s) {
            TypeInto(s.Parameters(), 1541, QString::fromLatin1(length));
            s.ButtonById(CPropertySheet::kOk)->click();
            EXPECT_TRUE(s.isVisible());
            EXPECT_EQ(this->boxes.Calls().size(), 1u);
            s.reject();
        });
        EXPECT_EQ(BytesOf(k.ParamBytes()), before);
        EXPECT_EQ(k.GetLabel(), label);
    }
}

} // namespace
} // namespace kh::test::averages

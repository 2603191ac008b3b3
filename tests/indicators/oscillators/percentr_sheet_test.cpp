// Williams %R's sheet: the period applies with the label, the three series combos follow the
// choice, both blocks saved at their sizes, Cancel; no help topic.

#include "indicators/oscillators/percentr.h"
#include "oscsheetfixture.h"

namespace kh::test {
namespace {

using PercentRSheet = OscSheetTest<CPercentR>;

TEST_F(PercentRSheet, AppliesSavesCancelsAndHelps)
{
    ExpectSheet(1541, QStringLiteral("5"), QStringLiteral("5"));
    EXPECT_EQ(kind.Param().period, 5);
}

TEST_F(PercentRSheet, CancelChangesNothing) { ExpectSheetCancel(1541, 1547); }

TEST_F(PercentRSheet, ThreeSeriesFollowTheChoice)
{
    for (bool canChoose : {true, false}) {
        SCOPED_TRACE(canChoose);
        RunSheet(
            [&](CIndicatorSheet& s) {
                for (int id : {1263, 1254, 1257})
                    EXPECT_EQ(In<QComboBox>(s.Parameters(), id)->isEnabled(), canChoose) << id;
                for (int id : {1264, 1265, 1270})
                    EXPECT_EQ(In(s.Parameters(), id)->isEnabled(), canChoose) << id;
                if (canChoose)
                    Choose(s.Parameters(), 1254, 0);
                s.accept();
            },
            canChoose);
    }
    EXPECT_EQ(kind.Param().high, 0);
    EXPECT_EQ(kind.Param().low, 2);
}

} // namespace
} // namespace kh::test

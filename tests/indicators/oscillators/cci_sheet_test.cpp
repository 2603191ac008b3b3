// CCI's sheet: length and "Modified CCI" apply, both blocks saved at their sizes, the data series
// follows the choice, Cancel; no help topic.

#include "indicators/oscillators/cci.h"
#include "oscsheetfixture.h"

namespace kh::test {
namespace {

using CCISheet = OscSheetTest<CCCI>;

TEST_F(CCISheet, AppliesSavesCancelsAndHelps)
{
    ExpectSheet(1541, QStringLiteral("5"), QStringLiteral("5"));
    EXPECT_EQ(kind.Param().length, 5);
}

TEST_F(CCISheet, CancelChangesNothing) { ExpectSheetCancel(1541, 1171); }

TEST_F(CCISheet, ModifiedAndSeriesChoice)
{
    for (bool canChoose : {true, false}) {
        SCOPED_TRACE(canChoose);
        RunSheet(
            [&](CIndicatorSheet& s) {
                EXPECT_EQ(In<QComboBox>(s.Parameters(), 1263)->isEnabled(), canChoose);
                Press(s.Parameters(), 1153);
                s.accept();
            },
            canChoose);
    }
    EXPECT_EQ(kind.Param().modified, 0) << "clicked twice";
    EXPECT_EQ(kind.Param().series, CTestBars::kClose);
}

} // namespace
} // namespace kh::test

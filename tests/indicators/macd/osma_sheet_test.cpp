// The OsMA sheet: Cancel, OK of both pages, "Save as Default" at 20 and 52 bytes, and a length
// the kind refuses kept out.

#include "indicators/macd/osma.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using OsMASheet = FamilySheet<COsMA>;

TEST_F(OsMASheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1130, "5"}, {1131, "35"}, {1132, "4"}, {1547, "0", "", true}}, [&] {
        EXPECT_EQ(kind.Param().fast, 5);
        EXPECT_EQ(kind.Param().slow, 35);
        EXPECT_EQ(kind.Param().signal, 4);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("S: 5, 35, 4"));
        EXPECT_EQ(ViewBlock<sOsMAAppearance>().line.width, 0);
    });
}

TEST_F(OsMASheet, ASignalLengthOfZeroIsNotApplied) { ExpectParamRefused(1132, "0"); }

} // namespace
} // namespace kh::test

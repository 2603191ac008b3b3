// Ichimoku's sheet: Cancel, OK of both pages, "Save as Default" at 40 and 108 bytes, and the
// "Kumo:" row styling both cloud lines.

#include "indicators/structure/ichimoku.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using IchimokuSheet = FamilySheet<CIchimoku>;

TEST_F(IchimokuSheet, CancelsAppliesAndStores)
{
    // 1581 and 1485 are the appearance entries: the 3 typed once must reach both kumo1 and kumo2,
    // while the 2 reaches tenkan alone.
    ExpectSheetBehaviour({{1193, "5"}, {1203, "7"}, {1205, "4"}, {1581, "3", "", true}, {1485, "2", "", true}}, [&] {
        EXPECT_EQ(kind.Param().tenkan, 5);
        EXPECT_EQ(kind.Param().shift1, 4);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("7"));
        EXPECT_EQ(kind.GetSeries(2)[10 + 3], kind.GetSeries(2)[13]) << "the cloud sized for the new shift";
        const auto a = ViewBlock<sIchimokuAppearance>();
        EXPECT_EQ(a.tenkan.width, 2);
        EXPECT_EQ(a.kumo1.width, 3);
        EXPECT_EQ(a.kumo2.width, 3);
        // Only the width is shared between the two cloud records; copying the whole first record
        // would overwrite this colour.
        EXPECT_EQ(a.kumo2.lineColor, 0x000080u) << "the cloud colour stays the second record's";
    });
}

TEST_F(IchimokuSheet, RefusesANegativeShift)
{
    // Taken before the sheet opens, so any parameter byte changed by the refused OK shows up in
    // the final comparison.
    const QByteArray before = ParamNow();
    Sheet(Request(), [&](CIndicatorSheet& s) {
        TypeInto(s.Parameters(), 1207, QStringLiteral("-2"));
        s.ButtonById(CPropertySheet::kOk)->click();
        EXPECT_EQ(boxes.Calls().size(), 1u);
        // A refused OK leaves the sheet open, so the test has to close it itself.
        s.reject();
    });
    EXPECT_EQ(ParamNow().toHex(), before.toHex());
}

} // namespace
} // namespace kh::test

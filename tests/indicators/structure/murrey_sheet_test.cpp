// Murrey Math's sheet: Cancel, OK of both pages, "Save as Default" at 20 and 260 bytes; one
// width for all thirteen lines and each colour for a pair.

#include "indicators/structure/murrey.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using MurreySheet = FamilySheet<CMurrey>;

TEST_F(MurreySheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1541, "32"}, {1547, "2.5", "", true}}, [&] {
        EXPECT_EQ(kind.Param().length, 32);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("Length: 32"));
        const auto a = ViewBlock<sMurreyAppearance>();
        for (const sLineF& r : a.lines)
            EXPECT_EQ(r.width, 2.5f);
    });
}

TEST_F(MurreySheet, AColourIsItsPairs)
{
    ColourAnswers colours;
    colours.picks = {0x123456};
    EXPECT_TRUE(Sheet(Request(), [&](CIndicatorSheet& s) {
        s.Tabs()->setCurrentWidget(s.Appearance());
        QTest::mouseClick(In(s.Appearance(), 1568), Qt::LeftButton);
        s.ButtonById(CPropertySheet::kOk)->click();
    }));
    const auto a = ViewBlock<sMurreyAppearance>();
    EXPECT_EQ(a.lines[1].lineColor, 0x123456u);
    EXPECT_EQ(a.lines[11].lineColor, 0x123456u);
    EXPECT_EQ(a.lines[6].lineColor, 0xFF0000u);
}

// The one style list offers "Invisible" after the five drawn styles, and what is chosen goes to
// every line.
TEST_F(MurreySheet, TheStyleListOffersInvisible)
{
    EXPECT_TRUE(Sheet(Request(), [&](CIndicatorSheet& s) {
        s.Tabs()->setCurrentWidget(s.Appearance());
        auto* styles = In<QComboBox>(s.Appearance(), 1548);
        ASSERT_TRUE(styles);
        ASSERT_EQ(styles->count(), 6);
        EXPECT_EQ(styles->itemText(5), QStringLiteral("Invisible"));
        Choose(s.Appearance(), 1548, 5);
        s.ButtonById(CPropertySheet::kOk)->click();
    }));
    for (const sLineF& r : ViewBlock<sMurreyAppearance>().lines)
        EXPECT_EQ(r.penStyle, 5);
}

} // namespace
} // namespace kh::test

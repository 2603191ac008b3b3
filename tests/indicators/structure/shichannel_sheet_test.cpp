// SHI Channel's sheet: five pages; OK applies both block pages ("Middle:" on the third record);
// "Save as Default" at 16 and 60 bytes; the levels page stores under "SHIFibo".

#include "indicators/structure/shichannel.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using SHISheet = FamilySheet<CSHIChannel>;

TEST_F(SHISheet, PagesApplyAndStore)
{
    EXPECT_TRUE(Sheet(Request(), [&](CIndicatorSheet& s) {
        EXPECT_EQ(s.windowTitle(), QStringLiteral("SHI Channel Settings"));
        ASSERT_EQ(s.Tabs()->count(), 5);
        EXPECT_EQ(s.Tabs()->tabText(4), QStringLiteral("  Fibo Levels  "));
        TypeInto(s.Parameters(), 1387, QStringLiteral("100"));
        TypeInto(s.Parameters(), 1388, QStringLiteral("2"));
        s.Tabs()->setCurrentWidget(s.Appearance());
        TypeInto(s.Appearance(), 1178, QStringLiteral("3"));
        s.ButtonById(CPropertySheet::kOk)->click();
    }));
    EXPECT_EQ(kind.Param().allBars, 100);
    EXPECT_EQ(kind.Param().fractalBars, 2);
    EXPECT_EQ(ViewBlock<sSHIChannelAppearance>().middle.width, 3);
    Sheet(Request(), [&](CIndicatorSheet& s) {
        Press(s.Parameters(), 1083);
        s.Tabs()->setCurrentWidget(s.Appearance());
        Press(s.Appearance(), 1083);
        s.Tabs()->setCurrentIndex(4);
        Press(s.Tabs()->widget(4), 1083);
        s.reject();
    });
    EXPECT_EQ(host.defaults[QStringLiteral("SHIChannelParam")].size(), 16);
    EXPECT_EQ(host.defaults[QStringLiteral("SHIChannelAppearance")].size(), 60);
    EXPECT_EQ(host.defaults[QStringLiteral("SHIFibo_FiboLevels")].toHex(), QByteArray("02000000"));
}

} // namespace
} // namespace kh::test

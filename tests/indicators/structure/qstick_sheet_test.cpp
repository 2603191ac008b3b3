// QStick's sheet: Cancel, OK of both pages with the subtrahend back to the open, "Save as
// Default" at 16 and 68 bytes, and Help opening its context.

#include "indicators/structure/qstick.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using QStickSheet = FamilySheet<CQStick>;

TEST_F(QStickSheet, CancelsAppliesStoresAndHelps)
{
    ASSERT_TRUE(kind.ApplyParams(BlockBytes(sQStickParam{3, 2, 14.0f, 0})));
    const QByteArray param = ParamNow(), look = LookNow();
    EXPECT_FALSE(Sheet(Request(), [&](CIndicatorSheet& s) {
        EXPECT_EQ(s.windowTitle(), QStringLiteral("QStick Settings"));
        EXPECT_EQ(s.Tabs()->count(), 4);
        TypeInto(s.Parameters(), 1541, QStringLiteral("5"));
        s.ButtonById(CPropertySheet::kHelp)->click();
        s.ButtonById(CPropertySheet::kCancel)->click();
    }));
    EXPECT_EQ(ParamNow().toHex(), param.toHex());
    EXPECT_EQ(LookNow().toHex(), look.toHex());
    EXPECT_EQ(helps, std::vector<uint32_t>{135});

    EXPECT_TRUE(Sheet(Request(), [&](CIndicatorSheet& s) {
        TypeInto(s.Parameters(), 1541, QStringLiteral("5.5"));
        s.Tabs()->setCurrentWidget(s.Appearance());
        TypeInto(s.Appearance(), 1547, QStringLiteral("2.5"));
        s.ButtonById(CPropertySheet::kOk)->click();
    }));
    EXPECT_EQ(kind.Param().length, 5.5f);
    EXPECT_EQ(kind.Param().second, 0) << "the page has no control for it";
    EXPECT_EQ(kind.GetLabel(), QStringLiteral("5.500"));
    EXPECT_EQ(ViewBlock<sQStickAppearance>().line.width, 2.5f);

    Sheet(Request(), [&](CIndicatorSheet& s) {
        Press(s.Parameters(), 1083);
        s.Tabs()->setCurrentWidget(s.Appearance());
        Press(s.Appearance(), 1083);
        s.reject();
    });
    EXPECT_EQ(host.defaults[QStringLiteral("QStickParam")].size(), 16);
    EXPECT_EQ(host.defaults[QStringLiteral("QStickAppearance")].size(), 68);
}

// A length the average cannot take would calculate nothing and leave the old line under a new
// label: refused on OK with a message. The exponential average takes any length above 0.
TEST_F(QStickSheet, LengthsTheAverageCannotTakeAreRefused)
{
    ASSERT_TRUE(kind.ApplyParams(BlockBytes(sQStickParam{3, 2, 14.0f, 0})));
    for (const char* length : {"0", "-2", "0.5"})
        ExpectParamRefused(1541, length);
    EXPECT_EQ(kind.Param().length, 14.0f);
    EXPECT_TRUE(kind.ApplyParams(BlockBytes(sQStickParam{3, 2, 0.5f, 1}))) << "exponential";
    EXPECT_FALSE(kind.ApplyParams(BlockBytes(sQStickParam{3, 2, 0.0f, 1})));
}

} // namespace
} // namespace kh::test

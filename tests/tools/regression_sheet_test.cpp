// The regression lines' sheet: anchors, attach codes, the channel width and the right extension
// applied; the left extension, which the page has no control for, kept; the appearance stored.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTabWidget>

#include <cstring>

#include "tools/regression.h"
#include "toolsheetfixture.h"

namespace kh::test {
namespace {

TEST_F(ToolSheets, RegressionSheetAppliesAnchorsWidthAndKeepsTheLeftExtension)
{
    CToolRegression tool(host);
    tool.AddPoint(Minute(5), 50, -1);
    tool.AddPoint(Minute(10), 60, -1);
    // The sheet cannot set extendLeft, so it is put into a copy of the tool's block and the whole
    // block is applied before the sheet opens. It still has to be 1 after OK, so the sheet must
    // carry over fields it does not show.
    sRegressionParam p = tool.Param();
    p.extendLeft = 1;
    tool.ApplyParams({reinterpret_cast<const uint8_t*>(&p), sizeof p});
    auto view = Placed(tool);
    const bool ok = Run(tool, view.get(), 0, [&](QDialog* d) {
        CToolSheet& s = Sheet(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Regression Lines Settings"));
        ASSERT_EQ(s.Tabs()->count(), 3);
        EXPECT_EQ(s.Tabs()->tabText(0), QStringLiteral("  Parameters  "));
        EXPECT_EQ(s.Tabs()->tabText(1), QStringLiteral("  Appearance  "));
        EXPECT_EQ(In(s.Parameters(), 1547)->property("text").toString(), QStringLiteral("1.000"));
        // Control number 1547 is used on both pages: here it is the channel width, on the
        // appearance page the line's width. The page passed to TypeInto decides which one is
        // meant.
        TypeInto(s.Parameters(), 1547, QStringLiteral("2.5"));
        TypeInto(s.Parameters(), 1370, QStringLiteral("61.5"));
        // Entry 2 comes back as Attach(1) == 2; anchor 2's combo is not touched and keeps the -1
        // given to AddPoint.
        Choose(s.Parameters(), 1616, 2);
        EXPECT_FALSE(In(s.Parameters(), 1367)->isEnabled()) << "attached: the price is not typed";
        In<QCheckBox>(s.Parameters(), 1372)->setChecked(false);
        s.Tabs()->setCurrentWidget(s.Appearance());
        TypeInto(s.Appearance(), 1547, QStringLiteral("3"));
        Press(s.Appearance(), 1083);
        Press(d, 1);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(tool.Param().channelWidth, 2.5);
    EXPECT_EQ(tool.Price(2), 61.5f);
    EXPECT_EQ(tool.Attach(1), 2);
    EXPECT_EQ(tool.Attach(2), -1);
    EXPECT_EQ(tool.Time(1), Minute(5));
    EXPECT_EQ(tool.Param().extendRight, 0u);
    EXPECT_EQ(tool.Param().extendLeft, 1u) << "no control clears it";
    sLineF a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.width, 3.0f);
    EXPECT_EQ(Stored(QStringLiteral("ToolRegressionAppearance")).size(), 20);
    // front() on an empty list is undefined, so this has to stop the test first. Only the first
    // request is compared; later ones would pass unnoticed.
    ASSERT_FALSE(recalcs.empty());
    EXPECT_EQ(recalcs.front(), std::make_pair(QString(), -10));
}

} // namespace
} // namespace kh::test

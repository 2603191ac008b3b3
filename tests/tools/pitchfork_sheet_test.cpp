// Andrew's Pitchfork's sheet: three anchors with attach combos applied, the Fibonacci levels page
// in place of the Alerts page.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTabWidget>
#include <QTreeWidget>

#include "indicators/sheetkit/fibolevels.h"
#include "tools/pitchfork.h"
#include "toolsheetfixture.h"

namespace kh::test {
namespace {

using PitchforkSheet = ToolSheets;

TEST_F(PitchforkSheet, AppliesPricesAndAttachmentsAndEditsTheLevels)
{
    CToolPitchfork tool(host);
    tool.AddPoint(Minute(2), 50, 1);
    tool.AddPoint(Minute(8), 70, -1);
    tool.AddPoint(Minute(8), 30, -1);
    auto view = Placed(tool);
    EXPECT_TRUE(Run(tool, view.get(), 0, [&](QDialog* d) {
        CToolSheet& s = Sheet(d);
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Andrew's Pitchfork Settings"));
        ASSERT_EQ(s.Tabs()->count(), 3);
        EXPECT_EQ(s.Tabs()->tabText(2), QStringLiteral("  Fibo Levels  "));
        EXPECT_EQ(s.Alerts(), nullptr);
        // Anchor 1 is attached to the high: its price is not typed until "No".
        EXPECT_FALSE(In(s.Parameters(), 1367)->isEnabled());
        Choose(s.Parameters(), 1616, 0);
        EXPECT_TRUE(In(s.Parameters(), 1367)->isEnabled());
        TypeInto(s.Parameters(), 1376, QStringLiteral("25.5"));
        Choose(s.Parameters(), 1621, 2);
        auto* levels = qobject_cast<CFiboLevelsPage*>(s.Tabs()->widget(2));
        ASSERT_TRUE(levels);
        s.Tabs()->setCurrentWidget(levels);
        levels->List()->topLevelItem(0)->setSelected(true);
        levels->OnDelete();
        Press(&s, 1);
    }));
    EXPECT_EQ(tool.Price(3), 25.5f);
    EXPECT_EQ(tool.Time(2), Minute(8));
    EXPECT_EQ(tool.Attach(1), -1);
    EXPECT_EQ(tool.Attach(3), 2);
    ASSERT_EQ(tool.GetLevelCount(), 1);
    EXPECT_EQ(tool.GetLevel(0)->value, 2.0f);
    ASSERT_FALSE(recalcs.empty());
}

} // namespace
} // namespace kh::test

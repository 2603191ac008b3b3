// The text tool's sheet: price, content, text and picture applied, "Save as Default" on the
// Parameters page storing the whole 8308-byte block, and the Alerts page beside them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTabWidget>

#include "tools/text.h"
#include "toolsheetfixture.h"

namespace kh::test {
namespace {

using TextSheet = ToolSheets;

TEST_F(TextSheet, AppliesContentPictureAndTextAndSavesTheBlockAsDefault)
{
    CToolText tool(host);
    tool.AddPoint(Minute(5), 50, -1);
    auto view = Placed(tool);
    EXPECT_TRUE(Run(tool, view.get(), 0, [&](QDialog* d) {
        CToolSheet& s = Sheet(d);
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Text Tool Settings"));
        ASSERT_EQ(s.Tabs()->count(), 3);
        EXPECT_EQ(s.Tabs()->tabText(2), QStringLiteral("  Alerts  "));
        TypeInto(s.Parameters(), 1273, QStringLiteral("61.5"));
        Choose(s.Parameters(), 1642, 2);
        TypeInto(s.Parameters(), 1152, QStringLiteral("Breakout"));
        In<QAbstractButton>(s.Parameters(), 1694)->click();  // picture 30, the smiling face
        Press(s.Parameters(), 1083);
        Press(&s, 1);
    }));
    EXPECT_EQ(tool.Param().price, 61.5f);
    EXPECT_EQ(tool.Param().content, uint32_t(kPictureAndText));
    EXPECT_EQ(tool.Param().picture, 30u);
    EXPECT_EQ(tool.Text(), QStringLiteral("Breakout"));
    const auto stored = host.defaults.find(QStringLiteral("ToolTextParam"));
    ASSERT_NE(stored, host.defaults.end());
    EXPECT_EQ(stored->second.size(), 8308);
    ASSERT_FALSE(recalcs.empty());
}

} // namespace
} // namespace kh::test

// The text tool's sheet: price, content, text and picture applied, "Save as Default" on the
// Parameters page storing the whole 8308-byte block, and the Alerts page beside them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTabWidget>

#include "sheettestkit.h"
#include "tools/kit/toolsheet.h"
#include "tools/text.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

struct TextSheet : ::testing::Test, ToolFixture, SheetServicesLog {
    MessageBoxRecorder boxes;
};

TEST_F(TextSheet, AppliesContentPictureAndTextAndSavesTheBlockAsDefault)
{
    CToolText tool(host);
    tool.AddPoint(Minute(5), 50, -1);
    auto view = Placed(tool);
    const sSheetRequest request{tool, view.get(), false, 0, nullptr, Services()};
    const SheetMaker maker = BuiltInSheets().Find(CSheetMakers::kTools, tool.GetTypeId());
    ASSERT_TRUE(maker);
    ModalDriver driver;
    bool acted = false;
    driver.Then(0, [&](QDialog* d) {
        acted = true;
        auto& s = *qobject_cast<CToolSheet*>(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Text Tool Settings"));
        ASSERT_EQ(s.Tabs()->count(), 3);
        EXPECT_EQ(s.Tabs()->tabText(2), QStringLiteral("  Alerts  "));
        TypeInto(s.Parameters(), 1273, QStringLiteral("61.5"));
        Choose(s.Parameters(), 1642, 2);
        TypeInto(s.Parameters(), 1152, QStringLiteral("Breakout"));
        In<QAbstractButton>(s.Parameters(), 1694)->click();  // picture 30, the smiling face
        Press(s.Parameters(), 1083);
        Press(d, 1);
    });
    EXPECT_TRUE(maker(request));
    EXPECT_TRUE(acted);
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

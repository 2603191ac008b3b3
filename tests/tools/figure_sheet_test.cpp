// The figure's sheet: anchors and prices applied, the shape, fill, text and place written into
// the view's appearance, the text cut to 1023 characters.

#include <gtest/gtest.h>

#include <cstring>

#include <QLineEdit>
#include <QTabWidget>

#include "sheettestkit.h"
#include "tools/figure.h"
#include "tools/kit/toolsheet.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

struct FigureSheet : ::testing::Test, ToolFixture, SheetServicesLog {
    MessageBoxRecorder boxes;
};

TEST_F(FigureSheet, AppliesAnchorsAndTheWholeAppearance)
{
    CToolFigure tool(host);
    tool.AddPoint(Minute(4), 70, -1);
    tool.AddPoint(Minute(12), 30, -1);
    auto view = Placed(tool);
    const sSheetRequest request{tool, view.get(), false, 0, nullptr, Services()};
    const SheetMaker maker = BuiltInSheets().Find(CSheetMakers::kTools, tool.GetTypeId());
    ASSERT_TRUE(maker);
    ModalDriver driver;
    bool acted = false;
    driver.Then(0, [&](QDialog* d) {
        acted = true;
        auto& s = *qobject_cast<CToolSheet*>(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Figure Settings"));
        ASSERT_EQ(s.Tabs()->count(), 2);
        TypeInto(s.Parameters(), 1370, QStringLiteral("20"));
        s.Tabs()->setCurrentWidget(s.Appearance());
        Choose(s.Appearance(), 1546, 2);
        Choose(s.Appearance(), 1551, 6);
        Choose(s.Appearance(), 1556, 4);
        TypeInto(s.Appearance(), 1547, QStringLiteral("2.5"));
        TypeInto(s.Appearance(), 1152, QString(1100, u'x'));
        Press(d, 1);
    });
    EXPECT_TRUE(maker(request));
    EXPECT_TRUE(acted);
    EXPECT_EQ(tool.Price(2), 20.0f);
    EXPECT_EQ(tool.Time(1), Minute(4));
    ASSERT_EQ(view->Appearance().size(), sizeof(sFigureAppearance));
    const sFigureAppearance a = tool.Look(view.get());
    EXPECT_EQ(a.kind, uint32_t(kFigureEllipse));
    EXPECT_EQ(a.fillType, 6u);
    EXPECT_EQ(a.placement, uint32_t(kTextBottomRight));
    EXPECT_EQ(a.width, 2.5f);
    EXPECT_EQ(FixedText(a.text), QString(1023, u'x'));
    EXPECT_EQ(tool.GetDisplayName(), QStringLiteral("Ellipse"));
}

} // namespace
} // namespace kh::test

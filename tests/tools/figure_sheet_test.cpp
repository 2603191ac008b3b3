// The figure's sheet: anchors and prices applied, the shape, fill, text and place written into
// the view's appearance, the text cut to 1023 characters.

#include <gtest/gtest.h>

#include <cstring>

#include <QLineEdit>
#include <QTabWidget>

#include "tools/figure.h"
#include "toolsheetfixture.h"

namespace kh::test {
namespace {

using FigureSheet = ToolSheets;

// Run executes the lambda on the open dialog, and the pressed button 1 hands the edits over; the
// checks on tool and view come after Run has returned.
TEST_F(FigureSheet, AppliesAnchorsAndTheWholeAppearance)
{
    CToolFigure tool(host);
    tool.AddPoint(Minute(4), 70, -1);
    tool.AddPoint(Minute(12), 30, -1);
    auto view = Placed(tool);
    EXPECT_TRUE(Run(tool, view.get(), 0, [&](QDialog* d) {
        CToolSheet& s = Sheet(d);
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Figure Settings"));
        ASSERT_EQ(s.Tabs()->count(), 2);
        // Anchor 2 was placed at 30, so the 20 read back below can only come from this field,
        // while the time of anchor 1 has to stay as placed.
        TypeInto(s.Parameters(), 1370, QStringLiteral("20"));
        s.Tabs()->setCurrentWidget(s.Appearance());
        Choose(s.Appearance(), 1546, 2);
        Choose(s.Appearance(), 1551, 6);
        Choose(s.Appearance(), 1556, 4);
        TypeInto(s.Appearance(), 1547, QStringLiteral("2.5"));
        // 1100 characters are more than the text holds, so exactly 1023 of them are expected back
        // rather than a refused edit.
        TypeInto(s.Appearance(), 1152, QString(1100, u'x'));
        Press(&s, 1);
    }));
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

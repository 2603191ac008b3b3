// The kinds drawn through two or three anchors share one base: each is hit on its anchors where
// its paint placed them, and on nothing before a paint.

#include <gtest/gtest.h>

#include "chart/model/kinds.h"
#include "tools/kit/anchortool.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

TEST(AnchorKinds, EachAnchorIsHitWhereThePaintPlacedIt)
{
    // Trend, retracement, DiNapoli, spiral, channel, fan, extension, pitchfork, figure (the
    // regression lines draw only over their series' closes: their own tests).
    for (uint32_t id : {1u, 2u, 3u, 5u, 6u, 8u, 9u, 10u, 11u}) {
        SCOPED_TRACE(id);
        ToolFixture f;
        std::unique_ptr<CChartObject> made = BuiltInToolKinds().Create(id, f.host);
        auto* tool = dynamic_cast<CAnchorTool*>(made.get());
        ASSERT_TRUE(tool);
        const std::pair<int, float> clicks[] = {{4, 45}, {12, 55}, {8, 50}};
        for (const auto& [bar, price] : clicks)
            if (tool->AddPoint(Minute(bar), price, -1))
                break;
        std::unique_ptr<CChartObjectView> unpainted = tool->CreateView(&f.chart);
        EXPECT_EQ(tool->CheckPoint(0, f.X(4), 100, unpainted.get()), 0) << "nothing to hit before a paint";
        auto view = f.Placed(*tool);
        for (int n = 1; n <= tool->AnchorCount(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(tool->X(n), f.X(n == 1 ? 4 : n == 2 ? 12 : 8));
            ASSERT_EQ(tool->CheckPoint(0, tool->X(n), tool->Y(n), view.get()), 1);
            EXPECT_EQ(tool->HitPart(), n);
        }
    }
}

} // namespace
} // namespace kh::test

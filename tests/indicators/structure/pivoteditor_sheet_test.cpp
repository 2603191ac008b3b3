// The Pivot Points editor's checks over the Pivot blocks: the width speaks before the hour.

#include <gtest/gtest.h>

#include "indicators/structure/pivoteditor.h"
#include "resources/sheetstrings.h"

namespace kh::test {
namespace {

// FailingRule reads both blocks as raw bytes and answers with the message id of the failing rule,
// or 0 when none fails. Only the third row breaks two rules at once, so it alone pins the order:
// hour 24 with width 101 must give the width's message.
TEST(PivotEditorTest, WidthIsCheckedBeforeTheHour)
{
    struct Case {
        const char* what;
        int32_t hour, width;
        uint32_t message;
    };
    const Case cases[] = {
        {"hour 24", 24, 3, res::IDS_HOUR_RANGE},
        {"hour -1", -1, 3, res::IDS_HOUR_RANGE},
        {"width 101 and hour 24: the width", 24, 101, res::IDS_WIDTH_RANGE},
        {"width 0, hour 23", 23, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets fresh blocks, so every field but the hour and the width keeps its default.
        sPivotParam p;
        p.dayStartHour = c.hour;
        sPivotAppearance a;
        a.pivot.width = c.width;
        EXPECT_EQ(FailingRule(kPivotEditorRules, eRulePolicy::FirstFailing,
                              {reinterpret_cast<const uint8_t*>(&p), sizeof p}, {reinterpret_cast<const uint8_t*>(&a), sizeof a}),
                  c.message);
    }
}

} // namespace
} // namespace kh::test

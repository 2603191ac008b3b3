// The swing kinds' editors: the main width check, "Set as Default" at 8 and 48 / 20 bytes,
// Cancel, Help at each kind's context, OK into the object and the view; the counts' level.

#include "indicators/signals/sdhicount.h"
#include "indicators/signals/sdlopeak.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using SDHiCountSheet = FamilySheet<CSDHiCount>;
using SDLowPeakSheet = FamilySheet<CSDLowPeak>;

TEST_F(SDHiCountSheet, ChecksStoresAndApplies)
{
    ExpectEditorBehaviour(398, {{1547, "101", "Width must be between 1 and 100"}, {1547, "-0.5", "Width must be between 1 and 100"}},
                          {{1547, "0"}, {1225, "7.5"}, {1554, "250"}}, [&] {
                              const auto a = ViewBlock<sSDCountLook>();
                              EXPECT_EQ(a.line.width, 0.0f);
                              EXPECT_EQ(a.levelValue, 7.5f);
                              EXPECT_EQ(a.level.width, 250.0f) << "the level width is not checked";
                          });
}

TEST_F(SDLowPeakSheet, ChecksStoresAndApplies)
{
    ExpectEditorBehaviour(395, {{1547, "100.5", "Width must be between 1 and 100"}}, {{1547, "2.5"}},
                          [&] { EXPECT_EQ(ViewBlock<sLineF>().width, 2.5f); });
}

} // namespace
} // namespace kh::test

// STC's sheet: the lengths apply with the label, both blocks saved at their sizes, Cancel and
// Help 118.

#include "indicators/oscillators/stc.h"
#include "oscsheetfixture.h"

namespace kh::test {
namespace {

using STCSheet = OscSheetTest<CSTC>;

TEST_F(STCSheet, AppliesSavesCancelsAndHelps)
{
    ExpectSheet(1386, QStringLiteral("12"), QStringLiteral("STC: 12, 23, 50"));
    EXPECT_EQ(kind.Param().cycle, 12);
}

TEST_F(STCSheet, CancelChangesNothing) { ExpectSheetCancel(1130, 1547); }

} // namespace
} // namespace kh::test

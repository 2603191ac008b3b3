// ASI's sheet: the limit applies with its label, both blocks saved at their sizes, a limit of 0
// is refused, Cancel and Help 122.

#include "indicators/oscillators/asi.h"
#include "oscsheetfixture.h"

namespace kh::test {
namespace {

using ASISheet = OscSheetTest<CASI>;

TEST_F(ASISheet, AppliesSavesCancelsAndHelps)
{
    ExpectSheet(1330, QStringLiteral("2.5"), QStringLiteral("Limit: 2.5000"));
    EXPECT_EQ(kind.Param().limit, 2.5f);
}

TEST_F(ASISheet, CancelChangesNothing) { ExpectSheetCancel(1330, 1547); }

TEST_F(ASISheet, ALimitOfZeroIsNotApplied)
{
    RunSheet([&](CIndicatorSheet& s) {
        TypeInto(s.Parameters(), 1330, QStringLiteral("0"));
        s.ButtonById(CPropertySheet::kOk)->click();
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(boxes.Calls().size(), 1u);
        s.reject();
    });
    EXPECT_EQ(kind.Param().limit, 5.0f);
}

} // namespace
} // namespace kh::test

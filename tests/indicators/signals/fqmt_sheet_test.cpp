// The FQMT Indicator's sheet: caption and four pages, Cancel, OK into the object (recalculated)
// and the view, "Save as Default" at 24 and 52 bytes; "Show Signals" into the view.

#include <QCheckBox>

#include "indicators/signals/fqmt.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using CoGSheet = FamilySheet<CCoG>;

TEST_F(CoGSheet, AppliesSavesAndCancels)
{
    ExpectSheetBehaviour({{1541, "14"}, {1135, "3", "", true}}, [&] {
        EXPECT_EQ(kind.Param().length, 14);
        EXPECT_EQ(ViewBlock<sCoGLook>().main.width, 3);
    });
}

TEST_F(CoGSheet, ShowSignalsGoesToTheView)
{
    EXPECT_TRUE(Sheet(Request(), [&](CIndicatorSheet& s) {
        s.Tabs()->setCurrentWidget(s.Appearance());
        In<QCheckBox>(s.Appearance(), 1657)->click();
        s.ButtonById(CPropertySheet::kOk)->click();
    }));
    EXPECT_EQ(ViewBlock<sCoGLook>().showSignals, 0);
}

} // namespace
} // namespace kh::test

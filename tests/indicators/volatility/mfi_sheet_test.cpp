// The MFI editor: nothing to check, "Set as Default" at 12 and 44 bytes, Cancel, OK and help
// topic 115; the series combos under the advanced fold follow the choice.

#include <QComboBox>

#include "indicators/volatility/mfi.h"
#include "sheetfixture.h"

namespace kh::test {
namespace {

using MFISheet = FamilySheet<CMFI>;

TEST_F(MFISheet, StoresAndApplies)
{
    ExpectEditorBehaviour(355, {}, {}, [&] { EXPECT_EQ(kind.GetLabel(), QString()); });
    dialogValues[QStringLiteral("BWMFI")] = 1;
    EXPECT_TRUE(Editor(355, Request(), [&](QDialog* d) {
        EXPECT_EQ(In<QComboBox>(d, 1263)->currentIndex(), 4);
        Choose(d, 1254, 0);
        Press(d, 1);
    }));
    EXPECT_EQ(kind.Param().high, 0);
    EXPECT_FALSE(Editor(355, Request(false), [&](QDialog* d) {
        EXPECT_FALSE(In<QComboBox>(d, 1263)->isEnabled());
        Press(d, 2);
    }));
}

} // namespace
} // namespace kh::test

// Heiken Ashi MA's editor: the length check, "Set as Default" at 28 and 12 bytes, Cancel, Help
// at its context, OK into the object and the view.

#include <QComboBox>

#include "indicators/signals/heikenashima.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using HeikenAshiMASheet = FamilySheet<CHeikenAshiMA>;

TEST_F(HeikenAshiMASheet, ChecksStoresAndApplies)
{
    ExpectEditorBehaviour(400, {{1541, "0.5", "Length must be between 1 and 1000"}, {1541, "1000.5", "Length must be between 1 and 1000"}},
                          {{1541, "7.5"}, {1378, "3"}}, [&] {
                              EXPECT_EQ(kind.Param().length, 7.5f);
                              EXPECT_EQ(kind.Param().step, 3);
                              EXPECT_EQ(kind.GetLabel(), QStringLiteral("Sm: 7, 3"));
                          });
}

TEST_F(HeikenAshiMASheet, TypeAndSeriesChoice)
{
    EXPECT_TRUE(Editor(400, Request(), [&](QDialog* d) {
        EXPECT_EQ(In<QComboBox>(d, 1546)->currentText(), QStringLiteral("Smoothed"));
        Choose(d, 1546, 1);
        Press(d, 1);
    }));
    EXPECT_EQ(kind.Param().type, 1);
    EXPECT_EQ(kind.GetLabel(), QStringLiteral("E: 10.000, 0"));
    Editor(400, Request(false), [&](QDialog* d) {
        for (int id : {1263, 1272, 1280, 1284})
            EXPECT_FALSE(In<QComboBox>(d, id)->isEnabled()) << id;
        Press(d, 2);
    });
}

} // namespace
} // namespace kh::test

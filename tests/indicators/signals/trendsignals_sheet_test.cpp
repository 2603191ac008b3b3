// The Trend Signals editors: no checks, "Set as Default" at 48 and 8 bytes, Cancel, OK into the
// object and the view; a shift typed with the ahead code shows that way when opened again.

#include <QLineEdit>

#include "indicators/signals/trendsignals.h"
#include "indicators/signals/trendsignalsm.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using TrendSignalsSheet = FamilySheet<CTrendSignals>;
using TrendSignalsMSheet = FamilySheet<CTrendSignalsM>;

TEST_F(TrendSignalsSheet, StoresAndAppliesAndKeepsTheAheadCode)
{
    ExpectEditorBehaviour(292, {}, {{1202, "756"}, {1260, "12"}, {1262, "40.5"}}, [&] {
        EXPECT_EQ(kind.Param().ssp, 12);
        EXPECT_EQ(kind.Param().kmax, 40.5);
        EXPECT_TRUE(kind.Ahead(kind.Param()));
        EXPECT_EQ(kind.Shift1(kind.Param()), 6);
    });
    // Opened again and confirmed unchanged, the ahead markers stay on.
    EXPECT_TRUE(Editor(292, Request(), [&](QDialog* d) {
        EXPECT_EQ(In<QLineEdit>(d, 1202)->text(), QStringLiteral("756"));
        EXPECT_EQ(In<QLineEdit>(d, 1262)->text(), QStringLiteral("40.500"));
        Press(d, 1);
    }));
    EXPECT_TRUE(kind.Ahead(kind.Param()));
}

// Kmin and Kmax pass through a single-precision float before they are stored as doubles: 0.1
// is kept as the double nearest float 0.1 and shown back as 0.100; "Set as Default" stores the same.
TEST_F(TrendSignalsSheet, KminAndKmaxAreReadThroughAFloat)
{
    EXPECT_TRUE(Editor(292, Request(), [&](QDialog* d) {
        TypeInto(d, 1571, QStringLiteral("0.1"));
        TypeInto(d, 1262, QStringLiteral("33.3"));
        Press(d, 1083);
        Press(d, 1);
    }));
    EXPECT_EQ(kind.Param().kmin, double(0.1f));
    EXPECT_NE(kind.Param().kmin, 0.1);
    EXPECT_EQ(kind.Param().kmax, double(33.3f));
    sTrendSignalsParam stored;
    const QByteArray bytes = host.defaults[QStringLiteral("TrendSignalsParam")];
    ASSERT_EQ(bytes.size(), qsizetype(sizeof stored));
    std::memcpy(&stored, bytes.constData(), sizeof stored);
    EXPECT_EQ(stored.kmin, double(0.1f));
    Editor(292, Request(), [&](QDialog* d) {
        EXPECT_EQ(In<QLineEdit>(d, 1571)->text(), QStringLiteral("0.100"));
        Press(d, 2);
    });
}

TEST_F(TrendSignalsMSheet, StoresAndApplies)
{
    ExpectEditorBehaviour(296, {}, {{1588, "7"}, {1261, "2"}}, [&] {
        EXPECT_EQ(kind.Param().smooth, 7);
        EXPECT_EQ(kind.Param().moveBlu, 2);
    });
}

} // namespace
} // namespace kh::test

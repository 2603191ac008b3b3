// ADX Oscillator's sheet: periods apply with the label and typed values below 1 become 1 (what
// is no whole number is refused), both blocks saved at their sizes, Cancel and Help 105.

#include "indicators/oscillators/adxosc.h"
#include "oscsheetfixture.h"

namespace kh::test {
namespace {

using ADXoscSheet = OscSheetTest<CADXosc>;

TEST_F(ADXoscSheet, AppliesSavesCancelsAndHelps)
{
    ExpectSheet(1541, QStringLiteral("9"), QStringLiteral("Len: 9"));
    EXPECT_EQ(kind.Param().maPeriod, 9);
}

TEST_F(ADXoscSheet, PeriodsBelowOneBecomeOne)
{
    for (const char* typed : {"0", "-4"}) {
        SCOPED_TRACE(typed);
        RunSheet([&](CIndicatorSheet& s) {
            TypeInto(s.Parameters(), 1541, QString::fromLatin1(typed));
            TypeInto(s.Parameters(), 1543, QString::fromLatin1(typed));
            s.accept();
        });
        EXPECT_EQ(kind.Param().maPeriod, 1);
        EXPECT_EQ(kind.Param().dmPeriod, 1);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("Len: 1"));
    }
}

TEST_F(ADXoscSheet, APeriodThatIsNoWholeNumberKeepsTheSheetOpen)
{
    const QByteArray param = ParamNow();
    RunSheet([&](CIndicatorSheet& s) {
        TypeInto(s.Parameters(), 1541, QStringLiteral("1,5"));
        s.Tabs()->setCurrentWidget(s.Appearance());
        s.accept();
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(s.Tabs()->currentWidget(), s.Parameters());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("MA Period: enter a whole number."));
        s.reject();
    });
    EXPECT_EQ(ParamNow(), param);
}

TEST_F(ADXoscSheet, CancelChangesNothing) { ExpectSheetCancel(1543, 1171); }

} // namespace
} // namespace kh::test

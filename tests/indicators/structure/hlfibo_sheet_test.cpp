// High/Low Fibonacci's sheet: five pages with "  Fibo Levels  " last; OK applies both block
// pages; "Save as Default" at 80 and 524 bytes; the levels page adds, modifies and deletes on a
// copy that only OK hands to the object, and stores the list under "HLFibo".

#include <QTreeWidget>

#include "indicators/sheetkit/fibolevels.h"
#include "indicators/structure/hlfibo.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using HLFiboSheet = FamilySheet<CHLFibo>;

std::vector<float> Ratios(const CChartObject& o)
{
    std::vector<float> r;
    for (int i = 0; i < o.GetLevelCount(); ++i)
        r.push_back(o.GetLevel(i)->value);
    return r;
}

// The function returns a value, so it cannot use the ASSERT_ macros, which need a void function.
// The cast gives null if the fifth tab holds another kind of page; the editing lambda below
// asserts on that.
CFiboLevelsPage* FiboPage(CIndicatorSheet& s)
{
    EXPECT_EQ(s.Tabs()->count(), 5);
    EXPECT_EQ(s.Tabs()->tabText(4), QStringLiteral("  Fibo Levels  "));
    s.Tabs()->setCurrentIndex(4);
    return qobject_cast<CFiboLevelsPage*>(s.Tabs()->widget(4));
}

TEST_F(HLFiboSheet, PagesApplyAndStore)
{
    EXPECT_TRUE(Sheet(Request(), [&](CIndicatorSheet& s) {
        EXPECT_EQ(s.windowTitle(), QStringLiteral("High-Low Fibonacci Settings"));
        TypeInto(s.Parameters(), 1541, QStringLiteral("5"));
        s.Tabs()->setCurrentWidget(s.Appearance());
        TypeInto(s.Appearance(), 1172, QStringLiteral("3"));
        s.ButtonById(CPropertySheet::kOk)->click();
    }));
    EXPECT_EQ(kind.Param().length, 5);
    EXPECT_EQ(kind.GetLabel(), QStringLiteral("Length: 5"));
    EXPECT_EQ(ViewBlock<sHLFiboAppearance>().lowest.width, 3);
    // Both pages store their defaults and the sheet is then rejected, so the sizes checked below
    // show that storing does not wait for OK.
    Sheet(Request(), [&](CIndicatorSheet& s) {
        Press(s.Parameters(), 1083);
        s.Tabs()->setCurrentWidget(s.Appearance());
        Press(s.Appearance(), 1083);
        s.reject();
    });
    EXPECT_EQ(host.defaults[QStringLiteral("HLFiboParam")].size(), 80);
    EXPECT_EQ(host.defaults[QStringLiteral("HLFiboAppearance")].size(), 524);
}

TEST_F(HLFiboSheet, LevelsPageEditsACopyUntilOk)
{
    const std::vector<float> before = Ratios(kind);
    // Add 0.75 with width 2 (OK), cancel a second add, modify the first to 0.3, delete the second.
    auto edit = [&](CFiboLevelsPage* page, ModalDriver& dialogs) {
        ASSERT_TRUE(page);
        // The answers are lined up before any button is pressed, because a press that opens a
        // modal dialog does not return until that dialog closes. They are used in order: the added
        // level, the cancelled add, then the change. Button 1 accepts a dialog and 2 cancels it.
        dialogs.Then(CFiboLineDlg::kDialog, [](QDialog* d) {
            EXPECT_EQ(In<QLineEdit>(d, 1195)->text(), QStringLiteral("0.500"));
            TypeInto(d, 1195, QStringLiteral("0.75"));
            TypeInto(d, 1547, QStringLiteral("2"));
            Press(d, 1);
        });
        dialogs.Then(CFiboLineDlg::kDialog, [](QDialog* d) { Press(d, 2); });
        dialogs.Then(CFiboLineDlg::kDialog, [](QDialog* d) {
            EXPECT_EQ(In<QLineEdit>(d, 1195)->text(), QStringLiteral("0.382"));
            TypeInto(d, 1195, QStringLiteral("0.3"));
            Press(d, 1);
        });
        Press(page, 1067);
        Press(page, 1067);
        page->List()->setCurrentItem(page->List()->topLevelItem(0));
        Press(page, 1380);
        // A new level goes to the end and a changed one keeps its place, so the list is now 0.3,
        // 0.5, 0.618, 1.382, 0.75. Row 1 is 0.5, and deleting it leaves four.
        page->List()->setCurrentItem(page->List()->topLevelItem(1));
        Press(page, 1385);
        EXPECT_EQ(page->List()->topLevelItemCount(), 4);
        EXPECT_EQ(page->List()->topLevelItem(0)->text(0), QStringLiteral("0.300"));
        EXPECT_EQ(page->List()->topLevelItem(3)->text(0), QStringLiteral("0.750"));
    };
    auto run = [&](bool ok) {
        // A driver for each run, so no answers left from one run can serve the next.
        ModalDriver dialogs;  // answers the line dialogs the page opens
        return RunRegistered(Request(), [&](QDialog* dlg) {
            auto* s = qobject_cast<CIndicatorSheet*>(dlg);
            ASSERT_TRUE(s);
            edit(FiboPage(*s), dialogs);
            s->ButtonById(ok ? CPropertySheet::kOk : CPropertySheet::kCancel)->click();
        }, 0, &dialogs);
    };
    // The cancelled run has to come first: both runs expect the first level to open as 0.382, and
    // after the accepted one it is 0.3.
    EXPECT_FALSE(run(false));
    EXPECT_EQ(Ratios(kind), before) << "Cancel leaves the object's levels";
    EXPECT_TRUE(run(true));
    EXPECT_EQ(Ratios(kind), (std::vector<float>{0.3f, 0.618f, 1.382f, 0.75f}));
    EXPECT_EQ(kind.GetLevel(3)->line.WidthF(), 2.0f);

    Sheet(Request(), [&](CIndicatorSheet& s) {
        Press(FiboPage(s), 1083);
        s.reject();
    });
    // The count alone, 4 as a little-endian 32-bit number: the levels left by the accepted run,
    // stored although this sheet is rejected.
    EXPECT_EQ(host.defaults[QStringLiteral("HLFibo_FiboLevels")].toHex(), QByteArray("04000000"));
}

} // namespace
} // namespace kh::test

// The sheets of HSI and the trade plan: base price and buy applied; HSI's levels edited at once
// through the line dialog, the same-style check, the level set stored as "HSILines"; the plan's
// four line records applied and stored whole (80 bytes).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstring>

#include "indicators/sheetkit/fibolevels.h"
#include "tools/hsi.h"
#include "tools/pat.h"
#include "toolsheetfixture.h"

namespace kh::test {
namespace {

// The lambda runs while the sheet is open, so a change it reads from the tool got there without
// OK, as the level edits do. Base price and buy are read after Run returns, once Press(d, 1) has
// closed the sheet. The stored bytes come last, with a second tool that has to start from them.
TEST_F(ToolSheets, HSISheetAppliesTheBaseAndEditsLevelsAtOnce)
{
    CToolHSI tool(host);
    tool.AddPoint(Minute(5), 50, -1);
    auto view = Placed(tool);
    const bool ok = Run(
        tool, view.get(), 0,
        [&](QDialog* d) {
            CToolSheet& s = Sheet(d);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("HSI Settings"));
            ASSERT_EQ(s.Tabs()->count(), 4);
            EXPECT_EQ(s.Tabs()->tabText(3), QStringLiteral("  HSI Levels  "));
            TypeInto(s.Parameters(), 1273, QStringLiteral("52.25"));
            In<QCheckBox>(s.Parameters(), 1049)->setChecked(true);
            auto* levels = s.Tabs()->widget(3);
            s.Tabs()->setCurrentWidget(levels);
            auto* list = In<QTreeWidget>(levels, 1019);
            ASSERT_EQ(list->topLevelItemCount(), 10);
            EXPECT_EQ(list->topLevelItem(9)->text(0), QStringLiteral("4181"));
            // Same style off, then level 1 to 34 in green: at once, before OK.
            In<QCheckBox>(levels, 1660)->setChecked(false);
            EXPECT_FALSE(tool.SameStyle());
            list->setCurrentItem(list->topLevelItem(0));
            // The answer to the line dialog is queued before the button that opens it: the dialog
            // is modal, so Press(levels, 1380) comes back only after it has closed, and an answer
            // queued later would be too late.
            driver.Then(CFiboLineDlg::kDialog, [](QDialog* l) {
                TypeInto(l, 1195, QStringLiteral("34"));
                TypeInto(l, 1547, QStringLiteral("3"));
                Press(l, 1);
            });
            Press(levels, 1380);
            EXPECT_EQ(tool.GetLevel(0)->value, 34.0f);
            EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("34"));
            EXPECT_EQ(tool.GetLevel(0)->line.WidthF(), 3.0f);
            // Checked again: the level keeps its value and takes the base line's pen.
            In<QCheckBox>(levels, 1660)->setChecked(true);
            EXPECT_EQ(tool.GetLevel(0)->value, 34.0f);
            EXPECT_EQ(tool.GetLevel(0)->line.WidthF(), 1.0f);
            Press(levels, 1083);
            Press(d, 1);
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(tool.Param().basePrice, 52.25f);
    EXPECT_EQ(tool.Param().buy, 1u);
    EXPECT_EQ(tool.Caption(), QStringLiteral("Price: 52.2500"));
    // The level count is stored as four bytes, lowest first: 10 is 0x0a, hence 0a 00 00 00. Level
    // 0 follows as a 4-byte value and a 20-byte line, under keys that end in its index.
    EXPECT_EQ(Stored(QStringLiteral("HSILines_FiboLevels")).toHex(), QByteArray("0a000000"));
    EXPECT_EQ(Stored(QStringLiteral("HSILines_FiboLevel_Value0")).size(), 4);
    EXPECT_EQ(Stored(QStringLiteral("HSILines_FiboLevel_Line0")).size(), 20);
    // This tool gets no anchor and no sheet, so its constructor alone must pick up the stored 34.
    CToolHSI next(host);
    EXPECT_EQ(next.GetLevel(0)->value, 34.0f) << "the stored set is the next tool's";
}

TEST_F(ToolSheets, HSILevelsOfAnyDistanceAreListedAndEditedWhole)
{
    CToolHSI tool(host);
    tool.AddPoint(Minute(5), 50, -1);
    // Distances far past a 32-bit whole number, as a page file may hold them.
    const float distances[] = {3e9f, -3e9f, 1e30f, -0.5f};
    // GetLevel gives a pointer to the tool's own level, so these writes have to come before Run
    // for the sheet to list them. The first four are replaced; the fifth keeps its built-in 377,
    // which the list is checked for below.
    for (int i = 0; i < 4; ++i)
        tool.GetLevel(i)->value = distances[i];
    auto view = Placed(tool);
    const bool ok = Run(tool, view.get(), 0, [&](QDialog* d) {
        CToolSheet& s = Sheet(d);
        auto* levels = s.Tabs()->widget(3);
        s.Tabs()->setCurrentWidget(levels);
        auto* list = In<QTreeWidget>(levels, 1019);
        ASSERT_TRUE(list);
        // A signed 32-bit number ends at 2147483647, so 3e9 shows whether the text was made by way
        // of an int.
        EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("3000000000"));
        EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("-3000000000"));
        // No float is exactly 1e30; these are the digits of the nearest one, written out in full
        // with no exponent.
        EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("1000000015047466219876688855040"));
        // The list shows whole numbers, so -0.5 becomes 0, and without a minus sign.
        EXPECT_EQ(list->topLevelItem(3)->text(0), QStringLiteral("0"));
        EXPECT_EQ(list->topLevelItem(4)->text(0), QStringLiteral("377"));
        ExpectLevelRowsGreyAndWhite(list);
        // "Modify…" on the 1e30 level: the dialog shows it and takes a new one as large.
        list->setCurrentItem(list->topLevelItem(2));
        driver.Then(CFiboLineDlg::kDialog, [](QDialog* l) {
            const QString shown = In<QLineEdit>(l, 1195)->text();
            // The text is turned back into a number and compared as a float, which leaves the
            // dialog free to write 1e30 in digits or with an exponent.
            EXPECT_FLOAT_EQ(float(shown.toDouble()), 1e30f) << shown.toStdString();
            TypeInto(l, 1195, QStringLiteral("4000000000"));
            Press(l, 1);
        });
        Press(levels, 1380);
        EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("4000000000"));
        Press(d, 1);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(tool.GetLevel(2)->value, 4e9f);
}

// Three different distances are typed, one of them negative, so that two mixed-up controls or a
// lost sign would fail the checks after OK. On the appearance page one record gets a new width and
// another loses its marker, while a third is left alone to show that an edit stays within its own
// record.
TEST_F(ToolSheets, PlanSheetAppliesDistancesAndTheFourLines)
{
    CToolPAT tool(host);
    tool.AddPoint(Minute(5), 50, -1);
    auto view = Placed(tool);
    const bool ok = Run(tool, view.get(), 0, [&](QDialog* d) {
        CToolSheet& s = Sheet(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("PAT Settings"));
        ASSERT_EQ(s.Tabs()->count(), 3);
        TypeInto(s.Parameters(), 1656, QStringLiteral("-40"));
        TypeInto(s.Parameters(), 1379, QStringLiteral("15"));
        TypeInto(s.Parameters(), 1330, QStringLiteral("35"));
        s.Tabs()->setCurrentWidget(s.Appearance());
        TypeInto(s.Appearance(), 1106, QStringLiteral("2.5"));  // Stop's width
        // click() flips the box and sends clicked(), which setChecked() would not. The marker must
        // be on at the start for this to turn it off, and control 1235 is disabled as a result.
        In<QCheckBox>(s.Appearance(), 1237)->click();  // Limit's marker off
        EXPECT_FALSE(In(s.Appearance(), 1235)->isEnabled());
        Press(s.Appearance(), 1083);
        Press(d, 1);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(tool.Param().enter, -40);
    EXPECT_EQ(tool.Param().stop, 15);
    EXPECT_EQ(tool.Param().limit, 35);
    // Four line records of 20 bytes each make 80. The size is asserted first because memcpy then
    // reads sizeof a bytes, which a shorter block would not hold.
    ASSERT_EQ(view->Appearance().size(), 80u);
    sPATAppearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.lines[2].width, 2.5f);
    EXPECT_EQ(a.lines[3].showMarker, 0u);
    EXPECT_EQ(a.lines[1].lineColor, 0xDC0000u) << "the other records come back whole";
    EXPECT_EQ(Stored(QStringLiteral("PATAppearance")).size(), 80);
}

} // namespace
} // namespace kh::test

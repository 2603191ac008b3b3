// The sheet every property sheet stands on: Apply lights while a page is changed, OK and Apply
// validate before anything is applied, and only the pages shown so far apply unless the sheet
// applies every page. The line-style list and the field binding keep the values they show.

#include "ui/fieldbinding.h"
#include "ui/linestyle.h"
#include "ui/propertysheet.h"
#include "ui/sheetmakers.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

#include <string>
#include <vector>

namespace kh::test {
namespace {

// A sheet with two pages whose callbacks write to one log, so a test can compare the exact order
// of calls. The callbacks capture this, so the object must stay where it was built. The log is
// declared before the sheet and therefore outlives it.
struct Sheet {
    std::vector<std::string> log;
    bool refuse = false;
    CPropertySheet sheet;
    CSteppedPage* first;
    CSteppedPage* second;

    explicit Sheet(unsigned options) : sheet(QStringLiteral("Test"), options | CPropertySheet::kWithApply | CPropertySheet::kWithHelp)
    {
        first = new CSteppedPage(10, [this] { log.push_back("apply 10"); });
        second = new CSteppedPage(
            11, [this] { log.push_back("apply 11"); },
            [this] {
                log.push_back("validate 11");
                return !refuse;
            },
            [this] { log.push_back("help 11"); });
        sheet.AddPage(first, QStringLiteral("One"));
        sheet.AddPage(second, QStringLiteral("Two"));
        sheet.ShowPage(first);
    }
    QPushButton* Button(int id) const { return sheet.ButtonById(id); }
};

// Only the first page is marked changed, yet Apply reaches both, because switching tabs for the
// help check has made the second page a shown one. Its validation runs before either page applies.
TEST(PropertySheet, ApplyFollowsTheChangedPagesAndHelpThePageShowing)
{
    Sheet s(0);
    EXPECT_FALSE(s.Button(CPropertySheet::kApply)->isEnabled());
    EXPECT_FALSE(s.Button(CPropertySheet::kHelp)->isEnabled()) << "the first page has no help";
    s.first->SetChanged();
    EXPECT_TRUE(s.Button(CPropertySheet::kApply)->isEnabled());
    s.sheet.Tabs()->setCurrentWidget(s.second);
    EXPECT_TRUE(s.Button(CPropertySheet::kHelp)->isEnabled());
    s.Button(CPropertySheet::kHelp)->click();
    s.Button(CPropertySheet::kApply)->click();
    EXPECT_EQ(s.log, (std::vector<std::string>{"help 11", "validate 11", "apply 10", "apply 11"}));
    EXPECT_FALSE(s.sheet.IsChanged());
    EXPECT_FALSE(s.Button(CPropertySheet::kApply)->isEnabled());
}

TEST(PropertySheet, WhichPagesApply)
{
    const struct {
        const char* name;
        unsigned options;
        bool visitSecond, refuse;
        std::vector<std::string> log;
        bool accepted;
    } cases[] = {
        {"shown pages only", 0, false, false, {"apply 10"}, true},
        {"every page", CPropertySheet::kApplyEveryPage, false, false, {"validate 11", "apply 10", "apply 11"}, true},
        {"a refusal applies nothing", 0, true, true, {"validate 11"}, false},
    };
    for (const auto& c : cases) {
        Sheet s(c.options);
        s.refuse = c.refuse;
        // Going there and back leaves the first page in front when OK is clicked, so the check at
        // the end proves that the refusal itself brought the second page forward.
        if (c.visitSecond) {
            s.sheet.Tabs()->setCurrentWidget(s.second);
            s.sheet.Tabs()->setCurrentWidget(s.first);
        }
        // Opened with show, which returns at once, so the test can click OK itself and then read
        // the result.
        s.sheet.show();
        s.Button(CPropertySheet::kOk)->click();
        EXPECT_EQ(s.log, c.log) << c.name;
        EXPECT_EQ(s.sheet.result() == QDialog::Accepted, c.accepted) << c.name;
        if (c.refuse)
            EXPECT_EQ(s.sheet.Tabs()->currentWidget(), s.second) << "the refusing page shows";
    }
}

TEST(LineStyleCombo, InvisibleOnlyWhereALineMayHide)
{
    CLineStyleCombo plain(1548, false), hiding(1548, true);
    EXPECT_EQ(plain.count(), 5);
    EXPECT_EQ(hiding.count(), 6);
    EXPECT_EQ(hiding.itemText(CLineStyleCombo::kInvisible), QStringLiteral("Invisible"));
    hiding.SetStyle(CLineStyleCombo::kInvisible);
    EXPECT_EQ(hiding.Style(), CLineStyleCombo::kInvisible);
    // The list without the invisible style has entries 0 to 4, so this value lies one past its end
    // and is held at 4.
    plain.SetStyle(CLineStyleCombo::kInvisible);
    EXPECT_EQ(plain.Style(), 4) << "past the end: the last entry";
}

// The binding copies only when told to: Load takes the 2 from the variable to the list, and the
// later choice of 5 reaches the variable at Store. The list is made with the invisible entry, so
// index 5 exists.
TEST(FieldBinding, LoadShowsAndStoreWritesBack)
{
    int32_t style = 2;
    CLineStyleCombo combo(1, true);
    CFieldBinding binding;
    binding.Bind(&combo, style);
    binding.Load();
    EXPECT_EQ(combo.currentIndex(), 2);
    combo.setCurrentIndex(5);
    binding.Store();
    EXPECT_EQ(style, 5);
}

// Serves as a maker whose address the registry can hand back; the test compares the pointer and
// never calls it.
bool CountingSheet(const sSheetRequest& r)
{
    return r.startPage == 3;
}

TEST(SheetMakers, OneMakerPerKindInEachSpace)
{
    CSheetMakers makers;
    EXPECT_TRUE(makers.Add(CSheetMakers::kObjects, 2, CountingSheet));
    // The high bit is not part of the kind, so this counts as kind 2 again and is refused.
    EXPECT_FALSE(makers.Add(CSheetMakers::kObjects, 2 | 0x100000, CountingSheet)) << "the first registration stays";
    EXPECT_EQ(makers.Find(CSheetMakers::kObjects, 2), &CountingSheet);
    EXPECT_EQ(makers.Find(CSheetMakers::kTools, 2), nullptr) << "tools number their kinds apart";
    // Kind 1 is still free among the tools, so the null maker is the reason for the refusal.
    EXPECT_FALSE(makers.Add(CSheetMakers::kTools, 1, nullptr));
}

} // namespace
} // namespace kh::test

// The Moving Average's sheet through its registration: the page it opens on, the data series
// with and without the choice, Apply of each page, "Save as Default", OK, Cancel and Help.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>

#include <cstring>

#include "indicators/averages/moving.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/sheetkit/levels.h"
#include "sheettestkit.h"

namespace kh::test {
namespace {

// Drives the real settings dialog of one CMoving over ten bars and checks what reaches the object,
// its view and the logs. A test builds a request, opens the sheet through Run, edits controls by
// their numeric ids and must close the sheet before the callback returns. Edits then show up in
// three places: the parameter block in `ma`, the line record in `view`, and the recalcs,
// refreshed, helps and defaults that the base classes collect. Those logs add up over a test, so
// one that opens the sheet several times clears what it counts.
struct MovingSheet : ::testing::Test, KindFixture, SheetServicesLog {
    CMoving ma{host};
    std::unique_ptr<CChartObjectView> view;
    MessageBoxRecorder boxes;

    MovingSheet()
    {
        Bars({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        Attach(ma);
        view = Show(ma, 0, 20);
        // A recalculation asked for by the sheet really runs here, which lets a test read new
        // values from GetSeries straight after Apply. The source is synced first so that Calculate
        // works on the series now chosen.
        onRecalc = [this] {
            ma.SyncWithSource();
            ma.Calculate();
        };
    }
    // The request carries a bare pointer to the fixture's view, so `view` must stay alive while
    // the sheet is open.
    sSheetRequest Request(bool canChoose = true, int startPage = 0)
    {
        return sSheetRequest{ma, view.get(), canChoose, startPage, nullptr, Services()};
    }
    // The sheet open on the request; `act` must end it.
    bool Run(const sSheetRequest& r, const std::function<void(CIndicatorSheet&)>& act)
    {
        return RunRegistered(r, [&](QDialog* dlg) {
            auto* sheet = qobject_cast<CIndicatorSheet*>(dlg);
            ASSERT_TRUE(sheet);
            act(*sheet);
        });
    }
    // Reads the record from the view and not from the object: the sheet edits the view's copy, and
    // the two differ once an appearance is applied.
    sLineF ViewLine() const
    {
        sLineF a;
        EXPECT_EQ(view->Appearance().size(), sizeof a);
        std::memcpy(&a, view->Appearance().data(), sizeof a);
        return a;
    }
    static void Select(CIndicatorSheet& s, QWidget* page) { s.Tabs()->setCurrentWidget(page); }
};

TEST_F(MovingSheet, OpensOnTheChosenPageWithItsFourPagesInOrder)
{
    for (int start : {0, 1}) {
        SCOPED_TRACE(start);
        Run(Request(true, start), [&](CIndicatorSheet& s) {
            EXPECT_EQ(s.windowTitle(), QStringLiteral("Moving Average Settings"));
            // The cast gives both arms of the conditional the same pointer type.
            EXPECT_EQ(s.CurrentPropertyPage(), start ? static_cast<CPropertyPage*>(s.Appearance()) : s.Parameters());
            const QStringList titles = {QStringLiteral("  Parameters  "), QStringLiteral("  Appearance  "),
                                        QStringLiteral("  Levels  "), QStringLiteral("  Alerts  ")};
            ASSERT_EQ(s.Tabs()->count(), 4);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(s.Tabs()->tabText(i), titles[i]);
            // An Appearance page announces itself changed as it opens.
            EXPECT_EQ(s.ButtonById(CPropertySheet::kApply)->isEnabled(), start == 1);
            s.reject();
        });
    }
    // The first turn to the Appearance page lights Apply with nothing edited. Clicking Apply
    // clears that, and leaving and returning must not light it again.
    Run(Request(), [&](CIndicatorSheet& s) {
        EXPECT_FALSE(s.ButtonById(CPropertySheet::kApply)->isEnabled());
        Select(s, s.Appearance());
        EXPECT_TRUE(s.ButtonById(CPropertySheet::kApply)->isEnabled()) << "turning to the Appearance page lights Apply";
        s.ButtonById(CPropertySheet::kApply)->click();
        Select(s, s.Parameters());
        Select(s, s.Appearance());
        EXPECT_FALSE(s.ButtonById(CPropertySheet::kApply)->isEnabled()) << "only the first time";
        s.reject();
    });
}

TEST_F(MovingSheet, DataSeriesFollowsTheChoice)
{
    for (bool canChoose : {true, false}) {
        SCOPED_TRACE(canChoose);
        Run(Request(canChoose), [&](CIndicatorSheet& s) {
            QWidget* p = s.Parameters();
            EXPECT_EQ(In<QComboBox>(p, 1263)->isEnabled(), canChoose);
            EXPECT_EQ(In(p, 1264)->isEnabled(), canChoose) << "the label goes with the combo";
            EXPECT_EQ(In<QComboBox>(p, 1263)->itemText(0), series.GetLineName(0));
            s.accept();
        });
        // OK with the combo enabled but untouched, and OK with it disabled, must both leave the
        // close series in place.
        EXPECT_EQ(ma.Param().series, CTestBars::kClose) << "the series the sheet opened with";
    }
}

TEST_F(MovingSheet, AChangedLengthAppliesAndRecalculates)
{
    // Taken before the sheet opens, so the last check can tell that the line itself was
    // recalculated and not just the label.
    const float before = ma.GetSeries(0)[9];
    Run(Request(), [&](CIndicatorSheet& s) {
        QWidget* p = s.Parameters();
        EXPECT_EQ(In<QLineEdit>(p, 1541)->text(), QStringLiteral("21.000"));
        TypeInto(p, 1541, QStringLiteral("3"));
        Choose(p, 1546, 3);  // Weighted
        Choose(p, 1278, 1);  // shift Y in value units
        TypeInto(p, 1545, QStringLiteral("2"));
        EXPECT_TRUE(s.ButtonById(CPropertySheet::kApply)->isEnabled());
        s.ButtonById(CPropertySheet::kApply)->click();
        EXPECT_FALSE(s.ButtonById(CPropertySheet::kApply)->isEnabled()) << "Apply greys once applied";
        // Four controls were changed, yet there is one entry: typing and choosing do not
        // recalculate, Apply does so once for the whole block.
        EXPECT_EQ(recalcs, (std::vector<std::pair<QString, int>>{{QString(), -10}}));
        s.reject();
    });
    EXPECT_EQ(ma.Param().length, 3.0f);
    // Two combos end up in one number: entry 3 of the method list plus kValueUnits for the shift
    // unit.
    EXPECT_EQ(ma.Param().type, CMoving::kValueUnits + 3);
    EXPECT_EQ(ma.Param().shiftY, 2.0f);
    EXPECT_EQ(ma.GetLabel(), QStringLiteral("W: 3"));
    // Weighted over 8, 9, 10 = (8 + 18 + 30) / 6, plus 2.
    EXPECT_FLOAT_EQ(ma.GetSeries(0)[9], 56.0f / 6 + 2);
    EXPECT_NE(ma.GetSeries(0)[9], before);
    EXPECT_TRUE(boxes.Calls().empty());
}

// The button with id 1083 is on both pages and is pressed on each, because a page stores its own
// block under its own name: MovingParam and MovingAppearance.
TEST_F(MovingSheet, SaveAsDefaultAppliesAndStoresEachPagesBlock)
{
    Run(Request(), [&](CIndicatorSheet& s) {
        TypeInto(s.Parameters(), 1541, QStringLiteral("12.5"));
        Choose(s.Parameters(), 1546, 1);
        Press(s.Parameters(), 1083);
        Select(s, s.Appearance());
        TypeInto(s.Appearance(), 1547, QStringLiteral("2.5"));
        Choose(s.Appearance(), 1548, 5);
        Press(s.Appearance(), 1083);
        s.reject();
    });
    sMovingParam stored{};
    // The size is asserted before the copy, since memcpy would read past a shorter stored block.
    ASSERT_EQ(host.defaults[QStringLiteral("MovingParam")].size(), qsizetype(sizeof stored));
    std::memcpy(&stored, host.defaults[QStringLiteral("MovingParam")].constData(), sizeof stored);
    EXPECT_EQ(stored.length, 12.5f);
    EXPECT_EQ(stored.type, 1);
    EXPECT_EQ(Bytes(ma.Param()), Bytes(stored)) << "saved as default also applies";
    EXPECT_EQ(ma.GetLabel(), QStringLiteral("E: 12.500"));

    // The expected record starts from the kind's defaults and changes just the two edited fields,
    // so comparing whole blocks also proves that colour and the rest were left alone.
    sLineF line = CMoving::kAppearanceDefaults;
    line.width = 2.5f;
    line.penStyle = 5;
    EXPECT_EQ(host.defaults[QStringLiteral("MovingAppearance")], Bytes(line));
    EXPECT_EQ(Bytes(ViewLine()), Bytes(line));
    EXPECT_EQ(Bytes(*reinterpret_cast<const sLineF*>(ma.AppearanceBytes().data())), Bytes(CMoving::kAppearanceDefaults))
        << "the object's own block stays";
    // One entry although two pages were applied: the appearance refreshes the charts of the
    // symbol, while parameters go through the recalculation instead.
    EXPECT_EQ(refreshed, QStringList{ma.GetSymbolName()});
}

TEST_F(MovingSheet, CancelRestoresNothingAndUndoesNothing)
{
    struct Case {
        const char* what;
        bool applyFirst;
        float length;
        float width;
    };
    // The order matters because both cases share one object. The first expects the untouched 21
    // and 1.0; the second leaves 9 and 3.0 behind, which would fail the first if it ran later.
    const Case cases[] = {{"cancel after no apply changes nothing", false, 21.0f, 1.0f},
                          {"apply then cancel keeps what was applied", true, 9.0f, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recalcs.clear();
        Run(Request(), [&](CIndicatorSheet& s) {
            TypeInto(s.Parameters(), 1541, QStringLiteral("9"));
            Select(s, s.Appearance());
            TypeInto(s.Appearance(), 1547, QStringLiteral("3"));
            if (c.applyFirst)
                s.ButtonById(CPropertySheet::kApply)->click();
            // A second round of edits after the possible Apply. Cancel must drop 30 and 7 in both
            // cases, leaving 9 and 3 where Apply was clicked and 21 and 1 where it was not.
            TypeInto(s.Parameters(), 1541, QStringLiteral("30"));
            TypeInto(s.Appearance(), 1547, QStringLiteral("7"));
            s.ButtonById(CPropertySheet::kCancel)->click();
        });
        EXPECT_EQ(ma.Param().length, c.length);
        EXPECT_EQ(ViewLine().width, c.width);
        // Apply covered both pages but counts once, as a new line width needs no recalculation.
        EXPECT_EQ(recalcs.size(), c.applyFirst ? 1u : 0u);
    }
    EXPECT_TRUE(host.defaults.empty());
}

TEST_F(MovingSheet, OkAppliesOnlyThePagesShown)
{
    // Kept from before the sheet opens, to show that OK leaves the view's record the same byte for
    // byte.
    const QByteArray look = Bytes(ViewLine());
    EXPECT_TRUE(Run(Request(), [&](CIndicatorSheet& s) {
        TypeInto(s.Parameters(), 1542, QStringLiteral("3"));
        s.ButtonById(CPropertySheet::kOk)->click();
    }));
    EXPECT_EQ(ma.Param().shiftX, 3);
    EXPECT_EQ(ma.GetLabel(), QStringLiteral("S: 21, 3"));
    EXPECT_EQ(Bytes(ViewLine()), look) << "the appearance page was never shown";
    EXPECT_TRUE(refreshed.isEmpty());
}

TEST_F(MovingSheet, UnitAndMethodShareTheTypeField)
{
    sMovingParam p = ma.Param();
    // The type holds the method with kValueUnits added when shift Y is in value units, so this
    // block must open as "Value" and "Exponent". Choosing unit entry 0 takes kValueUnits off again
    // and must keep the method, leaving 1.
    p.type = CMoving::kValueUnits + 1;
    ASSERT_TRUE(ma.ApplyParams({reinterpret_cast<const uint8_t*>(&p), sizeof p}));
    Run(Request(), [&](CIndicatorSheet& s) {
        EXPECT_EQ(In<QComboBox>(s.Parameters(), 1278)->currentText(), QStringLiteral("Value"));
        EXPECT_EQ(In<QComboBox>(s.Parameters(), 1546)->currentText(), QStringLiteral("Exponent"));
        Choose(s.Parameters(), 1278, 0);
        s.accept();
    });
    EXPECT_EQ(ma.Param().type, 1);
}

TEST_F(MovingSheet, HelpOpensTheKindsContextOnItsOwnPagesOnly)
{
    Run(Request(), [&](CIndicatorSheet& s) {
        QPushButton* help = s.ButtonById(CPropertySheet::kHelp);
        help->click();
        Select(s, s.Appearance());
        help->click();
        Select(s, s.Levels());
        EXPECT_FALSE(help->isEnabled()) << "the Levels page has no help";
        s.reject();
    });
    // One entry from each of the two pages that have help; both open the same context.
    EXPECT_EQ(helps, (std::vector<uint32_t>{107, 107}));

    // F1 wherever the focus is: the help of the page showing, or nothing on a page without.
    helps.clear();
    Run(Request(), [&](CIndicatorSheet& s) {
        QTest::keyClick(In(s.Parameters(), 1541), Qt::Key_F1);
        Select(s, s.Appearance());
        QTest::keyClick(In(s.Appearance(), 1548), Qt::Key_F1);
        Select(s, s.Levels());
        // F1 on the Levels page must add nothing, so the list below still has two entries.
        QTest::keyClick(s.Tabs(), Qt::Key_F1);
        s.reject();
    });
    EXPECT_EQ(helps, (std::vector<uint32_t>{107, 107}));
}

TEST_F(MovingSheet, AShiftTheKindRefusesIsNotApplied)
{
    Run(Request(), [&](CIndicatorSheet& s) {
        // Two thousand million still fits a 32-bit integer, so the number itself can be read and
        // it is the kind's bound of 100000 that refuses it.
        TypeInto(s.Parameters(), 1542, QStringLiteral("2000000000"));
        s.ButtonById(CPropertySheet::kOk)->click();
        EXPECT_TRUE(s.isVisible()) << "the sheet stays open on the page";
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Invalid parameters"));
        // It names the value refused and the nearest one the kind takes.
        EXPECT_TRUE(boxes.Calls()[0].text.endsWith(QStringLiteral("\nShift X 2000000000 \u2192 100000")))
            << boxes.Calls()[0].text.toStdString();
        // The refused OK left the sheet open, so the test has to close it.
        s.reject();
    });
    EXPECT_EQ(ma.Param().shiftX, 0);
    EXPECT_TRUE(recalcs.empty());
}

// A length the average cannot take would calculate nothing and leave a line of zeros (or of the
// bars it was last made for) under the new label: OK refuses it with a message naming the length,
// and the kind keeps its block. Only the exponential average takes a length below 1.
TEST_F(MovingSheet, ALengthTheAverageCannotTakeIsRefused)
{
    struct Case {
        const char* length;
        int method;  // the "Type:" entry
        bool taken;
    };
    // The same 0.5 is refused for methods 0 and 3 but taken for method 1, which still refuses 0. A
    // length of 1 is taken for method 4, and 1000000000 fails at the upper end.
    const Case cases[] = {
        {"0", 0, false},   {"-5", 0, false},        {"0.5", 0, false}, {"0.5", 3, false},
        {"0", 1, false},   {"1000000000", 0, false}, {"0.5", 1, true}, {"1", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.length) + " method " + std::to_string(c.method));
        // Put back before each case, because a taken length stays in the object: after 0.5 with
        // method 1 the next case would otherwise not start from 21 and type 0.
        const sMovingParam before{0, 21.0f, 0.0f, 0, 0};
        ASSERT_TRUE(ma.ApplyParams({reinterpret_cast<const uint8_t*>(&before), sizeof before}));
        boxes.Clear();
        recalcs.clear();
        Run(Request(), [&](CIndicatorSheet& s) {
            Choose(s.Parameters(), 1546, c.method);
            TypeInto(s.Parameters(), 1541, QString::fromLatin1(c.length));
            s.ButtonById(CPropertySheet::kOk)->click();
            EXPECT_EQ(s.isVisible(), !c.taken);
            if (!c.taken) {
                ASSERT_EQ(boxes.Calls().size(), 1u);
                EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("Length"))) << boxes.Calls()[0].text.toStdString();
                // Needed just for a refused length; a taken one has already closed the sheet
                // through OK.
                s.reject();
            }
        });
        EXPECT_EQ(ma.Param().length, c.taken ? QString::fromLatin1(c.length).toFloat() : 21.0f);
        EXPECT_EQ(ma.Param().type, c.taken ? c.method : 0);
        EXPECT_EQ(recalcs.size(), c.taken ? 1u : 0u);
    }
}

TEST_F(MovingSheet, AppearanceGoesToTheViewTheSheetWasOpenedFor)
{
    FakePane otherPane;
    // Making a second view moves GetCurrentView away from the one in the request. A sheet that
    // asked the object for its current view would now change the wrong one.
    auto other = ma.CreateView(&chart);  // the object's current view from now on
    FixInPane(*other, otherPane, 0, 20);
    ASSERT_EQ(ma.GetCurrentView(), other.get());
    // This QByteArray constructor copies the bytes, so the later comparison is against the old
    // state and not the live block.
    const QByteArray otherLook(reinterpret_cast<const char*>(other->Appearance().data()), qsizetype(other->Appearance().size()));
    // Opens on page 1 because OK applies the pages that were shown.
    Run(Request(true, 1), [&](CIndicatorSheet& s) {
        TypeInto(s.Appearance(), 1547, QStringLiteral("4"));
        s.accept();
    });
    EXPECT_EQ(ViewLine().width, 4.0f);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(other->Appearance().data()), qsizetype(other->Appearance().size())),
              otherLook);
}

CPropertyPage* MakeMarkedPage(CChartObject&, const sSheetServices&) { return new CSteppedPage(9001, [] {}); }

TEST_F(MovingSheet, AlertsSlotAndExtraPagesTakeTheirPlaces)
{
    // The maker is shared beyond this sheet, so the old one is kept and put back right after
    // construction. That is late enough, as the constructor has already made the page, and early
    // enough that a failing assert below cannot leave the marked maker in place.
    const AlertsPageMaker old = SetAlertsPageMaker(MakeMarkedPage);
    // The final 2 is the tab position: the extra page lands after Parameters and Appearance and
    // pushes Levels to 3 and Alerts to 4, five tabs in all.
    const sExtraPage extra[] = {{[](CIndicatorSheet&) -> CPropertyPage* { return new CSteppedPage(9002, [] {}); }, 476, 2}};
    const std::vector<sControl> look = SingleLineControls(eWidth::F32);
    // Built directly and never shown, since the test needs page makers that the registered sheet
    // does not have. `look` and `extra` are declared earlier and so outlive the sheet.
    CIndicatorSheet sheet(Request(), ma, {.paramDialog = 476, .appearanceDialog = 475, .appearance = look, .extraPages = extra});
    SetAlertsPageMaker(old);
    ASSERT_EQ(sheet.Tabs()->count(), 5);
    EXPECT_EQ(sheet.Tabs()->widget(2)->objectName(), QStringLiteral("9002"));
    EXPECT_EQ(sheet.Tabs()->widget(3), sheet.Levels());
    EXPECT_EQ(sheet.Tabs()->widget(4), sheet.Alerts());
    EXPECT_EQ(sheet.Alerts()->objectName(), QStringLiteral("9001")) << "the alerts layer's page fills the slot";
}

} // namespace
} // namespace kh::test

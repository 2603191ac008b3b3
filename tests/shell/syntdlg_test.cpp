// The synthetic-symbol dialogs driven offscreen: the details editor with its calculation text,
// enabling rule and picker, the manager's add, modify and delete with the file after each, and
// the main frame's warning once per run.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include "platform/msgbox.h"
#include "resources/resource.h"
#include "shell/mainframe.h"
#include "shell/syntdlg.h"
#include "tests/shell/login_support.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

// Each dialog is driven through its control ids by typed text and clicks, and the test then
// compares what came back. The details editor takes its sSyntFields by reference and works on its
// controls, so these tests look at the caller's struct after OK, after Cancel and after a refused
// number. The manager works on a symbols bank, and its results are read from the list, the bank
// and the file on disk. A nested dialog blocks the click that opens it, so its ModalDriver script
// must be queued before that click. This function supplies the cross of two symbols that most
// steps start from.
sSyntFields EurJpy()
{
    sSyntFields f;
    f.name = QStringLiteral("EURJPY.S");
    f.description = QStringLiteral("cross");
    f.first = QStringLiteral("EURUSD");
    f.second = QStringLiteral("USDJPY");
    f.between = kSyntMinus;
    return f;
}

// Reads the formula from the edit itself, so a comparison covers the exact blanks and the four
// decimals the dialog wrote.
QString Calculation(QDialog* dlg)
{
    return Control<QLineEdit>(dlg, 1133)->text();
}

// Takes the wanted state instead of toggling blindly, so a call is harmless when the box already
// has it. The change goes through a real mouse click, which makes the dialog's own handlers run.
// The point lies near the left edge because a check box reacts only on its mark and text, not over
// its full width.
void Check(QDialog* dlg, int id, bool on)
{
    auto* box = Control<QCheckBox>(dlg, id);
    if (box->isChecked() != on)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

QTreeWidget* List(QDialog* dlg)
{
    return Control<QTreeWidget>(dlg, 1019);
}

// Sets the current row, which is what Modify and Delete are expected to act on. The row must
// exist, since topLevelItem gives null past the end.
void SelectRow(QDialog* dlg, int row)
{
    List(dlg)->setCurrentItem(List(dlg)->topLevelItem(row));
}

} // namespace

TEST(SyntDetailDlg, ShowsTheSymbolWritesTheCalculationAndFollowsTheEnablingRule)
{
    sSyntFields fields = EurJpy();
    CSyntSymbolDetailDlg dlg(fields);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Synthetic Symbol's Details"));
    EXPECT_EQ(Control<QLineEdit>(&dlg, 1016)->text(), QStringLiteral("EURJPY.S"));
    // EurJpy() sets no digits, values or constant, so 4, 1.0000 and 0.0000 are the defaults a new
    // symbol shows.
    EXPECT_EQ(Control<QLineEdit>(&dlg, 1015)->text(), QStringLiteral("4"));
    EXPECT_EQ(Control<QLineEdit>(&dlg, 1159)->text(), QStringLiteral("1.0000"));
    EXPECT_EQ(Control<QLineEdit>(&dlg, 1161)->text(), QStringLiteral("0.0000"));
    auto* between = Control<QComboBox>(&dlg, 1164);
    ASSERT_EQ(between->count(), 4);
    EXPECT_EQ(between->itemText(0), QStringLiteral("+ (Plus)"));
    EXPECT_EQ(between->itemText(3), QStringLiteral("/ Divide"));
    // The rows of the operator box stand in the order of the enum, so an enum value doubles as the
    // row index.
    EXPECT_EQ(between->currentIndex(), int(kSyntMinus));
    EXPECT_EQ(Calculation(&dlg), QStringLiteral("(1.0000 * EURUSD) - (1.0000 * USDJPY) + 0.0000"));
    EXPECT_TRUE(Control<QLineEdit>(&dlg, 1133)->isReadOnly());

    // No OK is needed for the formula to follow the controls: the typed 2.5 turns up as 2.5000,
    // and the next line turns the first term from a product into a quotient.
    Type(&dlg, 1161, QStringLiteral("2.5"));
    Control<QComboBox>(&dlg, 1160)->setCurrentIndex(int(kSyntDivide));
    EXPECT_EQ(Calculation(&dlg), QStringLiteral("(1.0000 / EURUSD) - (1.0000 * USDJPY) + 2.5000"));

    // Switching the second symbol off removes its term and the operator between the terms. The
    // blanks around the operator stay, which is why two of them precede the plus sign.
    Check(&dlg, 1158, false);
    EXPECT_EQ(Calculation(&dlg), QStringLiteral("(1.0000 / EURUSD)  + 2.5000"));
    for (int id : {1163, 1162, 1177})
        EXPECT_FALSE(Control(&dlg, id)->isEnabled()) << id;
    EXPECT_FALSE(between->isEnabled());
    EXPECT_TRUE(Control(&dlg, 1159)->isEnabled());
    // With both terms off only the constant remains, still with the blank and plus sign that join
    // it to a term.
    Check(&dlg, 1156, false);
    EXPECT_EQ(Calculation(&dlg), QStringLiteral(" + 2.5000"));
    // With the second term alone the operator between the terms is not written, so the minus
    // chosen in the fixture does not show in front of USDJPY.
    Check(&dlg, 1158, true);
    EXPECT_EQ(Calculation(&dlg), QStringLiteral("(1.0000 * USDJPY) + 2.5000"));
    EXPECT_FALSE(Control(&dlg, 1071)->isEnabled()) << "no picker: nothing to select with";
}

TEST(SyntDetailDlg, OkStoresTheFieldsAndCancelLeavesThemAsTheyWere)
{
    const sSyntFields before = EurJpy();
    {
        sSyntFields fields = before;
        CSyntSymbolDetailDlg dlg(fields);
        dlg.show();
        Type(&dlg, 1016, QStringLiteral("CHANGED"));
        Type(&dlg, 1159, QStringLiteral("3"));
        Check(&dlg, 1156, false);
        dlg.reject();
        // The result is 2, the id of the Cancel button, and not Qt's usual QDialog::Rejected,
        // which is 0. OK likewise ends with its own id, 1.
        EXPECT_EQ(dlg.result(), 2);
        EXPECT_EQ(fields, before);
    }
    sSyntFields fields = before;
    CSyntSymbolDetailDlg dlg(fields);
    dlg.show();
    Type(&dlg, 1016, QStringLiteral("CHANGED"));
    Type(&dlg, 1015, QStringLiteral("-2"));
    Type(&dlg, 1088, QStringLiteral("new text"));
    // A decimal comma is accepted as well as a point, so this is stored as 3.25.
    Type(&dlg, 1159, QStringLiteral("3,25"));
    Type(&dlg, 1162, QStringLiteral("GBPUSD"));
    Control<QComboBox>(&dlg, 1164)->setCurrentIndex(int(kSyntDivide));
    // Unticking the first symbol clears only its flag. The value typed for it just before is still
    // stored, as value1 and useFirst in the expected fields show.
    Check(&dlg, 1156, false);
    Click(&dlg, 1);
    EXPECT_EQ(dlg.result(), 1);
    // Starts from the untouched fixture, so the comparison also fails if OK alters a field that
    // was not edited.
    sSyntFields expected = before;
    expected.name = QStringLiteral("CHANGED");
    // The field is unsigned, so the typed -2 is kept as 4294967294.
    expected.digits = uint32_t(-2);
    expected.description = QStringLiteral("new text");
    expected.value1 = 3.25;
    expected.second = QStringLiteral("GBPUSD");
    expected.between = kSyntDivide;
    expected.useFirst = 0;
    EXPECT_EQ(fields, expected);
}

TEST(SyntDetailDlg, ANumberThatDoesNotReadKeepsTheDialogOpenWithItsMessage)
{
    // Each row puts one unreadable text into one edit and gives the message expected for it. An
    // empty edit counts as unreadable and is not taken as zero.
    const struct {
        int id;
        const char* typed;
        const char* message;
    } cases[] = {
        {1015, "4.5", "Digits: enter a whole number."},
        {1015, "", "Digits: enter a whole number."},
        {1159, "3.25x", "Value 1: enter a number."},
        {1163, "", "Value 2: enter a number."},
        {1161, "1.2.3", "Constant: enter a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new recorder for each row makes the count of one message below belong to that row
        // alone. It has to be in place before OK is clicked.
        MessageBoxRecorder boxes;
        const sSyntFields before = EurJpy();
        sSyntFields fields = before;
        CSyntSymbolDetailDlg dlg(fields);
        dlg.show();
        Type(&dlg, c.id, QString::fromLatin1(c.typed));
        Click(&dlg, 1);
        // Zero is the result of a dialog that has not ended, as OK would give 1 and Cancel 2.
        EXPECT_EQ(dlg.result(), 0);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(fields, before);
    }
}

TEST(SyntDetailDlg, SelectingTheSecondSymbolLeavesTheFirstAlone)
{
    sSyntFields fields = EurJpy();
    QString presetWith;
    // The picker gets the current symbol in name, overwrites it with the choice and returns true
    // to accept it. The preset is copied first, because the next line replaces it.
    CSyntSymbolDetailDlg dlg(fields, [&](QString& name) {
        presetWith = name;
        name = QStringLiteral("GBPUSD");
        return true;
    });
    dlg.show();
    EXPECT_TRUE(Control(&dlg, 1079)->isEnabled());
    Click(&dlg, 1079);
    // The preset is the second symbol, so button 1079 belongs to edit 1162. The first symbol's
    // edit 1157 must stay as it was.
    EXPECT_EQ(presetWith, QStringLiteral("USDJPY"));
    EXPECT_EQ(Control<QLineEdit>(&dlg, 1162)->text(), QStringLiteral("GBPUSD"));
    EXPECT_EQ(Control<QLineEdit>(&dlg, 1157)->text(), QStringLiteral("EURUSD"));
    Click(&dlg, 1);
    EXPECT_EQ(fields.first, QStringLiteral("EURUSD"));
    EXPECT_EQ(fields.second, QStringLiteral("GBPUSD"));
}

TEST(SyntManagerDlg, AddsModifiesAndDeletesWithTheFileSavedAfterEach)
{
    TempEnv env;
    const QString folder = env.Root() + QStringLiteral("/data/");
    QDir().mkpath(folder);
    CSyntSymbolsBank bank(folder);
    auto first = std::make_unique<CSyntSymbol>();
    first->SetFields(EurJpy());
    // The bank is filled in memory and not saved, so no file exists yet. The check after the two
    // idle clicks relies on that.
    bank.Add(std::move(first));
    const QString file = bank.FilePath();

    CSyntManagerDlg dlg(bank);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Synthetic Symbols Manager"));
    QTreeWidget* list = List(&dlg);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Symbol"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Description"));
    EXPECT_EQ(list->columnWidth(0), 120);
    EXPECT_EQ(list->columnWidth(1), 220);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("cross"));

    {
        // Modify and Delete without a selection do nothing.
        ModalDriver none;
        list->clearSelection();
        Click(&dlg, 1380);
        Click(&dlg, 1385);
        EXPECT_TRUE(none.Seen().empty());
        EXPECT_EQ(list->topLevelItemCount(), 1);
        EXPECT_FALSE(QFile::exists(file));
    }
    {
        ModalDriver add;
        // The script runs while the click on 1067 is still waiting for the nested dialog, and that
        // click returns once the script has pressed OK.
        add.Then(res::IDD_SYNT_DETAILS, [](QDialog* d) {
            Type(d, 1016, QStringLiteral("DAX.S"));
            Type(d, 1088, QStringLiteral("index"));
            Type(d, 1157, QStringLiteral("DAX"));
            // Leaves a symbol built on DAX alone, which is checked at the end as useSecond 0 in
            // the saved file.
            Check(d, 1158, false);
            Click(d, 1);
        });
        Click(&dlg, 1067);
        EXPECT_TRUE(add.Done());
    }
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("DAX.S"));
    ASSERT_EQ(bank.GetCount(), 2);
    EXPECT_NE(bank.GetAt(1)->GetId(), 0u);
    // Two symbols on disk means the whole bank was written: EURJPY.S had not been saved before
    // this add either.
    EXPECT_EQ(ReadSyntSymbolsFile(file).symbols.size(), 2u);
    {
        // An add cancelled adds nothing.
        ModalDriver cancelled;
        cancelled.Then(res::IDD_SYNT_DETAILS, [](QDialog* d) {
            Type(d, 1016, QStringLiteral("NOPE"));
            Click(d, 2);
        });
        Click(&dlg, 1067);
        EXPECT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(bank.GetCount(), 2);
    }
    {
        ModalDriver edit;
        edit.Then(res::IDD_SYNT_DETAILS, [](QDialog* d) {
            Type(d, 1016, QStringLiteral("CANCELLED"));
            Type(d, 1161, QStringLiteral("9"));
            Click(d, 2);
        });
        SelectRow(&dlg, 0);
        Click(&dlg, 1380);
        EXPECT_TRUE(edit.Done());
        // The edits were typed into a copy of the fields, so after Cancel the bank's own symbol
        // still equals the fixture in full.
        EXPECT_EQ(bank.GetAt(0)->Fields(), EurJpy());
        EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("EURJPY.S"));
    }
    {
        ModalDriver edit;
        edit.Then(res::IDD_SYNT_DETAILS, [](QDialog* d) {
            Type(d, 1088, QStringLiteral("cross rate"));
            Click(d, 1);
        });
        SelectRow(&dlg, 0);
        // A double click on a row must act as Modify does: it opens the details, updates the row
        // and saves. The signal is emitted directly, so no click position in the list has to be
        // found.
        Q_EMIT list->itemDoubleClicked(list->topLevelItem(0), 0);
        EXPECT_TRUE(edit.Done());
        EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("cross rate"));
        EXPECT_EQ(ReadSyntSymbolsFile(file).symbols[0]->GetDescription(), QStringLiteral("cross rate"));
    }
    SelectRow(&dlg, 0);
    // Delete takes effect on the click, with no dialog scripted for it. The remaining symbol moves
    // up to row 0.
    Click(&dlg, 1385);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("DAX.S"));

    // The file holds exactly the one left, in version 2.
    const sSyntFileContents saved = ReadSyntSymbolsFile(file);
    EXPECT_EQ(saved.status, sSyntFileContents::Status::Read);
    EXPECT_EQ(saved.version, 2u);
    ASSERT_EQ(saved.symbols.size(), 1u);
    sSyntFields dax = saved.symbols[0]->Fields();
    EXPECT_EQ(dax.name, QStringLiteral("DAX.S"));
    EXPECT_EQ(dax.first, QStringLiteral("DAX"));
    EXPECT_EQ(dax.useSecond, 0u);
    // The size is 760 bytes for the one symbol. Anything left behind from the earlier file with
    // two symbols would make it longer.
    EXPECT_EQ(QFile(file).size(), 4 + 756);
    Click(&dlg, 1);
    EXPECT_EQ(dlg.result(), 1);
}

TEST(SyntManagerDlg, TheMainFrameWarnsOncePerRun)
{
    const QString warning = QStringLiteral("Attention! You are using Synthetic Symbols Manager. This feature is testing now "
                                           "and may have some bugs. The program may be nonstable with this feature.");
    struct Case {
        const char* what;
        bool symbols;  // the bank holds one at start
    };
    // The two cases reach the warning by different routes. With a stored symbol the first OnTimer
    // gives it; with an empty bank the first opening of the manager does. Each case has its own
    // environment, recorder and frame, so each counts as a separate run.
    for (const Case c : {Case{"at the first tick with synthetic symbols", true}, Case{"at the manager's first opening", false}}) {
        SCOPED_TRACE(c.what);
        TempEnv env;
        MessageBoxRecorder boxes;
        if (c.symbols) {
            // The folder ends in the name passed to CMainFrame, so OnCreate finds this bank. It
            // must be saved before the frame is created, as the count is checked straight after.
            // An empty symbol is enough, since only the number held matters here.
            const QString folder = env.DataHome() + QStringLiteral("/Synt/");
            QDir().mkpath(folder);
            CSyntSymbolsBank bank(folder);
            bank.Add(std::make_unique<CSyntSymbol>());
            ASSERT_TRUE(bank.Save());
        }
        CMainFrame frame(QStringLiteral("Synt"));
        ASSERT_TRUE(frame.OnCreate());
        EXPECT_EQ(frame.Core()->Synthetics().GetCount(), c.symbols ? 1 : 0);
        frame.OnTimer();
        // The second pass shows that opening the manager again stays silent. Each pass needs its
        // own script to close the dialog, because OpenSyntheticManager returns only after that.
        for (int i = 0; i < 2; ++i) {
            ModalDriver closeIt;
            closeIt.Then(res::IDD_SYNT_MANAGER, [](QDialog* d) { Click(d, 1); });
            frame.OpenSyntheticManager();
            EXPECT_EQ(closeIt.Seen(), std::vector<int>{int(res::IDD_SYNT_MANAGER)});
        }
        frame.OnTimer();
        // One box in total covers two ticks and two openings. With a stored symbol the first tick
        // uses it up, and both openings and the last tick add nothing.
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, warning);
        EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Warning"));
        EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_OK | MB_ICONWARNING));
        frame.close();
    }
}

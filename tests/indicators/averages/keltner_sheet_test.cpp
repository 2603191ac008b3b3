// The Keltner Channel's editor: the width check before the length check, both keeping the
// dialog open; OK applies the parameters and the view's appearance; the width edit writes all
// three lines; "Set as Default" stores both blocks at their sizes; Cancel changes nothing; the
// advanced fold is kept.

#include "familysheettest.h"
#include "indicators/averages/keltner.h"
#include "indicators/sheetkit/editor.h"

namespace kh::test::averages {
namespace {

// The editor is driven through its control ids, and the results are read from two places: the
// parameters from the object k, the appearance from the view. Run() opens the dialog, lets the
// callback type and press, and returns true when it was left with OK and false after Cancel.
// Look() copies the view's appearance afresh on each call, so it shows what the dialog has applied
// so far. Stored defaults land in the host and the fold state in dialogValues, apart from both.
struct KeltnerEditor : KindSheet<CKeltner> {
    bool Run(const std::function<void(QDialog*)>& act)
    {
        return RunRegistered(Request(k), act, 298);
    }
    sKeltnerAppearance Look() const
    {
        sKeltnerAppearance a;
        std::memcpy(&a, view->Appearance().data(), sizeof a);
        return a;
    }
};

TEST_F(KeltnerEditor, ChecksWidthThenLength)
{
    struct Case {
        const char* width;
        const char* length;
        const char* message;
    };
    // The first row breaks both limits and expects only the width message, which fixes the order
    // of the checks. The lengths lie just outside the range of 1 to 1000, and 1000 itself is
    // accepted in the next test.
    const Case cases[] = {
        {"101", "0.5", "Width must be between 1 and 100"},
        {"-1", "10", "Width must be between 1 and 100"},
        {"2", "0.5", "Length must be between 1 and 1000"},
        {"2", "1000.5", "Length must be between 1 and 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case expects exactly one message box, so those of the case before must go first.
        boxes.Clear();
        const bool ok = Run([&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Keltner Channel Properties"));
            TypeInto(d, 1547, QString::fromLatin1(c.width));
            TypeInto(d, 1541, QString::fromLatin1(c.length));
            Press(d, 1);
            // After a refused OK the dialog stays open, and the callback has to cancel it to let
            // Run() return.
            EXPECT_TRUE(d->isVisible());
            ASSERT_EQ(boxes.Calls().size(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Invalid parameters"));
            Press(d, 2);
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(k.Param().length, 10.0f);
    }
}

TEST_F(KeltnerEditor, OkAppliesBothBlocksAndCancelNothing)
{
    EXPECT_TRUE(Run([&](QDialog* d) {
        EXPECT_EQ(In<QLineEdit>(d, 1541)->text(), QStringLiteral("10.000"));
        EXPECT_EQ(In<QLineEdit>(d, 1278)->text(), QStringLiteral("50.00"));
        TypeInto(d, 1541, QStringLiteral("1000"));
        TypeInto(d, 1278, QStringLiteral("25"));
        // Entry 1 of this choice is the average whose label starts with "E", as the label check
        // after OK shows.
        Choose(d, 1546, 1);
        TypeInto(d, 1547, QStringLiteral("0"));
        Press(d, 1);
    }));
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(k.Param().length, 1000.0f);
    EXPECT_EQ(k.Param().percent, 25.0f);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("E: 1000.000, 25.00"));
    EXPECT_EQ(Look().upper.width, 0) << "a width of 0 passes and draws at the automatic width";
    EXPECT_EQ(Look().centre.width, 0);
    EXPECT_EQ(Look().lower.width, 0);

    // The snapshot is taken after the OK above, so Cancel has to keep the applied values, not the
    // built-in ones. Whole blocks are compared to catch a change in any field.
    const QByteArray param = BytesOf(k.ParamBytes()), look = BytesOf(view->Appearance());
    EXPECT_FALSE(Run([&](QDialog* d) {
        TypeInto(d, 1541, QStringLiteral("5"));
        TypeInto(d, 1547, QStringLiteral("5"));
        Press(d, 2);
    }));
    EXPECT_EQ(BytesOf(k.ParamBytes()), param);
    EXPECT_EQ(BytesOf(view->Appearance()), look);
}

// The one width edit shows the centre line's width and goes into all three records, on OK and
// on "Set as Default" alike.
TEST_F(KeltnerEditor, TheWidthEditIsEveryLinesWidth)
{
    // Three different widths show which record fills the edit: 4 can only come from the centre
    // line.
    sKeltnerAppearance a = Look();
    a.centre.width = 4;
    a.upper.width = 7;
    a.lower.width = 9;
    view->SetAppearance(&a, sizeof a);
    EXPECT_TRUE(Run([&](QDialog* d) {
        EXPECT_EQ(In<QLineEdit>(d, 1547)->text(), QStringLiteral("4"));
        TypeInto(d, 1547, QStringLiteral("3"));
        // The default is stored before OK has applied anything, so the 3 in all three stored
        // records must come from the edit itself and not from the view.
        Press(d, 1083);
        Press(d, 1);
    }));
    EXPECT_EQ(Look().centre.width, 3);
    EXPECT_EQ(Look().upper.width, 3);
    EXPECT_EQ(Look().lower.width, 3);
    sKeltnerAppearance stored;
    // An assertion rather than an expectation, because the copy below reads the full record and
    // must not run on a shorter block.
    ASSERT_EQ(host.defaults[QStringLiteral("KeltnerAppearance")].size(), qsizetype(sizeof stored));
    std::memcpy(&stored, host.defaults[QStringLiteral("KeltnerAppearance")].constData(), sizeof stored);
    EXPECT_EQ(stored.centre.width, 3);
    EXPECT_EQ(stored.upper.width, 3);
    EXPECT_EQ(stored.lower.width, 3);
}

TEST_F(KeltnerEditor, SetAsDefaultStoresBothBlocksAndTheFoldIsKept)
{
    Run([&](QDialog* d) {
        EXPECT_FALSE(In(d, 1263)->isVisible()) << "the data series fold under the advanced options";
        // Opening the fold is remembered under the dialog's own key even though the dialog is
        // cancelled afterwards.
        Press(d, 1094);
        EXPECT_TRUE(In(d, 1263)->isVisible());
        // OK would refuse 0.5, but storing defaults skips the range check. Cancel then leaves the
        // object at 10 without taking the stored default back.
        TypeInto(d, 1541, QStringLiteral("0.5"));
        Press(d, 1083);
        Press(d, 2);
    });
    // Eight four-byte parameters make 32 bytes, and three line records of 20 bytes make 60.
    EXPECT_EQ(host.defaults[QStringLiteral("KeltnerParam")].size(), 32);
    EXPECT_EQ(host.defaults[QStringLiteral("KeltnerAppearance")].size(), 60);
    sKeltnerParam stored;
    std::memcpy(&stored, host.defaults[QStringLiteral("KeltnerParam")].constData(), sizeof stored);
    EXPECT_EQ(stored.length, 0.5f) << "stored unchecked";
    EXPECT_EQ(k.Param().length, 10.0f) << "the object is left";
    EXPECT_EQ(dialogValues[QStringLiteral("KeltnerChannel")], 1u);
}

} // namespace
} // namespace kh::test::averages

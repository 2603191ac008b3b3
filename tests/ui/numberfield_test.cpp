// The number fields' kit: a refused field comes to the front of its tabs with its text selected
// and the field's message, and the whole-number validator reads digits as the fields do under a
// comma-decimal locale.

#include <gtest/gtest.h>

#include <QIntValidator>
#include <QLineEdit>
#include <QTabWidget>

#include "platform/msgbox.h"
#include "tests/support/temp_env.h"
#include "ui/numberfield.h"

using namespace kh;

TEST(NumberField, ARefusedFieldComesToTheFrontSelectedWithItsMessage)
{
    MessageBoxRecorder boxes;
    QTabWidget tabs;
    auto* first = new QWidget;
    auto* second = new QWidget;
    auto* edit = new QLineEdit(QStringLiteral("12 lots"), second);
    tabs.addTab(first, QStringLiteral("One"));
    tabs.addTab(second, QStringLiteral("Two"));
    tabs.setCurrentWidget(first);
    EXPECT_FALSE(RefuseField(&tabs, edit, WholeNumberMessage(QStringLiteral("&Amount (Lots):"), 1, 100)));
    EXPECT_EQ(tabs.currentWidget(), second);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("12 lots"));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Amount (Lots): enter a whole number from 1 to 100."));
    EXPECT_EQ(NumberMessage(QString()), QStringLiteral("Enter a number.")) << "a field without a label";
}

TEST(NumberField, TheWholeNumberValidatorTakesNoGroupSeparatorsUnderAnyLocale)
{
    test::ScopedLocale german("de_DE.UTF-8");
    if (!german.Available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/install-deps.sh generates it)";
    int at = 0;
    QIntValidator* ours = WholeNumberValidator(1, 5000, nullptr);
    for (const char* typed : {"1.000", "1,000", "1,5"}) {
        QString text = QString::fromLatin1(typed);
        EXPECT_NE(ours->validate(text, at), QValidator::Acceptable) << typed;
    }
    QString digits = QStringLiteral("1000");
    EXPECT_EQ(ours->validate(digits, at), QValidator::Acceptable);
    delete ours;
}

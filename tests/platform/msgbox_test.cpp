#include "platform/msgbox.h"

#include <gtest/gtest.h>

using namespace kh;

TEST(MessageBox, RecorderKeepsCallsAndAnswersFromItsQueue)
{
    MessageBoxRecorder rec;
    rec.QueueAnswer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Delete?"), QStringLiteral("Kavel"), MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Again?"), QString(), MB_YESNOCANCEL), IDYES);
    ASSERT_EQ(rec.Calls().size(), 2u);
    EXPECT_EQ(rec.Calls()[0].text, QStringLiteral("Delete?"));
    EXPECT_EQ(rec.Calls()[0].caption, QStringLiteral("Kavel"));
    EXPECT_EQ(rec.Calls()[0].type, unsigned(MB_YESNO | MB_ICONQUESTION));
}

TEST(MessageBox, RecordersNestAndRestore)
{
    MessageBoxRecorder outer;
    {
        MessageBoxRecorder inner;
        MessageBox(nullptr, QStringLiteral("inner"), QString(), MB_OK);
        EXPECT_EQ(inner.Calls().size(), 1u);
    }
    MessageBox(nullptr, QStringLiteral("outer"), QString(), MB_OK);
    ASSERT_EQ(outer.Calls().size(), 1u);
    EXPECT_EQ(outer.Calls()[0].text, QStringLiteral("outer"));
}

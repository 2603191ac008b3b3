/*
 * Checks that a language module loads only when its build number matches, that its strings then
 * win over the built-in ones, and that language names select the module files. The module in use
 * is state shared by all lookups through res, so a test that sets one has to clear it again.
 */
#include "platform/langmodule.h"
#include "resources/resource.h"
#include "resources/resources.h"

#include <gtest/gtest.h>

using namespace kh;

TEST(LanguageModule, OnlyAModuleOfThisBuildIsUsed)
{
    QString why;
    EXPECT_FALSE(LanguageModule::Load(QStringLiteral(LNG_WRONG), KH_BUILD_NUMBER, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("15749634"))) << qPrintable(why);
    EXPECT_FALSE(LanguageModule::Load(QStringLiteral("/nonexistent/LNG_DE.so"), KH_BUILD_NUMBER));

    auto right = LanguageModule::Load(QStringLiteral(LNG_RIGHT), KH_BUILD_NUMBER);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->String(res::IDS_READY), QStringLiteral("Bereit"));
    // A string the module lacks comes back null, not as the built-in text; the fallback happens in
    // res::String.
    EXPECT_TRUE(right->String(res::IDS_MAINFRAME_TITLE).isNull());
}

TEST(LanguageModule, ResourceTableFallsBackToBuiltInStrings)
{
    EXPECT_EQ(res::String(res::IDS_READY), QStringLiteral("Ready"));
    res::SetLanguageModule(LanguageModule::Load(QStringLiteral(LNG_RIGHT), KH_BUILD_NUMBER));
    EXPECT_EQ(res::String(res::IDS_READY), QStringLiteral("Bereit"));
    EXPECT_EQ(res::String(res::IDS_MAINFRAME_TITLE), QStringLiteral("Kavel Halvora - "));
    // Menu texts live outside the string table; the module's own wins, the built-in stays else.
    EXPECT_EQ(res::Localised(res::MenuText(128, 0), QStringLiteral("&File")), QStringLiteral("&Datei"));
    // The fixture's table holds only the first entry of menu 128, so the second keeps the text
    // passed in.
    EXPECT_EQ(res::Localised(res::MenuText(128, 1), QStringLiteral("New Chart...")), QStringLiteral("New Chart..."));
    res::SetLanguageModule(nullptr);
    EXPECT_EQ(res::String(res::IDS_READY), QStringLiteral("Ready"));
}

TEST(LanguageModule, LanguageNamesPickTheirFiles)
{
    EXPECT_EQ(LanguageModuleFile(QStringLiteral("Russian")), QStringLiteral("LNG_RU.so"));
    EXPECT_EQ(LanguageModuleFile(QStringLiteral("Spanish")), QStringLiteral("LNG_SP.so"));
    EXPECT_EQ(LanguageModuleFile(QStringLiteral("Deutsch")), QStringLiteral("LNG_DE.so"));
    EXPECT_TRUE(LanguageModuleFile(QStringLiteral("English")).isEmpty());
    // Names must match exactly, and an unknown one gives no file, just as English does.
    EXPECT_TRUE(LanguageModuleFile(QStringLiteral("german")).isEmpty());
}

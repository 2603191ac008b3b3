// The text helpers that shorten futures descriptions and codes, and the page-error boxes.

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/msgbox.h"
#include "shell/charts/mainservices.h"

namespace kh::test {
namespace {

// The rows pair each cut with a near miss. "Sep15" goes although digits follow the month directly,
// while "Market" and "Decade" stay although they begin with month letters. In "Mayan Gold Dec
// 2016" only the later month counts. Trailing blanks go even when there is no month, as in
// "Copper".
TEST(MainServices, StripMonthSuffix)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Brent Crude Oil Jun 2015", "Brent Crude Oil"},
        {"Jun Wheat", "Jun Wheat"},  // a description that starts with a month keeps it
        {"Gold 12-15", "Gold"},      // the blank three characters before the dash
        {"Si Index-6.15", "Si Index-6.15"},  // six characters before: too far
        {"RTS-12.15 Mar-Jun", "RTS-12.15"},
        {"Natural Gas Sep15", "Natural Gas"},
        {"Copper   ", "Copper"},
        {"S&P 500 Market Index", "S&P 500 Market Index"},  // no month inside a word
        {"Decade Fund", "Decade Fund"},
        {"Mayan Gold Dec 2016", "Mayan Gold"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripMonthSuffix(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// An empty result means the code was not recognised. After "F." a month letter and two digits are
// needed, so "F.RTSX1" fails; without a prefix one digit is needed, so "RIH15" fails. Shape alone
// is not enough: "OGK5" is built like "RIH5" yet gives nothing.
TEST(MainServices, StripFuturesCode)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"F.RTSH15", "RTS"},  {"F.RTSX1", ""},  {"F.RTSA15", ""}, {"F.H15", ""},  {"F.15", ""},
        {"Z.ABC.X", "ABC"},   {"Z.ABC", ""},    {"Z..X", ""},     {"RIH5", "RI"}, {"SiZ4", "Si"},
        {"OGK5", ""},         {"RIA5", ""},     {"RIHX", ""},     {"RIH15", ""},  {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripFuturesCode(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(MainServices, PageErrorBoxesShowTheLoadErrorInHexAndNameThePageThatCannotBeSaved)
{
    MessageBoxRecorder boxes;
    // Set right before the call, because the load box takes its code from errno: 0x20 must show as
    // 20, not as decimal 32.
    errno = 0x20;
    ReportPageLoadError(nullptr);
    errno = 45;
    ReportPageSaveError(nullptr, QStringLiteral("Majors"), QStringLiteral("/data/Pages/1.kpg"),
                        QStringLiteral("an object cannot be written"));
    // Stops the test here when a box is missing, since the next lines index both.
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Error on loading the Page, Code = 20"));
    EXPECT_EQ(boxes.Calls()[1].text,
              QStringLiteral("Error on saving the Page \"Majors\" (/data/Pages/1.kpg):\nan object cannot be written"));
    for (const auto& c : boxes.Calls()) {
        EXPECT_EQ(c.caption, QStringLiteral("General Error"));
        EXPECT_EQ(c.type, unsigned(MB_OK));
    }
    // A code with a letter digit shows that the hex is upper case.
    errno = 0x1A;
    ReportPageLoadError(nullptr);
    EXPECT_EQ(boxes.Calls()[2].text, QStringLiteral("Error on loading the Page, Code = 1A"));
}

} // namespace
} // namespace kh::test

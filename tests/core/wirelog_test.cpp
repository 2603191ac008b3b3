// Warnings about what a peer sent: its text escaped, each kind written at its 1st, 10th, 100th ...
// time only.

#include <gtest/gtest.h>

#include <QStringList>

#include "core/kit/wirelog.h"

using namespace kh;

namespace {

// Global because a Qt message handler is a plain function and can carry no state of its own.
QStringList g_wireLines;

// Ignores the message type, so lines of any severity are collected.
void KeepWireLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_wireLines << text;
}

// The warnings written while it lives.
struct WireWarnings {
    // Empties the list first, so lines from an earlier test can't be counted here.
    WireWarnings() { g_wireLines.clear(), m_previous = qInstallMessageHandler(KeepWireLine); }
    // Puts the former handler back even when a test returns early; the collected lines stay in the
    // global list.
    ~WireWarnings() { qInstallMessageHandler(m_previous); }
    QtMessageHandler m_previous;
};

TEST(WireLog, TextIsQuotedWithEveryControlAndReorderingCharacterEscaped)
{
    const struct {
        QString wire, written;
    } cases[] = {
        {QStringLiteral("EURUSD"), QStringLiteral("\"EURUSD\"")},
        {QStringLiteral("EUR\x1b[2J\x07\r\n\t\x7f"), QStringLiteral("\"EUR\\x1B[2J\\x07\\x0D\\x0A\\x09\\x7F\"")},
        {QStringLiteral("a\\x1B \"b\""), QStringLiteral("\"a\\\\x1B \\\"b\\\"\"")},
        // C1 controls (CSI among them), direction overrides and line separators.
        {QStringLiteral("\u009b31m\u0085"), QStringLiteral("\"\\x9B31m\\x85\"")},
        {QStringLiteral("abc\u202edcb\u2028"), QStringLiteral("\"abc\\u202Edcb\\u2028\"")},
        {QStringLiteral("\u0421\u0431\u0435\u0440 \u20ac"), QStringLiteral("\"\u0421\u0431\u0435\u0440 \u20ac\"")},
        {QString(), QStringLiteral("\"\"")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WireText(c.wire).toStdString(), c.written.toStdString());
}

TEST(WireLog, AKindIsWrittenAtPowersOfTenWithItsCount)
{
    WireWarnings written;
    CWireWarning warning("history");
    // 12345 lies between two powers of ten: the notes at 1, 10, 100, 1000 and 10000 are written
    // and the other 12340 stay silent. The first line carries no count, and each line quotes the
    // text of the note that triggered it.
    for (int i = 1; i <= 12345; ++i)
        warning.Note(QStringLiteral("frame %1").arg(i));
    EXPECT_EQ(g_wireLines, (QStringList{QStringLiteral("history: frame 1"),
                                    QStringLiteral("history: frame 10 (10 times so far)"),
                                    QStringLiteral("history: frame 100 (100 times so far)"),
                                    QStringLiteral("history: frame 1000 (1000 times so far)"),
                                    QStringLiteral("history: frame 10000 (10000 times so far)")}));
}

} // namespace

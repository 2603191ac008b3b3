/*
 * Quotes a peer's text for the terminal and thins out repeated warnings. Callers pass such text
 * through WireText before handing the line to Note, which escapes nothing itself.
 */
#include "core/kit/wirelog.h"

namespace kh {

namespace {

bool PowerOfTen(uint64_t n)
{
    // Strips trailing zeros: 1000 ends at 1 and passes, 20 ends at 2 and fails, 0 skips the loop
    // and fails.
    while (n >= 10 && n % 10 == 0)
        n /= 10;
    return n == 1;
}

} // namespace

QString WireText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'"') {
            out += u'\\';
            out += c;
        } else if (u < 0x20 || (u >= 0x7F && u < 0xA0)) {
            out += QString::asprintf("\\x%02X", unsigned(u));
        } else if (c.category() == QChar::Other_Format || c.category() == QChar::Separator_Line ||
                   c.category() == QChar::Separator_Paragraph) {
            // Direction overrides and line breaks of their own would rearrange what a terminal shows.
            out += QString::asprintf("\\u%04X", unsigned(u));
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

void CWireWarning::Note(const QString& line)
{
    // fetch_add returns the old count, so each call gets its own number and two threads never both
    // report the 10th.
    const uint64_t n = m_count.fetch_add(1, std::memory_order_relaxed) + 1;
    if (!PowerOfTen(n))
        return;
    if (n == 1)
        qWarning("%s: %s", m_area, qPrintable(line));
    else
        qWarning("%s: %s (%llu times so far)", m_area, qPrintable(line), static_cast<unsigned long long>(n));
}

} // namespace kh

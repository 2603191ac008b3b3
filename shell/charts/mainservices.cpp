/*
 * Shortens futures descriptions and codes by text rules alone, and shows message boxes for failed
 * page loads and saves. The functions share no state.
 */
#include "shell/charts/mainservices.h"

#include <cerrno>

#include "platform/msgbox.h"

namespace kh {

namespace {

bool IsMonthLetter(QChar c)
{
    // The futures month codes, January F to December Z; capitals only.
    return QStringView(u"FGHJKMNQUVXZ").contains(c);
}

} // namespace

QString StripMonthSuffix(const QString& description)
{
    static const char16_t* const kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                              u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    QString text = description;
    for (const char16_t* m : kMonths) {
        const QStringView month(m);
        // The first occurrence that stands as a word: "Market" and "Decade" hold no month.
        for (qsizetype at = text.indexOf(month, 1); at >= 1; at = text.indexOf(month, at + 1)) {
            const qsizetype end = at + month.size();
            // A digit may follow the month, so "Jun15" counts, but a letter may not.
            if (!text[at - 1].isLetterOrNumber() && (end == text.size() || !text[end].isLetter())) {
                text.truncate(at);
                break;
            }
        }
    }
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    // With two dashes the second counts: "A-B 12-15" gives "A-B".
    qsizetype dash = text.indexOf(u'-');
    if (dash >= 0)
        if (const qsizetype second = text.indexOf(u'-', dash + 1); second >= 0)
            dash = second;
    // Cuts at the nearest blank within five characters before the dash; without one the text stays
    // whole.
    if (dash > 0)
        for (qsizetype i = dash - 1; i >= 0 && i >= dash - 5; --i)
            if (text[i] == u' ') {
                text.truncate(i);
                break;
            }
    return text;
}

QString StripFuturesCode(const QString& code)
{
    if (code.startsWith(u"F.")) {
        // Both prefix branches return by themselves, so "F.H5" gives empty here and never reaches
        // the four-character rule below, which would make it "F.".
        if (code.size() < 4 || !code[code.size() - 1].isDigit() || !code[code.size() - 2].isDigit())
            return {};
        const QString rest = code.left(code.size() - 2);
        if (rest.size() <= 2 || !IsMonthLetter(rest.back()))
            return {};
        // Drops "F." and the month letter: "F.RTSH" has 6 characters, so 3 are taken from index 2.
        return rest.mid(2, rest.size() - 3);
    }
    if (code.startsWith(u"Z.")) {
        const qsizetype dot = code.indexOf(u'.', 2);
        return dot < 0 ? QString() : code.mid(2, dot - 2);
    }
    // The size test comes first because it guards the indexing.
    if (code.size() == 4 && !code.startsWith(u"OGK") && code[3].isDigit() && IsMonthLetter(code[2]))
        return code.left(2);
    return {};
}

void ReportPageLoadError(void* owner)
{
    // Saved before the string work, which may change errno; 13 shows as "D".
    const int code = errno;
    const QString hex = QString::number(uint32_t(code), 16).toUpper();
    MessageBox(owner, QStringLiteral("Error on loading the Page, Code = ") + hex, QStringLiteral("General Error"), MB_OK);
}

void ReportPageSaveError(void* owner, const QString& page, const QString& path, const QString& why)
{
    // One arg call fills all three places at once, so a "%1" inside a path stays as it is.
    MessageBox(owner, QStringLiteral("Error on saving the Page \"%1\" (%2):\n%3").arg(page, path, why),
               QStringLiteral("General Error"), MB_OK);
}

} // namespace kh

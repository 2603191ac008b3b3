#include "chart/model/fontfaces.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QSet>

namespace kh::fontfaces {

namespace {

// Faces named by files (a tool's font) are not learned past this many in a run: each costs a
// font system query at the end.
constexpr qsizetype kMaxLearned = 32;
constexpr qsizetype kMaxKept = 64;

struct sState {
    std::mutex lock;
    bool built = false;
    QSet<QString> families;          // the machine's, folded
    QString stamp;
    QHash<QString, std::pair<QString, QString>> standIns;  // folded face -> the face, its family
    QHash<QString, QString> met;       // folded face -> face, lacked and not known
};

sState& State()
{
    static sState s;
    return s;
}

void BuildLocked(sState& s)
{
    if (s.built)
        return;
    s.built = true;
    QStringList all = QFontDatabase::families();
    for (QString& f : all)
        f = f.toCaseFolded();
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    s.families = QSet<QString>(all.begin(), all.end());
    s.stamp = QString::fromLatin1(QCryptographicHash::hash(all.join(u'\n').toUtf8(), QCryptographicHash::Sha1).toHex());
}

// A face that can be written as a "face=family" line.
bool Keepable(const QString& face)
{
    return !face.isEmpty() && face.size() < 64 && !face.contains(u'=') && !face.contains(u'\n') && !face.contains(u'\r');
}

} // namespace

QFont Make(const QString& face, bool italic)
{
    // Without an application there is no font database to ask; an italic face may be matched
    // otherwise than the upright one.
    if (italic || face.isEmpty() || !QGuiApplication::instance())
        return QFont(face);
    sState& s = State();
    std::lock_guard guard(s.lock);
    BuildLocked(s);
    const QString folded = face.toCaseFolded();
    if (s.families.contains(folded))
        return QFont(face);
    // The application's own substitutes come first, as the font system would take them.
    if (const QStringList substitutes = QFont::substitutes(face); !substitutes.isEmpty()) {
        for (const QString& substitute : substitutes) {
            if (s.families.contains(substitute.toCaseFolded()))
                return QFont(substitute);
        }
        return QFont(face);
    }
    if (auto it = s.standIns.constFind(folded); it != s.standIns.cend())
        return QFont(it->second);
    if (Keepable(face) && s.met.size() < kMaxLearned)
        s.met.insert(folded, face);
    return QFont(face);
}

QString FontSetStamp()
{
    if (!QGuiApplication::instance())
        return {};
    sState& s = State();
    std::lock_guard guard(s.lock);
    BuildLocked(s);
    return s.stamp;
}

void Restore(const QString& stamp, const QStringList& standIns)
{
    if (!QGuiApplication::instance())
        return;
    sState& s = State();
    std::lock_guard guard(s.lock);
    BuildLocked(s);
    if (stamp != s.stamp)
        return;
    for (const QString& line : standIns) {
        if (s.standIns.size() >= kMaxKept)
            break;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString face = line.left(eq), family = line.mid(eq + 1);
        // Only a face still lacked, drawn with a family still there.
        if (!Keepable(face) || s.families.contains(face.toCaseFolded()) || !s.families.contains(family.toCaseFolded()) ||
            !QFont::substitutes(face).isEmpty())
            continue;
        s.standIns.insert(face.toCaseFolded(), {face, family});
    }
}

QStringList Kept()
{
    if (!QGuiApplication::instance())
        return {};
    sState& s = State();
    QHash<QString, QString> met;
    {
        std::lock_guard guard(s.lock);
        met = s.met;
    }
    // Asked outside the lock: this loads the faces' fonts.
    QHash<QString, QString> learned;
    for (auto it = met.cbegin(); it != met.cend(); ++it) {
        const QString family = QFontInfo(QFont(*it)).family();
        if (!family.isEmpty() && family.toCaseFolded() != it.key())
            learned.insert(*it, family);
    }
    std::lock_guard guard(s.lock);
    BuildLocked(s);
    QStringList lines;
    for (auto it = s.standIns.cbegin(); it != s.standIns.cend(); ++it)
        lines << it->first + u'=' + it->second;
    for (auto it = learned.cbegin(); it != learned.cend(); ++it) {
        if (lines.size() < kMaxKept && !s.standIns.contains(it.key().toCaseFolded()) && s.families.contains(it->toCaseFolded()))
            lines << it.key() + u'=' + *it;
    }
    lines.sort();
    lines.removeDuplicates();
    return lines;
}

} // namespace kh::fontfaces

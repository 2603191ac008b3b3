/*
 * Keeps the registry of window kinds and the checks used when reading their page sections.
 * Registration lines reach Add through windows_detail::Register, and lookups then return pointers
 * into the stored list. ReadKeptSection ties the two halves together: it reads and checks a count,
 * finds the kind by section, walks the records with that kind's reader, then rereads the whole
 * span as raw bytes.
 */
#include "windows/windowkinds.h"

#include <QIODevice>

#include <algorithm>

namespace kh {

bool CWindowKinds::Add(sWindowKind kind)
{
    // Command 0 and a negative section mean none, so they never clash; many kinds may lack either
    // one.
    const bool taken = std::any_of(m_kinds.begin(), m_kinds.end(), [&](const sWindowKind& k) {
        return (kind.command && k.command == kind.command) || (kind.section >= 0 && k.section == kind.section);
    });
    if (taken) {
        m_refused.push_back(std::move(kind));
        return false;
    }
    // Growing the vector can move its entries, so pointers from FindCommand, FindSection or
    // PageSections must not be held across a later Add.
    m_kinds.push_back(std::move(kind));
    return true;
}

const sWindowKind* CWindowKinds::FindCommand(uint32_t command) const
{
    auto it = std::find_if(m_kinds.begin(), m_kinds.end(), [command](const sWindowKind& k) { return k.command == command; });
    return it == m_kinds.end() ? nullptr : &*it;
}

const sWindowKind* CWindowKinds::FindSection(int section) const
{
    auto it = std::find_if(m_kinds.begin(), m_kinds.end(), [section](const sWindowKind& k) { return k.section == section; });
    return it == m_kinds.end() ? nullptr : &*it;
}

std::vector<const sWindowKind*> CWindowKinds::PageSections() const
{
    std::vector<const sWindowKind*> sections;
    for (const sWindowKind& k : m_kinds)
        if (k.section >= 0)
            sections.push_back(&k);
    std::sort(sections.begin(), sections.end(), [](const sWindowKind* a, const sWindowKind* b) {
        const bool aTail = a->sectionAfter == kTailSection, bTail = b->sectionAfter == kTailSection;
        // When just one of the two is a tail section, the other goes first whatever the numbers: a
        // layout section 3 precedes a tail section 2.
        return aTail != bTail ? bTail : a->section < b->section;
    });
    return sections;
}

// A function static: a registrar in another file may run first, during static initialisation.
CWindowKinds& BuiltInWindowKinds()
{
    static CWindowKinds kinds;
    return kinds;
}

// The length is checked before skipping, so a short file is refused without moving its position.
bool SkipRecordBytes(QIODevice& file, qint64 n) { return n >= 0 && file.bytesAvailable() >= n && file.skip(n) == n; }

bool ReadRecordU32(QIODevice& file, uint32_t& value)
{
    // A short read may leave value partly overwritten; use it only after true.
    return file.read(reinterpret_cast<char*>(&value), 4) == 4;
}

bool CheckWindowCount(QIODevice& file, uint32_t count, const QString& what, QString& error)
{
    const qint64 left = file.isSequential() ? file.bytesAvailable() : file.size() - file.pos();
    // With 100 bytes left, 100 / 44 gives 2, so a count of 3 is refused before any record is read.
    if (qint64(count) > left / kRecordPlacement) {
        error = QStringLiteral("the %1 window count (%2) is damaged").arg(what).arg(count);
        return false;
    }
    if (count > kMostPageWindows) {
        error = QStringLiteral("the page holds %1 %2 windows; a page opens at most %3").arg(count).arg(what).arg(kMostPageWindows);
        return false;
    }
    return true;
}

// The result initialises the constant that KH_WINDOW_KIND defines, which is what makes the call
// run.
bool windows_detail::Register(sWindowKind kind) { return BuiltInWindowKinds().Add(std::move(kind)); }

bool ReadKeptSection(QIODevice& file, uint32_t version, int section, const QString& what, const CWindowKinds& kinds,
                     sKeptSection& kept, QString& error)
{
    // Taken before the count, so the kept bytes include it.
    const qint64 start = file.pos();
    uint32_t count = 0;
    if (!ReadRecordU32(file, count)) {
        error = QStringLiteral("the file ends in the %1 windows").arg(what);
        return false;
    }
    if (!CheckWindowCount(file, count, what, error))
        return false;
    // An empty section needs no registered kind.
    if (count != 0) {
        const sWindowKind* kind = kinds.FindSection(section);
        if (!kind || !kind->readRecord) {
            error = QStringLiteral("the page holds %1 %2 windows, which this version cannot open").arg(count).arg(what);
            return false;
        }
        // Each reader must stop exactly at the end of its record, as the next one starts there.
        for (uint32_t i = 0; i < count; ++i)
            if (!kind->readRecord(file, version)) {
                error = QStringLiteral("the %1 window %2 is damaged").arg(what).arg(i + 1);
                return false;
            }
    }
    const qint64 end = file.pos();
    if (!file.seek(start)) {
        error = QStringLiteral("the %1 windows cannot be read again").arg(what);
        return false;
    }
    kept.section = section;
    // Two records of 60 bytes give 4 + 120 = 124 bytes, and the read leaves the file just past the
    // section again.
    kept.bytes = file.read(end - start);
    return kept.bytes.size() == end - start;
}

} // namespace kh

/*
 * Owns the open histories and finds them by name, by file path and by symbol id, so that prices,
 * server records, requests and saves reach the right ones. Open is the way in: it returns the
 * history already there, or makes one from a matching file or a new one. Preload may run before it
 * to read files ahead, and Open then takes those reads instead of loading. Prices go through an id
 * index that is rebuilt when a history reports a change, then on to the synthetic histories. The
 * public calls take m_historyLock themselves and call one another while holding it, so the lock
 * must allow the same thread in again.
 */
#include "core/history/historybank.h"

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include "core/kit/wirelog.h"
#include "platform/storefile.h"

namespace kh {

namespace {

constexpr qsizetype kMaxNameLength = 31;  // a 32-byte field with its terminator

// '%' is escaped too, so that two names never share one result: "A/" becomes "A%2F", while a name
// that really is "A%2F" becomes "A%252F".
bool NeedsEscape(char16_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == u'/' || c == u'\\' || c == u'%';
}

// Works on UTF-8 bytes, two hex digits each: '/' gives "%2F", a tab "%09", U+0085 "%C2%85". The
// cast to uint8_t matters where char is signed, as a byte of 0x80 or more would otherwise widen to
// eight digits.
QString Escaped(const QString& text)
{
    QString out;
    for (char b : text.toUtf8())
        out += u'%' + QStringLiteral("%1").arg(uint(uint8_t(b)), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

// The header of a candidate file; false for anything shorter than a header and for what
// cannot be a history file (not a regular file, or larger than one can be).
bool ReadHeader(const QString& path, sHistoryHeader& header)
{
    QFile f(path);
    // Unbuffered: a buffered read of the header would read a whole buffer's worth of bars.
    return OpenStoreFile(f, path, kHistoryMaxFileBytes, nullptr, QIODevice::Unbuffered) == StoreFileOpen::Opened &&
           ReadExact(f, &header, sizeof header);
}

// Appends on a new line instead of overwriting, so a caller that passes one string through several
// opens keeps all the messages. `error` may be null; the log gets the text either way.
void Report(QString* error, const QString& text)
{
    qWarning("history: %s", qPrintable(text));
    if (error)
        *error = error->isEmpty() ? text : *error + u'\n' + text;
}

} // namespace

// Returns an empty string for a name that cannot be used. The limit applies to the name itself;
// the escaped result may be longer.
QString HistoryFileComponent(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return {};
    // Neither name holds a character NeedsEscape catches, so they are escaped whole, to "%2E" and
    // "%2E%2E".
    if (name == u"." || name == u"..")
        return Escaped(name);
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // Going unit by unit does not split surrogate pairs: no surrogate needs escaping, so both
        // halves are copied as they are.
        out += NeedsEscape(c) ? Escaped(QString(name[i])) : QString(name[i]);
    }
    return out;
}

// `dataFolder` must end with a separator, since the subfolder is appended directly. `synthetics`
// may be null; prices then reach the real histories only.
CHistoryBank::CHistoryBank(const QString& dataFolder, ISyntheticHistories* synthetics)
    : m_folder(dataFolder + QStringLiteral("Histories/")), m_synthetics(synthetics)
{
}

CHistoryBank::~CHistoryBank()
{
    // Must come before the lock and the clearing: the saver's callback takes m_historyLock, and
    // the list it gets holds plain pointers to the histories.
    StopSaver();
    std::lock_guard lock(m_historyLock);
    // The maps hold plain pointers into m_histories, so the owners go last. Each history still
    // writes its unsaved changes as it is destroyed.
    m_byName.clear();
    m_paths.clear();
    m_histories.clear();
}

void CHistoryBank::StartSaver()
{
    if (m_saver)
        return;
    m_saver = std::make_unique<CHistorySaver>([this] {
        // A copy of the list: the writes happen outside HistoryLock.
        std::lock_guard lock(m_historyLock);
        // The pointers outlive the lock because histories leave m_histories only in the
        // destructor, after the saver has stopped.
        std::vector<CHistory*> all;
        all.reserve(m_histories.size());
        for (const auto& h : m_histories)
            all.push_back(h.get());
        return all;
    });
    // Published once the saver is complete. Until then a history writes a new bar's file on the
    // calling thread.
    m_links.saver.store(m_saver.get(), std::memory_order_release);
}

void CHistoryBank::StopSaver()
{
    if (!m_saver)
        return;
    // Withdrawn before the saver stops, so that later new bars are written at once instead of
    // being handed to a saver that is going away.
    m_links.saver.store(nullptr, std::memory_order_release);
    m_saver->Stop();
    m_saver.reset();
}

// Call with m_historyLock held; the span is good until the next rebuild. The flag is cleared
// before the ids are read, so an id that changes during the rebuild raises it again and the next
// call rebuilds once more.
std::span<const CHistoryBank::IdEntry> CHistoryBank::HistoriesOf(uint32_t id)
{
    // A plain load first: the exchange is a locked write on every price otherwise.
    if (m_links.idsChanged.load(std::memory_order_acquire) && m_links.idsChanged.exchange(false, std::memory_order_acq_rel)) {
        m_byId.Clear();
        for (const auto& h : m_histories)
            m_byId.Add(h->GetSymbolId(), h.get());
        // The histories of one id stay in creation order.
        m_byId.Build();
    }
    return m_byId.Of(id);
}

int CHistoryBank::GetCount() const
{
    std::lock_guard lock(m_historyLock);
    return int(m_histories.size());
}

// Indexes follow the order of opening and do not shift while the bank lives, as histories are only
// appended.
CHistory* CHistoryBank::GetAt(int index) const
{
    std::lock_guard lock(m_historyLock);
    return index >= 0 && size_t(index) < m_histories.size() ? m_histories[size_t(index)].get() : nullptr;
}

CHistory* CHistoryBank::Find(const QString& name, int32_t period, uint32_t source) const
{
    std::lock_guard lock(m_historyLock);
    const auto named = m_byName.find(name);
    if (named == m_byName.end())
        return nullptr;
    for (CHistory* h : named->second)
        if (h->Matches(name, period, source))
            return h;
    return nullptr;
}

// For example, "A/B" with period 5 and source 1 gives "A%2FB_5_1.KHHM" in the histories folder.
// Empty when the name cannot be used.
QString CHistoryBank::CanonicalPath(const QString& name, int32_t period, uint32_t source) const
{
    const QString component = HistoryFileComponent(name);
    if (component.isEmpty())
        return {};
    // One pass: a '%' of the escaped name must not be taken for a place holder.
    const QString path = m_folder + QStringLiteral("%1_%2_%3.KHHM").arg(component, QString::number(period), QString::number(source));
    // The component holds no separator; this is the last word on staying in the folder.
    if (QDir::cleanPath(QFileInfo(path).absolutePath()) != QDir::cleanPath(QDir(m_folder).absolutePath()))
        return {};
    return path;
}

// Compares paths as text, so callers must build them from m_folder as CanonicalPath and FileIndex
// do. Needs m_historyLock held.
bool CHistoryBank::PathInUse(const QString& path) const
{
    return m_paths.count(path) != 0;
}

// The bank keeps ownership of the returned history. Null comes back only for a name that cannot be
// a file name; file trouble still yields a history, with `error` telling what happened.
CHistory* CHistoryBank::Open(const QString& name, int32_t period, uint32_t source, QString* error)
{
    std::lock_guard lock(m_historyLock);
    if (CHistory* existing = Find(name, period, source))
        return existing;  // two histories must never write one file
    const QString canonical = CanonicalPath(name, period, source);
    if (canonical.isEmpty()) {
        Report(error, QStringLiteral("\"%1\" cannot be a symbol name").arg(name));
        return nullptr;
    }
    QDir().mkpath(m_folder);
    const QString match = FileOf(name, period, source, canonical);

    auto history = std::make_unique<CHistory>(name, period, source, match.isEmpty() ? canonical : match);
    bool create = match.isEmpty();
    if (!match.isEmpty()) {
        QString why;
        // A file read ahead for this very history is taken as it was read.
        auto ahead = m_preloaded.find(match);
        const bool taken = ahead != m_preloaded.end() && ahead->second.name == name && ahead->second.period == period &&
                           ahead->second.source == source;
        const CHistory::LoadResult r = taken ? history->Take(std::move(ahead->second.read), &why) : history->Load(&why);
        // Dropped even when it was read for another key: the history may write this file from now
        // on, which would make the read stale.
        if (ahead != m_preloaded.end())
            m_preloaded.erase(ahead);
        if (r == CHistory::LoadResult::Damaged || r == CHistory::LoadResult::Discarded) {
            Report(error, why + QStringLiteral("; kept as .bad, the history starts empty"));
            // The damaged file is moved away before CreateFile writes a fresh one to the same
            // path, and leaves the index so that FileOf does not offer it again.
            SetFileAside(match);
            ForgetFile(match);
            create = true;
        }
    } else if (QFile::exists(canonical) && !PathInUse(canonical)) {
        // FileOf has already turned this file down by its header, yet the new history will be
        // written to its path, so it has to be moved first.
        Report(error, canonical + QStringLiteral(": not a history of \"%1\"; kept as .bad").arg(name));
        SetFileAside(canonical);
        ForgetFile(canonical);
    }
    // A file that cannot be made (a full disk, a read-only folder) keeps the history in memory,
    // due for its next save; the stores' alerts tell the user.
    if (create) {
        QString why;
        if (!history->CreateFile(&why))
            qWarning("history: %s; kept in memory", qPrintable(why));
    }
    // Before this the history had no bank to tell of an id that came with its file, which is why
    // idsChanged is raised by hand below.
    history->Link(&m_links);
    // The pointer and the path are taken before the move into m_histories, which leaves `history`
    // null.
    m_byName[name].push_back(history.get());
    m_paths.insert(history->FilePath());
    m_histories.push_back(std::move(history));
    m_links.idsChanged.store(true, std::memory_order_release);
    return m_histories.back().get();
}

// Tries the canonical path first, at the cost of one header. Only if that fails does it search the
// folder's index, which finds files by the name in their header whatever they are called. Empty
// when no free file matches.
QString CHistoryBank::FileOf(const QString& name, int32_t period, uint32_t source, const QString& canonical)
{
    sHistoryHeader header{};
    if (!PathInUse(canonical) && ReadHeader(canonical, header) && int32_t(header.period) == period && header.source == source &&
        HeaderNameMatches(header.symbol, name))
        return canonical;
    for (const sFileEntry& e : FileIndex())
        if (e.path != canonical && e.period == period && e.source == source && e.name == name && !PathInUse(e.path))
            return e.path;
    return {};
}

// Picks the files under the lock, reads them without it, then stores the results under it again.
// `runEach` must have finished every job before it returns, and the keys must stay alive until
// then because the jobs point at them.
void CHistoryBank::Preload(std::span<const sKey> keys, const RunEach& runEach)
{
    struct sJob {
        QString path;
        const sKey* key;
        CHistory::sFileRead read;
    };
    std::vector<sJob> jobs;
    {
        std::lock_guard lock(m_historyLock);
        std::unordered_set<QString> paths;
        for (const sKey& k : keys) {
            if (Find(k.name, k.period, k.source))
                continue;
            const QString canonical = CanonicalPath(k.name, k.period, k.source);
            if (canonical.isEmpty())
                continue;
            const QString path = FileOf(k.name, k.period, k.source, canonical);
            // Skips files already read ahead and keys that lead to the same file, so each file is
            // read once.
            if (!path.isEmpty() && !m_preloaded.count(path) && paths.insert(path).second)
                jobs.push_back({path, &k, {}});
        }
    }
    if (jobs.empty())
        return;
    // The files are read without the bank's lock: nothing writes a file of a history not open.
    const auto read = [&jobs](size_t i) {
        // Each call touches only its own job, and `jobs` no longer grows, so the reads can run
        // side by side without a lock.
        sJob& j = jobs[i];
        j.read = CHistory::ReadFile(j.path, j.key->name, j.key->period, j.key->source);
    };
    if (runEach) {
        runEach(jobs.size(), read);
    } else {
        for (size_t i = 0; i < jobs.size(); ++i)
            read(i);
    }
    std::lock_guard lock(m_historyLock);
    for (sJob& j : jobs)
        m_preloaded.insert_or_assign(j.path, sReadAhead{j.key->name, j.key->period, j.key->source, std::move(j.read)});
}

void CHistoryBank::DropPreloaded()
{
    // Frees the reads no Open has taken; a later Open loads its file from disk.
    std::lock_guard lock(m_historyLock);
    m_preloaded.clear();
}

const std::vector<CHistoryBank::sFileEntry>& CHistoryBank::FileIndex()
{
    // The folder is scanned once, on first need, and files made later are not added. Needs
    // m_historyLock held.
    if (!m_fileIndex) {
        m_fileIndex.emplace();
        // Sorted by name, so when several files carry the same key FileOf's choice does not depend
        // on the file system's order.
        const QStringList files = QDir(m_folder).entryList({QStringLiteral("*.KHHM")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            sHistoryHeader header{};
            if (ReadHeader(m_folder + file, header))
                m_fileIndex->push_back({FieldText(cp::Ansi, header.symbol.code), int32_t(header.period), header.source, m_folder + file});
            else
                qWarning("history: %s is no history file; left alone", qPrintable(m_folder + file));
        }
    }
    return *m_fileIndex;
}

void CHistoryBank::ForgetFile(const QString& path)
{
    // Without an index there is nothing to do: a later scan sees the folder as it then is.
    if (m_fileIndex)
        std::erase_if(*m_fileIndex, [&](const sFileEntry& e) { return e.path == path; });
}

bool CHistoryBank::ApplyQuote(uint32_t id, float first, float second, FILETIME time, bool& hasHistory)
{
    std::lock_guard lock(m_historyLock);
    hasHistory = false;
    bool result = false;
    // A history whose symbol id is not known yet holds 0, so a price with id 0 would land in all
    // of those.
    if (id == 0)
        return false;
    for (const auto& [hid, h] : HistoriesOf(id)) {
        hasHistory = true;
        result = h->OnQuote(first, second, time);
        // Runs after the leg has taken the price, so the synthetic histories are updated from its
        // new state.
        if (m_synthetics)
            UpdateSynthetics(*h, true);
    }
    return result;
}

bool CHistoryBank::ApplyTrade(uint32_t id, float price, uint32_t volumeWord, FILETIME time, bool& hasHistory)
{
    std::lock_guard lock(m_historyLock);
    hasHistory = false;
    bool result = false;
    if (id == 0)
        return false;
    // The word carries the volume and a side flag together; the flag is masked out so that it does
    // not count as volume.
    const uint32_t volume = volumeWord & ~kTradeSideFlag;
    const bool unflagged = (volumeWord & kTradeSideFlag) == 0;
    for (const auto& [hid, h] : HistoriesOf(id)) {
        hasHistory = true;
        result = h->OnTrade(price, volume, time, unflagged);
        if (m_synthetics)
            UpdateSynthetics(*h, true);
    }
    return result;
}

void CHistoryBank::ApplyTotal(const sTotalRecord& record, bool offer)
{
    std::lock_guard lock(m_historyLock);
    if (record.id == 0)
        return;
    for (const auto& [hid, h] : HistoriesOf(record.id))
        h->OnTotal(offer, record.size, uint32_t(record.lastSize));
}

std::vector<CHistory*> CHistoryBank::ApplySymbolRecord(const QString& name, const sSymbolRecord& record)
{
    std::vector<CHistory*> changed;
    std::lock_guard lock(m_historyLock);
    const auto named = m_byName.find(name);
    if (named == m_byName.end())
        return changed;
    for (CHistory* h : named->second) {
        if (h->IsSynthetic())
            continue;
        // The history keeps its own name bytes; an unchanged record leaves the file alone.
        sSymbolRecord current = h->GetSymbolRecord();
        // With the history's own name bytes copied in, the comparison sees only the other fields.
        // Two records that differ just in name count as unchanged, and the history is not reported
        // to the caller.
        sSymbolRecord wanted = record;
        std::memcpy(wanted.code, current.code, sizeof wanted.code);
        if (std::memcmp(&wanted, &current, sizeof wanted) != 0) {
            h->SetSymbolRecord(record);
            changed.push_back(h);
        }
    }
    return changed;
}

// Null means either that no such history is open or that it refused the record, in which case it
// is unchanged.
CHistory* CHistoryBank::ApplyMessage24(const sHistoryInfo& info, const QString& text1, const QString& text2, uint32_t source)
{
    std::lock_guard lock(m_historyLock);
    CHistory* h = Find(FieldText(cp::Ansi, info.symbol.code), int32_t(info.period), source);
    if (!h)
        return nullptr;
    if (!h->ApplySnapshot(info, text1, text2)) {
        static CWireWarning refused("history");
        refused.Note(QStringLiteral("message 24 for %1 refused: %2 bars")
                         .arg(WireText(h->GetName()), QString::number(info.count)));
        return nullptr;
    }
    return h;
}

void CHistoryBank::SaveAll()
{
    std::lock_guard lock(m_historyLock);
    for (const auto& h : m_histories) {
        QString why;
        // An inactive history has not finished its sync, so its bars are not settled. Its changes
        // stay unsaved for a later call or for its destructor.
        if (h->IsActive() && !h->SaveIfChanged(&why))
            qWarning("history: %s", qPrintable(why));
    }
}

void CHistoryBank::RequestHistory(CHistory& history, const RequestSender& send)
{
    std::lock_guard lock(m_historyLock);
    // Comes before the send, so that the answer meets no marks or pending counts from an earlier
    // request. Synthetic histories are reset too, but nothing is sent for them.
    history.BeginSync();
    if (!history.IsSynthetic() && send)
        send(history);
}

void CHistoryBank::RerequestAll(const RequestSender& send)
{
    std::lock_guard lock(m_historyLock);
    for (const auto& h : m_histories)
        RequestHistory(*h, send);
}

void CHistoryBank::ForgetRequests()
{
    std::lock_guard lock(m_historyLock);
    // Charts stop saying they are loading; whether a history is active does not change.
    for (const auto& h : m_histories)
        h->SetRequested(false);
}

void CHistoryBank::UpdateSynthetics(CHistory& leg, bool rebuild)
{
    std::lock_guard lock(m_historyLock);
    if (m_synthetics)
        m_synthetics->UpdateFromLeg(leg, rebuild);
}

} // namespace kh

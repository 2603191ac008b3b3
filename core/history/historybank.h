#pragma once
// The bank of every bar history of the run, in creation order; it owns them. Its HistoryLock
// guards the list and every call that reaches a history from outside: the UI thread's quote,
// trade and history handlers and the data-feed reader's history blocks. Chart painting only
// try-locks it. The lock is recursive, so callers that already hold it may call in.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QString>

#include "core/feed/feedrecords.h"
#include "core/kit/idindex.h"
#include "core/history/history.h"
#include "core/history/historysaver.h"
#include "platform/threadsafety.h"

namespace kh {

class CHistoryBank;

// Synthetic histories are computed from their legs by the synthetic symbols.
class ISyntheticHistories {
public:
    // After a leg's quote or trade (`rebuild`) and once its synchronisation finished. Under
    // the bank's HistoryLock, on the UI thread or the feed's reader thread.
    virtual void UpdateFromLeg(CHistory& leg, bool rebuild) = 0;

protected:
    ~ISyntheticHistories() = default;
};

class CHistoryBank {
public:
    // `dataFolder` with a trailing '/'; the files live in its "Histories" folder. `synthetics`
    // (may be null) rebuilds synthetic histories from their legs.
    explicit CHistoryBank(const QString& dataFolder, ISyntheticHistories* synthetics = nullptr);
    CHistoryBank(const CHistoryBank&) = delete;
    CHistoryBank& operator=(const CHistoryBank&) = delete;
    // Stops the saver and destroys the histories; each saves what it has not saved yet.
    ~CHistoryBank();

    // From now on new bars are written by a saver thread within a moment, not by the thread
    // that applied the quote. StopSaver writes what is still due and ends the thread.
    void StartSaver();
    void StopSaver();

    kh::RecursiveMutex& HistoryLock() KH_RETURN_CAPABILITY(m_historyLock) { return m_historyLock; }
    QString HistoriesFolder() const { return m_folder; }

    int GetCount() const;
    CHistory* GetAt(int index) const;
    CHistory* Find(const QString& name, int32_t period, uint32_t source) const;
    // A new history from its file, or with a new file (the existing one when it is open). Null (and `error` set) when the name
    // cannot be a symbol's; a new file that cannot be written leaves the history in memory, due
    // for its next save. A damaged or foreign file met on the way is reported in `error` and set
    // aside as "<file>.bad".
    CHistory* Open(const QString& name, int32_t period, uint32_t source, QString* error = nullptr);
    // The files of the histories about to be opened, read ahead: Open then takes what was read
    // instead of reading the file itself. Histories already open and files that are not there
    // are skipped. What no Open took goes at DropPreloaded. `runEach` runs the reads (job(i) for
    // each i), side by side where it has threads; without one they are read one after another.
    struct sKey {
        QString name;
        int32_t period = 0;
        uint32_t source = 0;
    };
    using RunEach = std::function<void(size_t count, const std::function<void(size_t)>& job)>;
    void Preload(std::span<const sKey> keys, const RunEach& runEach = {});
    void DropPreloaded();

    // Live prices for the histories of a symbol id (never id 0, the id of unknown symbols).
    // `hasHistory` is set when the symbol has a history; the result is the new-bar flag of
    // the last one. The synthetic histories on each of them are built again.
    bool ApplyQuote(uint32_t id, float first, float second, FILETIME time, bool& hasHistory);
    // `volumeWord` as it travels: bit 31 is the trade-side flag.
    bool ApplyTrade(uint32_t id, float price, uint32_t volumeWord, FILETIME time, bool& hasHistory);
    // The same as a record: the bid (100) or offer (101) size and the last size.
    void ApplyTotal(const sTotalRecord& record, bool offer);
    // Message 5 for the symbol `name`: its histories take the record (id and session) and keep
    // their own name bytes; an unchanged record leaves a file alone. Synthetics are skipped.
    // Returns the histories whose record changed (histories stay for the whole run).
    std::vector<CHistory*> ApplySymbolRecord(const QString& name, const sSymbolRecord& record);
    // Message 24 for the first history of the record's name, period and `source`; that
    // history, or null when there is none or the record was refused.
    CHistory* ApplyMessage24(const sHistoryInfo& info, const QString& text1, const QString& text2, uint32_t source);

    // Saves the active histories (at the end of the run).
    void SaveAll();

    // Requests go out through the feed: `send` encodes request 23 or 58 for the history.
    using RequestSender = std::function<void(CHistory&)>;
    // A history about to be requested: inactive, nothing pending; a synthetic one is skipped.
    void RequestHistory(CHistory& history, const RequestSender& send);
    // After every login: every history is requested again.
    void RerequestAll(const RequestSender& send);
    // The connection went: no answer to any request comes on it.
    void ForgetRequests();

    // Has the synthetic histories of `leg` rebuilt (nothing without synthetics).
    void UpdateSynthetics(CHistory& leg, bool rebuild);

private:
    // A file of the folder and the history its header names.
    struct sFileEntry {
        QString name;
        int32_t period;
        uint32_t source;
        QString path;
    };
    QString CanonicalPath(const QString& name, int32_t period, uint32_t source) const;
    // The file whose header names this history (the usual name first, then any other of the
    // folder); empty when there is none.
    QString FileOf(const QString& name, int32_t period, uint32_t source, const QString& canonical) KH_REQUIRES(m_historyLock);
    bool PathInUse(const QString& path) const KH_REQUIRES(m_historyLock);
    // The folder's files by their headers, read once per bank: opening many histories
    // does not read every header again each time.
    const std::vector<sFileEntry>& FileIndex() KH_REQUIRES(m_historyLock);
    void ForgetFile(const QString& path) KH_REQUIRES(m_historyLock);
    // The histories of a symbol id, from the index (rebuilt when an id changed). Under HistoryLock.
    using IdEntry = CIdIndex<CHistory>::Entry;
    std::span<const IdEntry> HistoriesOf(uint32_t id) KH_REQUIRES(m_historyLock);

    mutable kh::RecursiveMutex m_historyLock KH_ACQUIRED_BEFORE(CHistory::m_saveLock, CHistory::m_barLock,
                                                                 CHistory::m_nameLock);
    QString m_folder;  // ".../Histories/"
    std::vector<std::unique_ptr<CHistory>> m_histories KH_GUARDED_BY(m_historyLock);
    // The histories of each name in creation order, and every file a history writes: setting
    // up many symbols never walks the whole list per symbol. A history keeps its name and path.
    std::unordered_map<QString, std::vector<CHistory*>> m_byName KH_GUARDED_BY(m_historyLock);
    std::unordered_set<QString> m_paths KH_GUARDED_BY(m_historyLock);
    std::optional<std::vector<sFileEntry>> m_fileIndex KH_GUARDED_BY(m_historyLock);
    // Files read ahead by Preload, by path, with the history each was read for.
    struct sReadAhead {
        QString name;
        int32_t period;
        uint32_t source;
        CHistory::sFileRead read;
    };
    std::unordered_map<QString, sReadAhead> m_preloaded KH_GUARDED_BY(m_historyLock);
    ISyntheticHistories* m_synthetics;
    // Live prices find their histories by symbol id.
    sHistoryLinks m_links;
    CIdIndex<CHistory> m_byId KH_GUARDED_BY(m_historyLock);
    std::unique_ptr<CHistorySaver> m_saver;
};

// The part of a history's file name that stands for the symbol: the name itself, with '%',
// path separators and control characters percent-encoded (and the dots of "." and ".."), so
// a name from the server or the user never leaves the "Histories" folder. Ordinary names are
// unchanged. Empty when the name cannot be a symbol's (empty or longer than 31 characters).
QString HistoryFileComponent(const QString& name);

} // namespace kh

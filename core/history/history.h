#pragma once
// One bar history: the bars of one symbol for one period and source, built from the server's
// history messages and from live quotes and trades, and kept in one ".KHHM" file.
//
// Locks: the bar lock guards the header, the bars and the live-building state; the name lock
// guards the name and the two texts. They are never held together. The bank's HistoryLock,
// when taken, comes before either.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QString>

#include "core/history/historyrecords.h"
#include "platform/threadsafety.h"

namespace kh {

class CHistorySaver;

// What the histories of a bank tell it: a symbol id changed (its id index is stale) and where
// a new bar's file is written from (none: at once, on the calling thread).
struct sHistoryLinks {
    std::atomic<bool> idsChanged{false};
    std::atomic<CHistorySaver*> saver{nullptr};
};

class alignas(64) CHistory {
public:
    enum class LoadResult {
        Empty,      // no bars yet (has-data flag clear)
        Loaded,
        Discarded,  // a bar carried unknown flags: the history starts empty
        Damaged,    // short, foreign, unreadable or with impossible times: the history starts empty
    };

    // `filePath` is where Save writes; an empty path keeps the history in memory only.
    CHistory(const QString& name, int32_t period, uint32_t source, const QString& filePath);
    CHistory(const CHistory&) = delete;
    CHistory& operator=(const CHistory&) = delete;
    // Saves unsaved changes.
    virtual ~CHistory();

    // Reads the file. Nothing past the file's end is read; a damaged file leaves the history
    // empty and `error` says why.
    LoadResult Load(QString* error = nullptr);
    // A history file read and checked as Load does, not yet taken by a history: files can be
    // read on other threads, side by side, and taken on the thread that opens the histories.
    struct sFileRead {
        LoadResult result = LoadResult::Damaged;
        QString why;  // what Load would say in `error`
        sHistoryHeader header{};
        std::vector<sBar> bars;
    };
    static sFileRead ReadFile(const QString& path, const QString& name, int32_t period, uint32_t source);
    // Load with a file already read (by ReadFile, for this history's path, name, period and source).
    LoadResult Take(sFileRead read, QString* error = nullptr);
    // Replaces the file atomically: a failed save leaves the previous file whole, keeps the
    // bars in memory for the next save and is told to the bank's alerts.
    bool Save(QString* error = nullptr);
    // Writes the file of a history just made (no bars) without waiting for the disk: a file lost
    // in a power cut loses nothing, and setting up many symbols is not held up by the disk.
    bool CreateFile(QString* error = nullptr);
    // Save only when something changed since the last save.
    bool SaveIfChanged(QString* error = nullptr);
    // The bank's links; before it the history is on its own.
    void Link(sHistoryLinks* links) { m_links = links; }
    // True once per new bar (or other change) that was to be written by the saver.
    bool TakeSaveDue() { return m_saveDue.exchange(false, std::memory_order_acq_rel); }
    QString FilePath() const { return m_filePath; }

    // Live bars; both do nothing and return false while the history is inactive, and for a
    // time that cannot be a bar's (IsBarTime). The result
    // is the new-bar flag. A new bar is written to the file: by the bank's saver when there is
    // one, else at once.
    bool OnQuote(float first, float second, FILETIME time);
    bool OnTrade(float price, uint32_t volume, FILETIME time, bool unflagged);
    // Messages 100 and 101: the sizes at payload offsets 12 and 16, into the times word of
    // the bid (first) or offer (second) side of the current bar.
    void OnTotal(bool offer, uint32_t size, uint32_t lastSize);
    void OnTotalBid(uint32_t size, uint32_t lastSize) { OnTotal(false, size, lastSize); }
    void OnTotalOffer(uint32_t size, uint32_t lastSize) { OnTotal(true, size, lastSize); }

    // Message 24, and the shell's own refresh. False (and nothing changed) when the record's
    // bar count is beyond what a history may hold or its last bar's time cannot be a bar's.
    bool ApplySnapshot(const sHistoryInfo& info, const QString& text1, const QString& text2);
    // The symbol's record (id and session) once the shell knows it; the name stays.
    void SetSymbolRecord(const sSymbolRecord& record);

    QString GetName() const;
    QString GetText1() const;
    QString GetText2() const;
    int32_t GetPeriod() const { return m_period; }
    uint32_t GetSource() const { return m_source; }
    uint32_t GetSymbolId() const { return m_symbolId.load(std::memory_order_relaxed); }
    sSymbolRecord GetSymbolRecord() const;
    // `recordKnown`, when given: whether the symbol's record has come (from the server, or with
    // the file), so its decimals and kind mean something; a new history holds only its name.
    void GetInfoRecord(sHistoryInfo& out, bool* recordKnown = nullptr) const;
    std::vector<sBar> CopyBars() const;
    // Where the bars stand (sBarsStamp).
    sBarsStamp Stamp() const;
    // The same into `out`, whose storage is reused, with the stamp of what was copied.
    void CopyBarsInto(std::vector<sBar>& out, sBarsStamp* stamp = nullptr) const;
    // `read` sees the bars in place, with the stamp of what it sees; quotes wait meanwhile, so
    // it is kept short. A chart's full build reads them so instead of copying them first.
    void ReadBars(const std::function<void(std::span<const sBar>, const sBarsStamp&)>& read) const;
    // When only live prices changed the bars since `since`: the bars from the newest one of then
    // on, and the stamp now. False (nothing copied) when more changed.
    bool CopyNewestBars(const sBarsStamp& since, std::vector<sBar>& out, sBarsStamp& now) const;
    size_t GetCount() const;
    // How many bars the storage holds room for: what the history costs in memory.
    size_t BarCapacity() const;
    bool Matches(const QString& name, int32_t period, uint32_t source) const;
    void Touch();

    // Live-building state.
    FILETIME PreviousQuoteTime() const;
    int SecondsLeft() const;
    // Direction of the last first, second and mid price: 0 unchanged, 1 up, 2 down.
    int Direction(int which) const;

    // Synchronisation with the server.
    bool IsActive() const { return m_active.load(std::memory_order_acquire); }
    // Its request went to the server and the answer has not ended yet: the chart says it is
    // loading. A history nobody asked for (no login) is not loading, however inactive.
    bool IsRequested() const { return m_requested.load(std::memory_order_acquire); }
    void SetRequested(bool on) { m_requested.store(on, std::memory_order_release); }
    bool HasData() const { return m_hasData.load(std::memory_order_acquire); }
    int PendingCount() const { return m_pending.load(std::memory_order_acquire); }
    // A request 23/58 is about to go out: inactive, nothing pending, no marks left over.
    void BeginSync();
    // One block of the server's list. Mode 0 marks the local bars of the bucket confirmed,
    // mode 1 clears those marks. True when the bucket's local CRC equals the head's; a block
    // time of 0 ends the list and finishes when nothing is pending.
    bool CompareBlock(const sHistoryBlockHead& head, int mode);
    void AddPending() { m_pending.fetch_add(1, std::memory_order_acq_rel); }
    // The bars of one requested bucket (message 35). False, and nothing merged, when no
    // request is pending: such records were never asked for.
    bool AddHistoryPart(std::span<const sBar> bars);
    // Drops the bars no block confirmed and no record brought, then becomes active; only once
    // the list has ended, nothing is pending and there is data.
    void FinishSync();

    // Appends under the bar lock, keeping at most kHistoryMaxBars.
    void AppendBar(const sBar& bar, bool mark);
    // Replaces the bar of the same time or inserts it in time order, marked confirmed.
    void MergeBar(const sBar& bar);

    // Synthetic histories are computed from their legs and never requested.
    bool IsSynthetic() const { return m_synthetic.load(std::memory_order_acquire); }
    void SetSyntheticFlag(bool on) { m_synthetic.store(on, std::memory_order_release); }
    // A synthetic history's bars, computed afresh from its legs, in place of all it held. With
    // bars it has data and is active, its last bar the current one; without, it has no data.
    // `bars` gets the ones it held: their storage serves the next build.
    void ReplaceBuiltBars(std::vector<sBar>& bars);

private:
    // Replaces the file; fsync'ed when `durable`.
    bool Write(QString* error, bool durable);
    // Writes the file now, or has the saver write it soon.
    void SaveSoon();
    void SetSymbolId(uint32_t id);
    bool HasCurrentLocked() const KH_REQUIRES(m_barLock);
    void CapLocked() KH_REQUIRES(m_barLock);
    void MergeLocked(const sBar& bar) KH_REQUIRES(m_barLock);
    void MergePartLocked(std::span<const sBar> bars) KH_REQUIRES(m_barLock);
    // The bars of a bucket: the first run of valid bars whose times fall in it.
    std::pair<size_t, size_t> BucketRunLocked(uint64_t bucket) KH_REQUIRES(m_barLock);
    void Directions(float first, float second) KH_REQUIRES(m_barLock);
    int64_t SessionStart(int64_t dayIndex) const KH_REQUIRES(m_barLock);
    int64_t DayIndex(FILETIME t) const KH_REQUIRES(m_barLock);
    bool ExtendsCalendarBar(FILETIME t) const KH_REQUIRES(m_barLock);
    void NewBarTime(sBar& bar, FILETIME barTime, uint32_t hhmm, bool calendar) const KH_REQUIRES(m_barLock);
    FILETIME LiveBarStart(FILETIME cut, FILETIME uncut, bool& extend) KH_REQUIRES(m_barLock);
    // The road every live quote and trade takes: its bar found, then extended or started (and
    // capped). The new-bar flag; none for periods live bars are not built for. Under the bar lock.
    template <class Extend, class Fill>
    std::optional<bool> LiveBarLocked(FILETIME time, bool calendarTimes, Extend extend, Fill fill) KH_REQUIRES(m_barLock);

    // The bank names the history's locks in the lock order.
    friend class CHistoryBank;

    const int32_t m_period;
    const uint32_t m_source;
    // What every live price touches, together at the start: with a thousand histories ticking,
    // each line more is a cache miss more per price.
    mutable kh::Mutex m_barLock;
    std::vector<sBar> m_bars KH_GUARDED_BY(m_barLock);
    FILETIME m_prevQuoteTime KH_GUARDED_BY(m_barLock) = 0;
    int m_tickCounter KH_GUARDED_BY(m_barLock) = 0;
    int m_secondsLeft KH_GUARDED_BY(m_barLock) = 0;
    int m_direction[3] KH_GUARDED_BY(m_barLock) = {0, 0, 0};
    float m_last[3] KH_GUARDED_BY(m_barLock) = {0.f, 0.f, 0.f};
    bool m_listEnded KH_GUARDED_BY(m_barLock) = false;
    bool m_dirty KH_GUARDED_BY(m_barLock) = false;
    bool m_recordKnown KH_GUARDED_BY(m_barLock) = false;  // see GetInfoRecord
    std::atomic<bool> m_hasData{false};
    std::atomic<bool> m_active{false};
    uint64_t m_revision KH_GUARDED_BY(m_barLock) = 1;  // see Stamp
    const QString m_filePath;

    mutable kh::Mutex m_nameLock;
    QString m_name KH_GUARDED_BY(m_nameLock);
    QString m_text1 KH_GUARDED_BY(m_nameLock), m_text2 KH_GUARDED_BY(m_nameLock);

    sHistoryHeader m_header KH_GUARDED_BY(m_barLock){};
    // Each bucket's first run of bars, found in one pass over the bars and kept while they stay
    // as they were (the revision, count and end times they were found at): a list of blocks then
    // costs one pass, not one per block.
    struct sBucketRuns {
        uint64_t revision = 0;
        size_t count = 0;
        FILETIME first = 0, last = 0;
        std::unordered_map<uint64_t, std::pair<size_t, size_t>> runs;
    } m_bucketRuns KH_GUARDED_BY(m_barLock);

    kh::Mutex m_saveLock KH_ACQUIRED_BEFORE(m_barLock);
    std::atomic<uint32_t> m_symbolId{0};
    std::atomic<bool> m_saveDue{false};
    sHistoryLinks* m_links = nullptr;
    std::atomic<bool> m_requested{false};
    std::atomic<bool> m_synthetic{false};
    std::atomic<int> m_pending{0};
    std::atomic<FILETIME> m_lastAccess{0};
};

// Whether a header's name is that of `name`: the same text, or the same ANSI bytes.
bool HeaderNameMatches(const sSymbolRecord& record, const QString& name);

// The bucket a time falls in for a period, as the server splits its bars; none for periods
// without buckets.
std::optional<uint64_t> HistoryBucketKey(int32_t period, FILETIME time);

} // namespace kh

namespace kh {

// Message 35 as it arrives: the bars of one bucket, zero-run coded.
struct sHistoryRecords {
    QString symbol;
    int32_t period = 0;
    uint32_t source = 0;
    std::vector<sBar> bars;
};
inline constexpr size_t kHistoryRecordsMinSize = 56;  // head with the count, source and a word

// Decodes a message 35 payload. The count is checked against what the coded bytes can hold
// before anything is allocated; coded data that ends early drops the message. Bars with
// flags other than 0 and 1 are left out (a file holding one would be discarded).
std::optional<sHistoryRecords> DecodeHistoryRecords(const uint8_t* payload, size_t size, QString* error = nullptr);

} // namespace kh

#pragma once
// The intraday material of the footprint chart style: a tick recorder per symbol (every quote
// and trade received in the run, up to a limit) and footprint histories, bars of one period
// whose volume is split by price level into up and down, built from a recorder and merged with
// the server's bars (message 85), kept between runs in ".DHD" files.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

#include <QString>

#include "core/profiles/intradayrecords.h"
#include "platform/filetime.h"
#include "platform/threadsafety.h"

namespace kh {

class CDayProfile;

// One tick of a recorder.
struct sTickPoint {
    FILETIME time = 0;  // UTC
    double price = 0;
    int32_t volume = 0;
    int32_t side = 0;  // 1 up, 0 down
};
static_assert(sizeof(sTickPoint) == 24);

// The tick recorder of one symbol. Points are numbered from the first of the run; a long run
// keeps only the newest kMaxPoints (every history consumes a point as it arrives, and a
// history opened later gets the older bars from the server), so memory stays bounded.
// UI thread only.
struct sSymbolTicks {
    static constexpr size_t kMaxPoints = 1'000'000;  // 24 MB

    explicit sSymbolTicks(const QString& symbolName) : name(symbolName.left(32)) {}

    // Appends the point and makes its price the last price.
    void AddTick(float price, int32_t volume, int32_t side, FILETIME time);
    // Number of the oldest point kept, and one past the newest.
    uint64_t Begin() const { return m_first; }
    uint64_t End() const { return m_first + m_points.size(); }
    // The point of that number, or null when it is not kept.
    const sTickPoint* GetAt(uint64_t index) const;
    float LastPrice() const { return m_lastPrice; }

    uint32_t id = 0;  // 0 until known
    QString name;

private:
    std::deque<sTickPoint> m_points;
    uint64_t m_first = 0;
    float m_lastPrice = 0;
};

// One footprint history: the bars of one symbol, period, price step and volume filter. It holds
// no more than its file may hold (kMaxIntradayFileSize): the oldest bars make room for new ones,
// so whatever is saved loads again.
//
// Locks: the history's lock guards its bars and their building state. Build, merges, loads and
// GetLastBarTime take it themselves; readers from outside (the footprint series, also on a
// recalculation worker) hold Lock() while they read or write bar records.
class CDHistory {
public:
    enum class LoadResult { Missing, Loaded, Damaged };

    // A period of 0 is kept as 1.
    CDHistory(const QString& name, int32_t period, float step, int32_t filter);
    CDHistory(const CDHistory&) = delete;
    CDHistory& operator=(const CDHistory&) = delete;

    // The same name (exact), period and filter, and a step less than 0.00005 away.
    bool Matches(const QString& name, int32_t period, float step, int32_t filter) const;

    // Consumes the recorder's points since the last build.
    void Build();
    // Message 85, the whole payload: replaces the bars from the first received bar's time on
    // and appends the received ones. False (nothing changed) when the payload is not a
    // consistent set of bars.
    bool MergeServerBars(std::span<const uint8_t> payload, QString* error = nullptr);

    // The most its file may hold, kMaxIntradayFileSize; a test fills a smaller one.
    void SetFileLimit(size_t bytes) { m_fileLimit = bytes; }

    // The ".DHD" file: where Load reads and Save writes (empty: none).
    void SetFilePath(const QString& path) { m_path = path; }
    QString FilePath() const { return m_path; }
    LoadResult Load(QString* error = nullptr);
    bool LoadBytes(std::span<const uint8_t> bytes, QString* error = nullptr);
    bool Save(QString* error = nullptr) const;
    QByteArray FileBytes() const;

    void SetRecorder(sSymbolTicks* recorder) { m_recorder = recorder; }
    void SetDayProfile(CDayProfile* profile) { m_profile = profile; }
    void SetSymbolId(uint32_t id) { m_symbolId.store(id, std::memory_order_relaxed); }

    // --- Readers ---
    QString Name() const { return m_name; }
    uint32_t SymbolId() const { return m_symbolId.load(std::memory_order_relaxed); }
    int32_t Period() const { return m_period; }
    float PriceStep() const { return m_step; }
    int32_t Filter() const { return m_filter; }
    sSymbolTicks* Recorder() const { return m_recorder; }
    CDayProfile* DayProfile() const { return m_profile; }
    // The bars published by the last build or merge.
    int GetBarCount() const { return m_barCount.load(std::memory_order_acquire); }
    // Time of the last bar, 0 without one. Takes the lock.
    FILETIME GetLastBarTime() const;

    // Hold while reading or writing the bars below (a leaf).
    kh::Mutex& Lock() const KH_RETURN_CAPABILITY(m_lock) { return m_lock; }
    // Under Lock(): the bar, or null.
    const sDHistoryBar* GetBarAt(int i) const KH_REQUIRES(m_lock);
    sDHistoryBar* GetBarAt(int i) KH_REQUIRES(m_lock);
    // Under Lock().
    float GetLastPrice() const KH_REQUIRES(m_lock) { return m_lastPrice; }
    bool IsReset() const KH_REQUIRES(m_lock) { return m_reset; }
    uint64_t ProcessedPoints() const KH_REQUIRES(m_lock) { return m_processed; }

    // The weekly slot of a time: seconds since Saturday 00:00 UTC in whole periods.
    static uint64_t Slot(FILETIME t, int32_t period);

private:
    // Drops the oldest bars the file could not hold, then publishes the count.
    void Publish() KH_REQUIRES(m_lock);
    void CountFileBytes() KH_REQUIRES(m_lock);
    void StartBar(const sTickPoint& p, float price, int32_t level) KH_REQUIRES(m_lock);
    // False when the point would widen the bar past kMaxProfileLevels.
    bool ExtendBar(sDHistoryBar& bar, const sTickPoint& p, float price, int32_t level) KH_REQUIRES(m_lock);

    mutable kh::Mutex m_lock;
    const QString m_name;
    std::atomic<uint32_t> m_symbolId{0};
    const int32_t m_period;
    const int32_t m_filter;
    const float m_step;
    float m_lastPrice KH_GUARDED_BY(m_lock) = 0;
    sSymbolTicks* m_recorder = nullptr;
    CDayProfile* m_profile = nullptr;
    bool m_reset KH_GUARDED_BY(m_lock) = true;
    std::vector<sDHistoryBar> m_bars KH_GUARDED_BY(m_lock);
    size_t m_barBytes KH_GUARDED_BY(m_lock) = 0;  // the bars' records in the file
    size_t m_fileLimit = size_t(kMaxIntradayFileSize);
    std::atomic<int> m_barCount{0};
    uint64_t m_processed KH_GUARDED_BY(m_lock) = 0;
    QString m_path;
};

} // namespace kh

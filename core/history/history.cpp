#include "core/history/history.h"

#include <algorithm>
#include <cstring>
#include <span>

#include <QFile>

#include "core/history/historysaver.h"
#include "core/kit/helpers.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/prefault.h"
#include "platform/storefile.h"

namespace kh {

namespace {

constexpr int64_t kMinute = 600'000'000;      // 100-ns units

QString Latin(const char* text) { return QString::fromLatin1(text); }

// A record a history had before its symbol's came: every byte but the name zero.
bool IsBlankRecord(const sSymbolRecord& record)
{
    sSymbolRecord blank{};
    std::memcpy(blank.code, record.code, sizeof blank.code);
    return std::memcmp(&blank, &record, sizeof record) == 0;
}

} // namespace

bool HeaderNameMatches(const sSymbolRecord& record, const QString& name)
{
    if (FieldText(cp::Ansi, record.code) == name)
        return true;
    // A name the ANSI code page cannot hold is stored with '?' in its place.
    char code[sizeof record.code];
    cp::QStringToField(cp::Ansi, name, code, sizeof code);
    return std::memcmp(code, record.code, sizeof code) == 0;
}

namespace {

// The bucket of a time from its calendar fields (year, month, day, hour).
std::optional<uint64_t> BucketKeyOf(int32_t period, const SYSTEMTIME& st)
{
    const uint64_t y = st.wYear, m = st.wMonth, d = st.wDay, h = st.wHour;
    const uint64_t date = (y * 100 + m) * 100 + d;
    if (period < 0)
        return h;  // only the hour of the day, as the server compares
    if (period >= 1 && period <= 3)
        return date * 10 + h / 4;
    if (period >= 4 && period <= 240)
        return date;
    if (period >= 241 && period <= 1439)
        return y * 100 + m;
    switch (period) {
    case kPeriodDay: return y * 100 + m / 4;
    case kPeriodWeek: return y;
    case kPeriodMonth: return y / 4;
    case 120960: return y / 10;
    case 483840: return y / 20;
    default: return std::nullopt;
    }
}

// The buckets of times met mostly in order, as a history's bars are: the calendar date is worked
// out once per day, the hour from the time of day.
class CBucketKeys {
public:
    explicit CBucketKeys(int32_t period) : m_period(period) {}
    std::optional<uint64_t> Key(FILETIME time)
    {
        constexpr FILETIME kHour = kFileTimePerSecond * 3600;
        const FILETIME day = time / kFileTimePerDay;
        if (day != m_day) {
            m_day = day;
            m_date = FileTimeToSystemTime(day * kFileTimePerDay);
        }
        SYSTEMTIME st = m_date;
        st.wHour = uint16_t(time % kFileTimePerDay / kHour);
        return BucketKeyOf(m_period, st);
    }

private:
    int32_t m_period;
    FILETIME m_day = ~FILETIME(0);
    SYSTEMTIME m_date{};
};

} // namespace

std::optional<uint64_t> HistoryBucketKey(int32_t period, FILETIME time)
{
    return BucketKeyOf(period, FileTimeToSystemTime(time));
}

CHistory::CHistory(const QString& name, int32_t period, uint32_t source, const QString& filePath)
    : m_period(period), m_source(source), m_filePath(filePath), m_name(name)
{
    cp::QStringToField(cp::Ansi, name, m_header.symbol.code, sizeof m_header.symbol.code);
    m_header.period = uint32_t(period);
    m_header.source = source;
    m_lastAccess.store(FileTimeNow(), std::memory_order_relaxed);
}

CHistory::~CHistory()
{
    SaveIfChanged();
}

// ---------------------------------------------------------------------------------------------
// File

CHistory::LoadResult CHistory::Load(QString* error)
{
    return Take(ReadFile(m_filePath, GetName(), m_period, m_source), error);
}

CHistory::sFileRead CHistory::ReadFile(const QString& path, const QString& name, int32_t period, uint32_t source)
{
    sFileRead read;
    auto fail = [&](LoadResult r, const QString& why) {
        read.result = r;
        read.why = QStringLiteral("%1: %2").arg(path, why);
        read.bars.clear();
        return std::move(read);
    };
    QFile f(path);
    QString why;
    // Unbuffered: the header and the bars are read whole, straight into their places.
    const StoreFileOpen opened = OpenStoreFile(f, path, kHistoryMaxFileBytes, &why, QIODevice::Unbuffered);
    if (opened != StoreFileOpen::Opened)
        return fail(LoadResult::Damaged, opened == StoreFileOpen::Missing ? Latin("cannot be opened") : why);
    const qint64 size = f.size();
    sHistoryHeader& header = read.header;
    if (size < qint64(sizeof header) || !ReadExact(f, &header, sizeof header))
        return fail(LoadResult::Damaged, Latin("shorter than a history header"));
    if (int32_t(header.period) != period || header.source != source || !HeaderNameMatches(header.symbol, name))
        return fail(LoadResult::Damaged, Latin("belongs to another history"));

    if (header.hasData) {
        if (header.count > kHistoryMaxBars)
            return fail(LoadResult::Damaged, QStringLiteral("bar count %1 is beyond %2").arg(header.count).arg(kHistoryMaxBars));
        const qint64 need = qint64(sizeof header) + qint64(header.count) * qint64(sizeof(sBar));
        if (size < need)
            return fail(LoadResult::Damaged, QStringLiteral("holds %1 of its %2 bars").arg((size - qint64(sizeof header)) / 64).arg(header.count));
        std::vector<sBar>& bars = read.bars;
        // The bars are read straight into the history's storage, a block at a time, and each
        // block is checked while it is still in the cache: no pass through a buffer and a copy
        // out of it. The storage's pages are made present in one call first: each fresh page's
        // first write would be a fault of its own.
        bars.reserve(header.count);
        PrefaultForWrite(bars.data(), size_t(header.count) * sizeof(sBar));
        bars.resize(header.count);
        constexpr size_t kBlock = 512;
        for (size_t at = 0; at < bars.size();) {
            const std::span<const sBar> block(bars.data() + at, std::min(bars.size() - at, kBlock));
            if (!ReadExact(f, bars.data() + at, block.size_bytes()))
                return fail(LoadResult::Damaged, Latin("cannot be read"));
            for (const sBar& b : block) {
                if (b.flags != 0 && b.flags != kBarValid)
                    return fail(LoadResult::Discarded, QStringLiteral("a bar carries unknown flags 0x%1").arg(b.flags, 0, 16));
                if (!IsBarTime(b.time))
                    return fail(LoadResult::Damaged, QStringLiteral("a bar carries the impossible time %1").arg(b.time));
            }
            at += block.size();
        }
        read.result = LoadResult::Loaded;
    } else {
        header.count = 0;
        read.result = LoadResult::Empty;
    }
    return read;
}

CHistory::LoadResult CHistory::Take(sFileRead read, QString* error)
{
    if (read.result == LoadResult::Damaged || read.result == LoadResult::Discarded) {
        if (error)
            *error = read.why;
        return read.result;
    }
    const sHistoryHeader& header = read.header;
    std::lock_guard lock(m_barLock);
    ++m_revision;  // more than the live bar changed
    m_header = header;
    m_recordKnown = !IsBlankRecord(header.symbol);
    m_bars = std::move(read.bars);
    SetSymbolId(header.symbol.id);
    m_hasData.store(header.hasData != 0, std::memory_order_release);
    m_dirty = false;
    return read.result;
}

bool CHistory::Save(QString* error)
{
    return Write(error, true);
}

bool CHistory::CreateFile(QString* error)
{
    return Write(error, false);
}

bool CHistory::Write(QString* error, bool durable)
{
    if (m_filePath.isEmpty())
        return false;
    std::lock_guard saving(m_saveLock);
    QByteArray bytes;
    {
        std::lock_guard lock(m_barLock);
        sHistoryHeader header = m_header;
        const bool hasData = m_hasData.load(std::memory_order_acquire);
        header.hasData = hasData ? 1 : 0;
        header.count = hasData ? uint32_t(m_bars.size()) : 0;
        bytes.resize(qsizetype(sizeof header + header.count * sizeof(sBar)));
        std::memcpy(bytes.data(), &header, sizeof header);
        auto* out = reinterpret_cast<sBar*>(bytes.data() + sizeof header);
        for (uint32_t i = 0; i < header.count; ++i) {
            out[i] = m_bars[i];
            out[i].flags &= ~kBarConfirmed;  // a mark of an unfinished sync never reaches the file
        }
        m_dirty = false;
    }
    QString why;
    const bool ok = durable ? WriteFileAtomically(m_filePath, bytes, &why) : WriteFileAtomicallyUnsynced(m_filePath, bytes, &why);
    if (!ok) {
        {
            std::lock_guard lock(m_barLock);
            m_dirty = true;
        }
        if (error)
            *error = why;
    }
    return ok;
}

void CHistory::SaveSoon()
{
    CHistorySaver* saver = m_links ? m_links->saver.load(std::memory_order_acquire) : nullptr;
    if (!saver) {
        Save();
        return;
    }
    m_saveDue.store(true, std::memory_order_release);
    saver->Due();
}

void CHistory::SetSymbolId(uint32_t id)
{
    if (m_symbolId.exchange(id, std::memory_order_acq_rel) != id && m_links)
        m_links->idsChanged.store(true, std::memory_order_release);
}

bool CHistory::SaveIfChanged(QString* error)
{
    {
        std::lock_guard lock(m_barLock);
        if (!m_dirty)
            return true;
    }
    return Save(error);
}

// ---------------------------------------------------------------------------------------------
// Live bars

bool CHistory::HasCurrentLocked() const
{
    return !m_bars.empty() && m_bars.back().IsValid();
}

void CHistory::CapLocked()
{
    if (m_bars.size() <= kHistoryMaxBars)
        return;
    ++m_revision;
    // Room for one bar past the limit: a live bar then caps in place. Storage grown by a larger
    // part (or a merge) is given back, or every history would keep the memory of its largest part.
    constexpr size_t kRoom = kHistoryMaxBars + 1;
    if (m_bars.capacity() <= kRoom) {
        m_bars.erase(m_bars.begin(), m_bars.end() - ptrdiff_t(kHistoryKeptBars));
        return;
    }
    std::vector<sBar> kept;
    kept.reserve(kRoom);
    kept.assign(m_bars.end() - ptrdiff_t(kHistoryKeptBars), m_bars.end());
    m_bars.swap(kept);
}

size_t CHistory::BarCapacity() const
{
    std::lock_guard lock(m_barLock);
    return m_bars.capacity();
}

void CHistory::Directions(float first, float second)
{
    const float now[3] = {first, second, (first + second) / 2};
    for (int i = 0; i < 3; ++i) {
        m_direction[i] = now[i] > m_last[i] ? 1 : now[i] < m_last[i] ? 2 : 0;
        m_last[i] = now[i];
    }
}

int64_t CHistory::DayIndex(FILETIME t) const
{
    return TradingDayIndex(m_header.symbol, t);
}

int64_t CHistory::SessionStart(int64_t dayIndex) const
{
    return int64_t(TradingDayStart(m_header.symbol, dayIndex));
}

// Day, week and month bars: whether the quote at `t` belongs to the bar of the previous quote.
bool CHistory::ExtendsCalendarBar(FILETIME t) const
{
    if (!HasCurrentLocked() || m_prevQuoteTime == 0)
        return false;
    const int64_t day = DayIndex(t), prevDay = DayIndex(m_prevQuoteTime);
    if (m_period == kPeriodDay)
        return day == prevDay;
    const SYSTEMTIME a = FileTimeToSystemTime(FILETIME(SessionStart(day)));
    const SYSTEMTIME b = FileTimeToSystemTime(FILETIME(SessionStart(prevDay)));
    if (a.wYear != b.wYear)  // the same week or month of another year is another bar
        return false;
    return m_period == kPeriodWeek ? GetWeekOfYear(a) == GetWeekOfYear(b) : a.wMonth == b.wMonth;
}

// Where the quote or trade goes: `extend` the last bar, or a new bar starting at the result.
// 0 for periods live bars are not built for.
FILETIME CHistory::LiveBarStart(FILETIME cut, FILETIME uncut, bool& extend)
{
    extend = false;
    if (m_period < 0) {
        const int64_t n = -int64_t(m_period);
        extend = m_tickCounter != 0 && HasCurrentLocked();
        m_tickCounter = int((m_tickCounter + 1) % n);
        return uncut;
    }
    if (m_period >= 1 && m_period < kPeriodDay) {
        if (!HasCurrentLocked())
            return cut;
        const int64_t p = int64_t(m_period) * kMinute;
        int64_t end = int64_t(m_bars.back().time) + p;
        if (int64_t(cut) < end) {
            extend = true;
        } else {
            end += ((int64_t(cut) - end) / p + 1) * p;  // bars keep the phase of the first bar
        }
        m_secondsLeft = int((end - int64_t(uncut)) / int64_t(kFileTimePerSecond));
        return FILETIME(end - p);
    }
    if (m_period == kPeriodDay || m_period == kPeriodWeek || m_period == kPeriodMonth) {
        extend = ExtendsCalendarBar(cut);
        // A session that would begin before the first representable time builds no bar (its
        // start would wrap round to a time no history file may hold).
        const int64_t start = SessionStart(DayIndex(cut));
        return start > 0 ? FILETIME(start) : 0;
    }
    return 0;
}

void CHistory::NewBarTime(sBar& bar, FILETIME barTime, uint32_t hhmm, bool calendar) const
{
    bar.time = barTime;
    bar.flags = kBarValid;
    if (calendar) {
        bar.times1 = bar.times2 = hhmm | (hhmm << 16);
    } else if (!m_bars.empty()) {
        bar.times1 = m_bars.back().times1;
        bar.times2 = m_bars.back().times2;
    }
}

template <class Extend, class Fill>
std::optional<bool> CHistory::LiveBarLocked(FILETIME time, bool calendarTimes, Extend extend, Fill fill)
{
    const FILETIME cut = m_period > 0 ? time - time % FILETIME(kMinute) : time;
    const uint32_t hhmm = MinuteWord(cut);
    bool extending = false;
    const FILETIME start = LiveBarStart(cut, time, extending);
    if (!extending && start == 0)
        return std::nullopt;
    if (extending) {
        extend(m_bars.back(), hhmm);
    } else {
        sBar b{};
        NewBarTime(b, start, hhmm, calendarTimes);
        fill(b);
        m_bars.push_back(b);
        CapLocked();
    }
    m_prevQuoteTime = cut;
    m_hasData.store(true, std::memory_order_release);
    m_dirty = true;
    return !extending;
}

bool CHistory::OnQuote(float first, float second, FILETIME time)
{
    if (!IsActive() || !IsBarTime(time))
        return false;
    std::optional<bool> newBar;
    {
        std::lock_guard lock(m_barLock);
        Directions(first, second);
        newBar = LiveBarLocked(
            time, m_period >= kPeriodDay,
            [&](sBar& b, uint32_t hhmm) {
                if (first < b.low1) {
                    b.low1 = first;
                    b.times1 = (b.times1 & 0xFFFF0000u) | hhmm;
                }
                if (first > b.high1) {
                    b.high1 = first;
                    b.times1 = (b.times1 & 0xFFFFu) | (hhmm << 16);
                }
                if (second < b.Second(kLow2)) {
                    b.SetSecond(kLow2, second);
                    b.times2 = (b.times2 & 0xFFFF0000u) | hhmm;
                }
                if (second > b.Second(kHigh2)) {
                    b.SetSecond(kHigh2, second);
                    b.times2 = (b.times2 & 0xFFFFu) | (hhmm << 16);
                }
                b.volume += 1;
                b.ticks += 1;
                b.close1 = first;
                b.SetSecond(kClose2, second);
            },
            [&](sBar& b) {
                b.open1 = b.high1 = b.low1 = b.close1 = first;
                for (int i = 0; i < 4; ++i)
                    b.SetSecond(i, second);
                b.volume = 1;
                b.ticks = 1;
            });
    }
    if (newBar.value_or(false))
        SaveSoon();
    return newBar.value_or(false);
}

bool CHistory::OnTrade(float price, uint32_t volume, FILETIME time, bool unflagged)
{
    if (!IsActive() || !IsBarTime(time))
        return false;
    const int sideVolume = unflagged ? kVolumeUnflagged : kVolumeFlagged;
    const int sideCount = unflagged ? kCountUnflagged : kCountFlagged;
    std::optional<bool> newBar;
    {
        std::lock_guard lock(m_barLock);
        m_direction[0] = price > m_last[0] ? 1 : price < m_last[0] ? 2 : 0;
        m_last[0] = price;
        // The high/low times carry over.
        newBar = LiveBarLocked(
            time, false,
            [&](sBar& b, uint32_t) {
                b.low1 = std::min(b.low1, price);
                b.high1 = std::max(b.high1, price);
                b.close1 = price;
                b.volume += volume;
                b.ticks += 1;
                b.second[sideVolume] += volume;
                b.second[sideCount] += 1;
            },
            [&](sBar& b) KH_REQUIRES(m_barLock) {
                if (!m_bars.empty())
                    b.carried = m_bars.back().carried;  // the size of messages 100/101, unchanged
                b.open1 = b.high1 = b.low1 = b.close1 = price;
                b.volume = volume;
                b.ticks = 1;
                b.second[sideVolume] = volume;
                b.second[sideCount] = 1;
            });
    }
    if (newBar.value_or(false))
        SaveSoon();
    return newBar.value_or(false);
}

void CHistory::OnTotal(bool offer, uint32_t size, uint32_t lastSize)
{
    std::lock_guard lock(m_barLock);
    if (!HasCurrentLocked())
        return;
    (offer ? m_bars.back().times2 : m_bars.back().times1) = size;
    m_bars.back().carried = lastSize;
    m_dirty = true;
}

bool CHistory::ApplySnapshot(const sHistoryInfo& info, const QString& text1, const QString& text2)
{
    if (info.count > kHistoryMaxBars || (info.count > 0 && !IsBarTime(info.last.time)))
        return false;
    const QString name = FieldText(cp::Ansi, info.symbol.code);
    {
        std::lock_guard nl(m_nameLock);
        if (!name.isEmpty())
            m_name = name;
        m_text1 = text1;
        m_text2 = text2;
    }
    {
        std::lock_guard lock(m_barLock);
        ++m_revision;  // more than the live bar changed
        m_header.symbol = info.symbol;
        m_recordKnown = true;
        SetSymbolId(info.symbol.id);
        if (m_bars.empty() && info.count > 0) {
            m_bars.assign(info.count, sBar{});
            m_bars.back() = info.last;
        }
        m_dirty = true;
    }
    SaveSoon();
    return true;
}

void CHistory::SetSymbolRecord(const sSymbolRecord& record)
{
    std::lock_guard lock(m_barLock);
    char code[sizeof record.code];
    std::memcpy(code, m_header.symbol.code, sizeof code);
    m_header.symbol = record;
    std::memcpy(m_header.symbol.code, code, sizeof code);
    m_recordKnown = true;
    SetSymbolId(record.id);
    m_dirty = true;
}

// ---------------------------------------------------------------------------------------------
// Queries

QString CHistory::GetName() const
{
    std::lock_guard nl(m_nameLock);
    return m_name;
}

QString CHistory::GetText1() const
{
    std::lock_guard nl(m_nameLock);
    return m_text1;
}

QString CHistory::GetText2() const
{
    std::lock_guard nl(m_nameLock);
    return m_text2;
}

sSymbolRecord CHistory::GetSymbolRecord() const
{
    std::lock_guard lock(m_barLock);
    return m_header.symbol;
}

void CHistory::GetInfoRecord(sHistoryInfo& out, bool* recordKnown) const
{
    std::lock_guard lock(m_barLock);
    if (recordKnown)
        *recordKnown = m_recordKnown;
    out = sHistoryInfo{};
    out.symbol = m_header.symbol;
    out.period = uint32_t(m_period);
    out.count = uint32_t(m_bars.size());
    if (!m_bars.empty())
        out.last = m_bars.back();
}

std::vector<sBar> CHistory::CopyBars() const
{
    std::lock_guard lock(m_barLock);
    return m_bars;
}

sBarsStamp CHistory::Stamp() const
{
    std::lock_guard lock(m_barLock);
    return {m_revision, m_bars.size()};
}

bool CHistory::CopyNewestBars(const sBarsStamp& since, std::vector<sBar>& out, sBarsStamp& now) const
{
    std::lock_guard lock(m_barLock);
    if (m_revision != since.revision || since.count == 0 || m_bars.size() < since.count)
        return false;
    out.assign(m_bars.begin() + ptrdiff_t(since.count - 1), m_bars.end());
    now = {m_revision, m_bars.size()};
    return true;
}

void CHistory::CopyBarsInto(std::vector<sBar>& out, sBarsStamp* stamp) const
{
    std::lock_guard lock(m_barLock);
    if (stamp)
        *stamp = {m_revision, m_bars.size()};
    out.assign(m_bars.begin(), m_bars.end());
}

void CHistory::ReadBars(const std::function<void(std::span<const sBar>, const sBarsStamp&)>& read) const
{
    std::lock_guard lock(m_barLock);
    read(m_bars, sBarsStamp{m_revision, m_bars.size()});
}

size_t CHistory::GetCount() const
{
    std::lock_guard lock(m_barLock);
    return m_bars.size();
}

bool CHistory::Matches(const QString& name, int32_t period, uint32_t source) const
{
    if (period != m_period || source != m_source)
        return false;
    std::lock_guard nl(m_nameLock);
    return m_name == name;
}

void CHistory::Touch()
{
    m_lastAccess.store(FileTimeNow(), std::memory_order_relaxed);
}

FILETIME CHistory::PreviousQuoteTime() const
{
    std::lock_guard lock(m_barLock);
    return m_prevQuoteTime;
}

int CHistory::SecondsLeft() const
{
    std::lock_guard lock(m_barLock);
    return m_secondsLeft;
}

int CHistory::Direction(int which) const
{
    std::lock_guard lock(m_barLock);
    return which >= 0 && which < 3 ? m_direction[which] : 0;
}

// ---------------------------------------------------------------------------------------------
// Synchronisation

void CHistory::BeginSync()
{
    std::lock_guard lock(m_barLock);
    ++m_revision;  // more than the live bar changed
    m_active.store(false, std::memory_order_release);
    m_requested.store(false, std::memory_order_release);
    m_pending.store(0, std::memory_order_release);
    m_listEnded = false;
    for (sBar& b : m_bars)
        b.flags &= ~kBarConfirmed;
}

bool CHistory::CompareBlock(const sHistoryBlockHead& head, int mode)
{
    if (head.time == 0) {
        {
            std::lock_guard lock(m_barLock);
            ++m_revision;  // more than the live bar changed
            m_listEnded = true;
        }
        FinishSync();
        return true;
    }
    if (!HasData())
        return false;
    const std::optional<uint64_t> bucket = HistoryBucketKey(m_period, head.time);
    uint32_t crc = 0;
    if (bucket) {
        std::lock_guard lock(m_barLock);
        const auto [start, end] = BucketRunLocked(*bucket);
        if (start < end) {
            crc = ComputeCrc32(&m_bars[start], (end - start) * sizeof(sBar));
            for (size_t i = start; i < end; ++i) {
                if (mode == 0)
                    m_bars[i].flags |= kBarConfirmed;
                else
                    m_bars[i].flags &= ~kBarConfirmed;
            }
        }
    }
    return crc == head.crc;
}

std::pair<size_t, size_t> CHistory::BucketRunLocked(uint64_t bucket)
{
    sBucketRuns& c = m_bucketRuns;
    const bool current = c.revision == m_revision && c.count == m_bars.size() &&
                         (m_bars.empty() || (c.first == m_bars.front().time && c.last == m_bars.back().time));
    if (!current) {
        c.runs.clear();
        size_t start = m_bars.size();
        uint64_t key = 0;
        CBucketKeys keys(m_period);
        for (size_t i = 0; i < m_bars.size(); ++i) {
            if (!m_bars[i].IsValid())
                continue;
            const std::optional<uint64_t> k = keys.Key(m_bars[i].time);
            const uint64_t here = k.value_or(~uint64_t(0));
            if (start < m_bars.size() && here == key)
                continue;
            if (start < m_bars.size())
                c.runs.try_emplace(key, start, i);
            start = i;
            key = here;
        }
        if (start < m_bars.size())
            c.runs.try_emplace(key, start, m_bars.size());
        c.count = m_bars.size();
        c.first = m_bars.empty() ? 0 : m_bars.front().time;
        c.last = m_bars.empty() ? 0 : m_bars.back().time;
    }
    ++m_revision;  // more than the live bar changed (the marks); the runs stay as they are
    c.revision = m_revision;
    const auto it = c.runs.find(bucket);
    return it == c.runs.end() ? std::pair<size_t, size_t>{m_bars.size(), m_bars.size()} : it->second;
}

bool CHistory::AddHistoryPart(std::span<const sBar> bars)
{
    int pending = m_pending.load(std::memory_order_acquire);
    do {
        if (pending <= 0)
            return false;
    } while (!m_pending.compare_exchange_weak(pending, pending - 1, std::memory_order_acq_rel));
    m_hasData.store(true, std::memory_order_release);
    {
        std::lock_guard lock(m_barLock);
        ++m_revision;  // more than the live bar changed
        MergePartLocked(bars);
        m_dirty = true;
    }
    FinishSync();
    return true;
}

void CHistory::MergeBar(const sBar& bar)
{
    std::lock_guard lock(m_barLock);
    ++m_revision;  // more than the live bar changed
    MergeLocked(bar);
    m_dirty = true;
}

void CHistory::MergeLocked(const sBar& bar)
{
    sBar b = bar;
    b.flags |= kBarConfirmed;
    if (m_bars.size() == 1 && !m_bars[0].IsValid()) {  // the empty placeholder
        m_bars[0] = b;
        return;
    }
    // Bars are kept in time order: the bar of that time, or the place after every earlier one.
    // A live quote lands on the last bar, so look there first.
    auto it = !m_bars.empty() && m_bars.back().time <= b.time
                  ? m_bars.end() - (m_bars.back().time == b.time ? 1 : 0)
                  : std::lower_bound(m_bars.begin(), m_bars.end(), b.time,
                                     [](const sBar& x, FILETIME t) { return x.time < t; });
    if (it != m_bars.end() && it->time == b.time) {
        *it = b;
        return;
    }
    m_bars.insert(it, b);
    CapLocked();
}

// The part's bars in time order (of two with one time the later, as merging them one at a time
// would keep), merged with the bars in one pass: a part of the oldest bars no longer moves every
// bar once for each of its own.
void CHistory::MergePartLocked(std::span<const sBar> bars)
{
    if (bars.empty())
        return;
    std::vector<sBar> part(bars.begin(), bars.end());
    for (sBar& b : part)
        b.flags |= kBarConfirmed;
    auto earlier = [](const sBar& a, const sBar& b) { return a.time < b.time; };
    if (!std::is_sorted(part.begin(), part.end(), earlier))
        std::stable_sort(part.begin(), part.end(), earlier);
    size_t kept = 0;
    for (size_t i = 0; i < part.size(); ++i) {
        if (kept > 0 && part[kept - 1].time == part[i].time)
            --kept;
        part[kept++] = part[i];
    }
    part.resize(kept);
    if (m_bars.size() == 1 && !m_bars[0].IsValid())  // the empty placeholder
        m_bars.clear();
    if (m_bars.empty() || m_bars.back().time < part.front().time) {
        m_bars.insert(m_bars.end(), part.begin(), part.end());
        CapLocked();
        return;
    }
    // Bars of times the history holds are replaced where they stand (a list synchronised again
    // brings mostly those); only the others are merged in.
    // The part's times rise, so each is looked for from where the one before it was.
    size_t missing = 0;
    auto it = std::lower_bound(m_bars.begin(), m_bars.end(), part.front().time,
                               [](const sBar& x, FILETIME t) { return x.time < t; });
    for (const sBar& b : part) {
        while (it != m_bars.end() && it->time < b.time)
            ++it;
        if (it != m_bars.end() && it->time == b.time)
            *it = b;
        else
            part[missing++] = b;
    }
    part.resize(missing);
    if (!part.empty()) {
        // Merged in place from the newest end: no time is in both, and the history's storage
        // serves again.
        size_t held = m_bars.size(), added = part.size();
        if (held + added > m_bars.capacity())
            m_bars.reserve(held + added);  // exactly: growing by half again would stay with the history
        m_bars.resize(held + added);
        for (size_t out = held + added; added > 0; --out) {
            if (held > 0 && part[added - 1].time < m_bars[held - 1].time)
                m_bars[out - 1] = m_bars[--held];
            else
                m_bars[out - 1] = part[--added];
        }
    }
    CapLocked();
}

void CHistory::AppendBar(const sBar& bar, bool mark)
{
    std::lock_guard lock(m_barLock);
    ++m_revision;  // more than the live bar changed
    m_bars.push_back(bar);
    if (mark)
        m_bars.back().flags |= kBarConfirmed;
    CapLocked();
    m_dirty = true;
}

void CHistory::ReplaceBuiltBars(std::vector<sBar>& bars)
{
    bool newBar = false;
    {
        std::lock_guard lock(m_barLock);
        ++m_revision;  // more than the live bar changed
        const FILETIME lastBefore = m_bars.empty() ? 0 : m_bars.back().time;
        m_bars.swap(bars);
        const bool hasData = !m_bars.empty();
        m_hasData.store(hasData, std::memory_order_release);
        if (hasData) {
            m_prevQuoteTime = m_bars.back().time;
            m_active.store(true, std::memory_order_release);
            newBar = m_bars.back().time != lastBefore;
        }
        m_dirty = true;
    }
    // Rebuilt on every quote of a leg: the file is written when a bar is added, and at the end.
    if (newBar)
        SaveSoon();
}

void CHistory::FinishSync()
{
    {
        std::lock_guard lock(m_barLock);
        ++m_revision;  // more than the live bar changed
        if (!HasData() || PendingCount() > 0 || !m_listEnded)
            return;
        std::erase_if(m_bars, [](const sBar& b) { return !b.IsConfirmed(); });
        for (sBar& b : m_bars)
            b.flags &= ~kBarConfirmed;
        m_prevQuoteTime = m_bars.empty() ? 0 : m_bars.back().time;
        // One finish per list: only the next list's end block arms it again.
        m_listEnded = false;
        m_active.store(true, std::memory_order_release);
        m_requested.store(false, std::memory_order_release);
        m_dirty = true;
    }
    SaveSoon();
}

} // namespace kh

/*
 * Turns a symbol's ticks into bars whose volume is split by price level, and merges, loads and
 * saves those bars. A tick is appended to the recorder first; Build then reads the points it has
 * not consumed yet, and one that passes the filter opens a bar through StartBar or widens the last
 * one through ExtendBar. Bars from the server or a file arrive parsed and go into the list
 * directly. Build, merge and load each leave m_barBytes matching the bars and end in Publish,
 * which trims the list to the file limit and makes the new count visible.
 */
#include "core/profiles/dhistory.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QDir>
#include <QFileInfo>

#include "platform/atomicfile.h"

namespace kh {

// ---------------------------------------------------------------- recorder

void sSymbolTicks::AddTick(float price, int32_t volume, int32_t side, FILETIME time)
{
    m_points.push_back({time, double(price), volume, side});
    m_lastPrice = price;
    // Moving m_first along with the drop keeps the numbers of the remaining points unchanged, and
    // histories resume by number. After 1,000,001 ticks Begin is 1 and End is 1,000,001.
    if (m_points.size() > kMaxPoints) {
        m_points.pop_front();
        ++m_first;
    }
}

const sTickPoint* sSymbolTicks::GetAt(uint64_t index) const
{
    return index >= m_first && index < End() ? &m_points[size_t(index - m_first)] : nullptr;
}

// ---------------------------------------------------------------- footprint history

CDHistory::CDHistory(const QString& name, int32_t period, float step, int32_t filter)
    : m_name(name), m_period(std::max(period, 1)), m_filter(filter), m_step(step)
{
}

bool CDHistory::Matches(const QString& name, int32_t period, float step, int32_t filter) const
{
    return name == m_name && period == m_period && filter == m_filter && std::fabs(step - m_step) < 0.00005f;
}

uint64_t CDHistory::Slot(FILETIME t, int32_t period)
{
    const uint64_t days = t / kFileTimePerDay;
    const uint64_t weekDay = (days + 1) % 7;  // 1601-01-01 was a Monday; Sunday is 0
    const uint64_t second = t / kFileTimePerSecond % 86400;
    // Monday 09:30 at period 60 gives (2 * 86400 + 34200) / 3600 = 57. Sunday starts at 86400 and
    // Saturday at 604800, so the numbers rise from Sunday to Saturday.
    return ((weekDay + 1) * 86400 + second) / (uint64_t(std::max(period, 1)) * 60);
}

void CDHistory::CountFileBytes()
{
    m_barBytes = 0;
    for (const sDHistoryBar& b : m_bars)
        m_barBytes += BarRecordSize(b);
}

void CDHistory::Publish()
{
    // Kept up by every change of the bars, so a tick costs no walk over them.
    size_t drop = 0;
    // m_barBytes must already match the bars here. The sizes are subtracted first and the bars
    // erased in one go, so the vector shifts once; pointers from GetBarAt do not survive that.
    while (kDHistoryHeaderSize + m_barBytes > m_fileLimit && drop < m_bars.size())
        m_barBytes -= BarRecordSize(m_bars[drop++]);
    m_bars.erase(m_bars.begin(), m_bars.begin() + ptrdiff_t(drop));
    m_barCount.store(int(m_bars.size()), std::memory_order_release);
}

void CDHistory::StartBar(const sTickPoint& p, float price, int32_t level)
{
    sDHistoryBar& b = m_bars.emplace_back();
    b.lowest = b.highest = level;
    b.open = b.close = b.low = b.high = price;
    b.time = p.time;
    b.largest = p.volume > 1 ? p.volume : 1;
    // With one level, levels.size() equals highest - lowest + 1 from the start, the rule ExtendBar
    // indexes by.
    b.levels.push_back(p.side == 1 ? sPriceLevelVolume{p.volume, 0} : sPriceLevelVolume{0, p.volume});
    m_barBytes += BarRecordSize(b);
}

bool CDHistory::ExtendBar(sDHistoryBar& b, const sTickPoint& p, float price, int32_t level)
{
    // Checked before any change, so a refused point leaves the bar as it was. The 64-bit sum keeps
    // levels near the int32 limits from overflowing.
    if (int64_t(std::max(b.highest, level)) - std::min(b.lowest, level) + 1 > kMaxProfileLevels)
        return false;
    const size_t before = BarRecordSize(b);
    // The array grows at the end the price moved to: a bar of 100..102 gets 3 levels above for
    // level 105, or 2 in front for level 98. Levels passed over stay at zero, and lowest has to
    // move with the insert because the index below is level - lowest.
    if (level > b.highest) {
        b.levels.resize(b.levels.size() + size_t(int64_t(level) - b.highest));
        b.highest = level;
    } else if (level < b.lowest) {
        b.levels.insert(b.levels.begin(), size_t(int64_t(b.lowest) - level), sPriceLevelVolume{});
        b.lowest = level;
    }
    m_barBytes += BarRecordSize(b) - before;
    b.high = std::max(b.high, price);
    b.low = std::min(b.low, price);
    b.close = price;
    sPriceLevelVolume& l = b.levels[size_t(level - b.lowest)];
    if (p.side == 1)
        l.up = SaturatingAdd(l.up, p.volume);
    else
        l.down = SaturatingAdd(l.down, p.volume);
    if (l.Volume() > b.largest)
        b.largest = int32_t(std::min<int64_t>(l.Volume(), std::numeric_limits<int32_t>::max()));
    return true;
}

void CDHistory::Build()
{
    std::lock_guard lock(m_lock);
    // The first build starts from nothing unless a load or merge has cleared the flag; their bars
    // then stay and new ticks continue them.
    if (m_reset) {
        m_reset = false;
        m_bars.clear();
        m_barBytes = 0;
        m_processed = 0;
    }
    if (m_recorder) {
        const FILETIME periodLength = FILETIME(m_period) * 60 * kFileTimePerSecond;
        const uint64_t end = m_recorder->End();
        // Points the recorder dropped before they were read are passed over, so GetAt does not
        // return null in the loop.
        for (uint64_t i = std::max(m_processed, m_recorder->Begin()); i < end; ++i) {
            // Advanced before the checks, so a point that is filtered out or has no level is not
            // looked at again.
            m_processed = i + 1;
            const sTickPoint& p = *m_recorder->GetAt(i);
            if (p.volume < m_filter)
                continue;
            const float price = float(p.price);
            const std::optional<int32_t> level = LevelOf(price, m_step);
            if (!level)
                continue;
            // Slots repeat every week: a tick a period or more after the bar's first one
            // starts a bar of its own even in the same slot.
            if (m_bars.empty() || Slot(p.time, m_period) != Slot(m_bars.back().time, m_period)
                || p.time >= m_bars.back().time + periodLength)
                StartBar(p, price, *level);
            else if (!ExtendBar(m_bars.back(), p, price, *level))
                continue;
            m_lastPrice = price;
        }
    }
    Publish();
}

bool CDHistory::MergeServerBars(std::span<const uint8_t> payload, QString* error)
{
    // Parsed before the lock is taken, so readers do not wait for the parsing.
    std::optional<std::vector<sDHistoryBar>> bars = ParseRecorderBars(payload, error);
    if (!bars)
        return false;
    std::lock_guard lock(m_lock);
    if (!bars->empty()) {
        const FILETIME first = bars->front().time;
        // Own bars at 09:00, 10:00 and 11:00 with received bars from 10:00 on leave only 09:00
        // before the append.
        std::erase_if(m_bars, [first](const sDHistoryBar& b) { return b.time >= first; });
        for (sDHistoryBar& b : *bars) {
            m_lastPrice = b.close;
            m_bars.push_back(std::move(b));
        }
        CountFileBytes();
    }
    // The points already counted stay counted: the recorder is not read again.
    m_reset = false;
    Publish();
    return true;
}

FILETIME CDHistory::GetLastBarTime() const
{
    std::lock_guard lock(m_lock);
    return m_bars.empty() ? 0 : m_bars.back().time;
}

const sDHistoryBar* CDHistory::GetBarAt(int i) const
{
    return i >= 0 && size_t(i) < m_bars.size() ? &m_bars[size_t(i)] : nullptr;
}

sDHistoryBar* CDHistory::GetBarAt(int i)
{
    return i >= 0 && size_t(i) < m_bars.size() ? &m_bars[size_t(i)] : nullptr;
}

bool CDHistory::LoadBytes(std::span<const uint8_t> bytes, QString* error)
{
    std::optional<sDHistoryFileData> d = ParseDHistoryFile(bytes, error);
    if (!d)
        return false;
    std::lock_guard lock(m_lock);
    m_bars = std::move(d->bars);
    CountFileBytes();
    m_lastPrice = d->lastPrice;
    // Cleared so that the next Build adds to the loaded bars instead of wiping them.
    m_reset = false;
    Publish();
    return true;
}

CDHistory::LoadResult CDHistory::Load(QString* error)
{
    return LoadIntradayFile<LoadResult>(m_path, error, [this](std::span<const uint8_t> bytes, QString* why) {
        return LoadBytes(bytes, why);
    });
}

QByteArray CDHistory::FileBytes() const
{
    std::lock_guard lock(m_lock);
    return DHistoryFileBytes(m_lastPrice, m_bars);
}

bool CDHistory::Save(QString* error) const
{
    if (m_path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // FileBytes holds the lock only while it turns the bars into bytes; the disk write runs
    // without it and does not hold up Build.
    return WriteFileAtomically(m_path, FileBytes(), error);
}

} // namespace kh

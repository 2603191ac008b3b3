/*
 * Builds a histogram of volume by price, one tick at a time. AddTick turns a price into a level,
 * widens the level array when needed, adds the volume and lets Rerank move that level up the
 * ranking; a new trading day goes through StartNew instead. The ranking lists positions in the
 * levels and m_rankOf is its inverse, so the three must change together. Server messages and files
 * put in new data through Replace. Changes only mark the value area stale; UpdateValueArea works
 * it out on the next read.
 */
#include "core/profiles/dayprofile.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFileInfo>

#include "core/symbols/symbol.h"
#include "platform/atomicfile.h"

namespace kh {

CDayProfile::CDayProfile(const QString& name, float step) : m_name(name.left(kMaxNameLength)), m_step(step) {}

bool CDayProfile::Matches(const QString& name, float step) const
{
    return name == m_name && std::fabs(step - m_step) < kStepTolerance;
}

int64_t CDayProfile::TradingDay(FILETIME t) const
{
    return m_symbol ? m_symbol->GetTradingDay(t) : int64_t(t / kFileTimePerDay);
}

void CDayProfile::AddTick(float price, int32_t volume, int32_t side, FILETIME time)
{
    const std::optional<int32_t> level = LevelOf(price, m_step);
    if (!level)
        return;
    const int32_t n = *level;
    // Later ticks do not change m_data.time, so the comparison is with the day the profile was
    // started or loaded with.
    if (!m_reset && TradingDay(time) != TradingDay(m_data.time))
        m_reset = true;
    if (m_reset) {
        StartNew(price, n, volume, side, time);
        m_valueAreaStale = true;
        return;
    }
    // Checked before anything changes, so a refused tick leaves the profile as it was. The 64-bit
    // arithmetic keeps the difference of two far-apart levels from overflowing.
    if (int64_t(std::max(m_data.highest, n)) - std::min(m_data.lowest, n) + 1 > kMaxProfileLevels)
        return;

    m_data.totalVolume += float(volume);
    if (n > m_data.highest) {
        // New levels above rank last, nearest first, until their volume moves them up.
        const size_t added = size_t(int64_t(n) - m_data.highest);
        for (size_t i = 0; i < added; ++i) {
            const int32_t pos = int32_t(m_data.levels.size());
            m_data.levels.emplace_back();
            m_rankOf.push_back(int32_t(m_data.ranking.size()));
            m_data.ranking.push_back(pos);
        }
        m_data.highest = n;
    } else if (n < m_data.lowest) {
        // New levels below shift every position up and rank last, nearest first.
        const int32_t added = int32_t(int64_t(m_data.lowest) - n);
        // With levels 8 to 10 and a tick at 6, two empty levels go in front: old position 0
        // becomes 2, and 1 then 0 join the end of the ranking. Every old position has moved, so
        // the index is rebuilt whole.
        m_data.levels.insert(m_data.levels.begin(), size_t(added), sPriceLevelVolume{});
        for (int32_t& pos : m_data.ranking)
            pos += added;
        for (int32_t pos = added - 1; pos >= 0; --pos)
            m_data.ranking.push_back(pos);
        m_data.lowest = n;
        RebuildRankIndex();
    }
    m_data.high = std::max(m_data.high, price);
    m_data.low = std::min(m_data.low, price);
    m_data.last = price;

    const int32_t k = n - m_data.lowest;
    sPriceLevelVolume& l = m_data.levels[size_t(k)];
    if (side == 1)
        l.up = SaturatingAdd(l.up, volume);
    else
        l.down = SaturatingAdd(l.down, volume);
    if (float(l.Volume()) > m_data.largest)
        m_data.largest = float(l.Volume());
    Rerank(k);
    m_valueAreaStale = true;
}

void CDayProfile::StartNew(float price, int32_t level, int32_t volume, int32_t side, FILETIME time)
{
    m_data.levels.assign(1, side == 1 ? sPriceLevelVolume{volume, 0} : sPriceLevelVolume{0, volume});
    m_data.ranking.assign(1, 0);
    m_rankOf.assign(1, 0);
    m_data.open = m_data.last = m_data.low = m_data.high = price;
    m_data.time = time;
    m_data.lowest = m_data.highest = level;
    // A first tick without positive volume gives 1, so `largest` starts above zero.
    m_data.largest = volume > 0 ? float(volume) : 1.0f;
    m_data.totalVolume = float(volume);
    m_reset = false;
}

void CDayProfile::Rerank(int32_t position)
{
    // Walks only toward the front, so it relies on the volume not having shrunk. With volumes 5,
    // 9, 7 the ranking is 1, 2, 0; when position 0 grows to 8 it passes position 2 and stops
    // behind position 1, giving 1, 0, 2. The moved level's own rank is stored once, at the end.
    const int64_t volume = m_data.levels[size_t(position)].Volume();
    int32_t r = m_rankOf[size_t(position)];
    // Strictly below: levels of equal volume keep their order.
    while (r > 0 && m_data.levels[size_t(m_data.ranking[size_t(r - 1)])].Volume() < volume) {
        const int32_t above = m_data.ranking[size_t(r - 1)];
        m_data.ranking[size_t(r - 1)] = position;
        m_data.ranking[size_t(r)] = above;
        m_rankOf[size_t(above)] = r;
        --r;
    }
    m_rankOf[size_t(position)] = r;
}

void CDayProfile::RebuildRankIndex()
{
    m_rankOf.assign(m_data.levels.size(), 0);
    for (size_t i = 0; i < m_data.ranking.size(); ++i)
        m_rankOf[size_t(m_data.ranking[i])] = int32_t(i);
}

void CDayProfile::UpdateValueArea() const
{
    if (!m_valueAreaStale)
        return;
    m_valueAreaStale = false;
    const std::vector<int32_t>& ranking = m_data.ranking;
    if (ranking.empty())
        return;
    // With volumes 10, 50, 5, 35 the threshold is 68. The walk starts at position 1 with 50, heads
    // for 3, picks up 5 on the way at 2, then 35: 90 is enough, and the band is 1..3.
    const double threshold = double(m_data.totalVolume * kValueAreaShare);
    auto volume = [this](int32_t pos) { return m_data.levels[size_t(pos)].Volume(); };
    // The walk from ranked level to ranked level counts every level it passes, so the counted
    // levels are always the band lo..hi; passing through the band adds nothing.
    int32_t pos = ranking[0], lo = pos, hi = pos;
    int64_t accumulated = volume(pos);
    bool complete = false;
    for (size_t i = 1; i < ranking.size() && !complete; ++i) {
        const int32_t target = ranking[i];
        while (pos != target) {
            const int32_t dir = target > pos ? 1 : -1;
            const int32_t next = pos + dir;
            if (next >= lo && next <= hi) {
                if (double(accumulated) >= threshold) {
                    pos = next;
                    complete = true;
                    break;
                }
                // Jumps to the band's edge, or to the target if that is nearer, so levels inside
                // are neither counted twice nor visited one by one.
                pos = dir > 0 ? std::min(target, hi) : std::max(target, lo);
                continue;
            }
            pos = next;
            accumulated += volume(pos);
            (dir > 0 ? hi : lo) = pos;
            if (double(accumulated) >= threshold) {
                complete = true;
                break;
            }
        }
    }
    m_valueLow = lo;
    m_valueHigh = hi;
}

void CDayProfile::Replace(sDayProfileData&& data)
{
    m_data = std::move(data);
    // An empty profile from a file or the server waits for a tick to start it: it has no
    // levels a tick could be added to.
    m_reset = m_data.levels.empty();
    // The ranking came with the data, but its inverse did not and must be made before the next
    // tick calls Rerank.
    RebuildRankIndex();
    m_valueAreaStale = true;
}

bool CDayProfile::ApplyServerProfile(std::span<const uint8_t> payload, QString* error)
{
    std::optional<sDayProfileData> p = ParseDayProfileMessage(payload, error);
    if (!p)
        return false;
    Replace(std::move(*p));
    return true;
}

bool CDayProfile::LoadBytes(std::span<const uint8_t> bytes, QString* error)
{
    std::optional<sDayProfileData> p = ParseDayProfileFile(bytes, error);
    if (!p)
        return false;
    Replace(std::move(*p));
    return true;
}

CDayProfile::LoadResult CDayProfile::Load(QString* error)
{
    return LoadIntradayFile<LoadResult>(m_path, error, [this](std::span<const uint8_t> bytes, QString* why) {
        return LoadBytes(bytes, why);
    });
}

QByteArray CDayProfile::FileBytes() const
{
    return DayProfileFileBytes(m_data);
}

bool CDayProfile::Save(QString* error) const
{
    // An empty path means there is no file; this returns false without setting `error`.
    if (m_path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return WriteFileAtomically(m_path, FileBytes(), error);
}

} // namespace kh

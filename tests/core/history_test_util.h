#pragma once
// Shared pieces of the history tests: times, bars, sessions, and the server's side of a
// synchronisation (blocks with CRCs and zero-run-coded records) built by hand.

#include <cstring>
#include <map>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include <QString>

#include "tests/support/temp_env.h"
#include "core/kit/helpers.h"
#include "core/history/history.h"
#include "platform/codepage.h"

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kh::test {

inline FILETIME T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return UtcTime(y, mo, d, h, mi, s);
}

inline sBar Bar(FILETIME time, float price, uint32_t flags = kBarValid)
{
    sBar b{};
    b.time = time;
    b.open1 = b.high1 = b.low1 = b.close1 = price;
    for (int i = 0; i < 4; ++i)
        b.SetSecond(i, price + 0.5f);
    b.volume = 1;
    b.ticks = 1;
    b.flags = flags;
    return b;
}

inline sSymbolRecord Record(uint32_t id, const char* name, int sh = 0, int sm = 0, int eh = 23, int em = 59)
{
    sSymbolRecord r{};
    r.id = id;
    std::strncpy(r.code, name, sizeof r.code - 1);
    r.decimals = 2;
    r.startHour = uint16_t(sh);
    r.startMinute = uint16_t(sm);
    r.endHour = uint16_t(eh);
    r.endMinute = uint16_t(em);
    return r;
}

// A history that builds live bars: synchronised once with `seed` as the server's bars.
inline void Activate(CHistory& h, const std::vector<sBar>& seed = {})
{
    h.BeginSync();
    h.AddPending();
    ASSERT_TRUE(h.AddHistoryPart(seed));
    sHistoryBlockHead end{};
    h.CompareBlock(end, 0);
    ASSERT_TRUE(h.IsActive());
}

inline bool SameBytes(const sBar& a, const sBar& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Zero-run coding as the server sends it: a run of k zeros becomes 00 k (k <= 255).
inline std::vector<uint8_t> EncodeZeroRuns(const uint8_t* p, size_t n)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n;) {
        if (p[i]) {
            out.push_back(p[i++]);
            continue;
        }
        size_t k = 0;
        while (i < n && p[i] == 0 && k < 255) {
            ++i;
            ++k;
        }
        out.push_back(0);
        out.push_back(uint8_t(k));
    }
    return out;
}

inline void PutName(std::vector<uint8_t>& out, const char* name, size_t width = 32)
{
    std::vector<uint8_t> field(width, 0);
    std::memcpy(field.data(), name, std::min(std::strlen(name), width - 1));
    out.insert(out.end(), field.begin(), field.end());
}

template <class T>
void Put(std::vector<uint8_t>& out, T v)
{
    uint8_t b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    out.insert(out.end(), b, b + sizeof v);
}

// Message 29: head and source.
inline std::vector<uint8_t> BlockPayload(const char* name, int32_t period, FILETIME time, uint32_t crc, uint32_t source = 0)
{
    std::vector<uint8_t> p;
    PutName(p, name);
    Put(p, uint32_t(period));
    Put(p, time);
    Put(p, crc);
    Put(p, source);
    return p;
}

// Message 35: head, count, coded bars, source, a trailing word.
inline std::vector<uint8_t> RecordsPayload(const char* name, int32_t period, const std::vector<sBar>& bars,
                                           uint32_t source = 0, FILETIME headTime = 0)
{
    std::vector<uint8_t> p;
    PutName(p, name);
    Put(p, uint32_t(period));
    Put(p, headTime);
    Put(p, uint32_t(bars.size()));
    const auto coded = EncodeZeroRuns(reinterpret_cast<const uint8_t*>(bars.data()), bars.size() * sizeof(sBar));
    p.insert(p.end(), coded.begin(), coded.end());
    Put(p, source);
    Put(p, uint32_t(0));
    return p;
}

// The server's view of one history: its bars by bucket, in time order.
struct ServerHistory {
    const char* name;
    int32_t period;
    std::vector<sBar> bars;

    std::map<uint64_t, std::vector<sBar>> Buckets() const
    {
        std::map<uint64_t, std::vector<sBar>> out;
        for (const sBar& b : bars)
            out[*HistoryBucketKey(period, b.time)].push_back(b);
        return out;
    }
    static uint32_t Crc(const std::vector<sBar>& bucket)
    {
        return ComputeCrc32(bucket.data(), bucket.size() * sizeof(sBar));
    }
    // One block per bucket with the time of its first bar, then the end of the list.
    std::vector<std::vector<uint8_t>> Blocks(uint32_t source = 0) const
    {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& [key, bucket] : Buckets())
            out.push_back(BlockPayload(name, period, bucket.front().time, Crc(bucket), source));
        out.push_back(BlockPayload(name, period, 0, 0, source));
        return out;
    }
    // Message 35 answering a request 24 for the bucket of `head`.
    std::vector<uint8_t> Answer(std::span<const uint8_t, 48> head, uint32_t source = 0) const
    {
        FILETIME t;
        std::memcpy(&t, head.data() + 36, 8);
        const uint64_t key = *HistoryBucketKey(period, t);
        std::vector<sBar> bucket;
        for (const sBar& b : bars)
            if (*HistoryBucketKey(period, b.time) == key)
                bucket.push_back(b);
        return RecordsPayload(name, period, bucket, source, t);
    }
};

} // namespace kh::test

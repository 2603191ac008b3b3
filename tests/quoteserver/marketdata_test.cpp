// The server's ticker records (63), day profiles (84), footprint bars (85), the refusal of
// tick data (82) and history snapshots (24), decoded by the test itself.

#include "wire_helpers.h"

#include "quoteserver/catalogue.h"
#include "quoteserver/history.h"
#include "quoteserver/intraday.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>

using namespace kh::test;
using namespace kh::test::wire;
using kh::RecordWriter;

namespace {

constexpr int64_t kMonday = 1717372800;  // 2024-06-03 00:00:00 UTC
// Message 60 carries its time as 32-bit seconds counted from this base. The base is itself in
// seconds since 1601, so the sum times ten million is a FILETIME.
constexpr uint64_t k60Epoch = 12'772'080'000ull;

// A FILETIME counts 100 ns units from 1601: dividing by ten million gives whole seconds, dropping
// the fraction, and the subtraction moves the origin to 1970.
int64_t UnixOf(uint64_t ft) { return int64_t(ft / 10'000'000ull) - kUnixToFileTimeSeconds; }

// Lets a float echoed by the server be compared bit for bit, without any tolerance.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// 108550 units with 5 decimals become 1.0855. The division is done in double and rounded to float
// once; the results feed exact comparisons, so a different rounding order could fail them.
float Decimal(int64_t units, uint32_t decimals) { return float(double(units) / std::pow(10.0, double(decimals))); }

// ---------------------------------------------------------------------------------------------
// Ticker records

struct Minutes {
    std::array<float, 1440> v{};
};

// Expects a message 63 payload: a 4-byte symbol id, then 1440 floats, one for each minute of the
// day. The caller checks the size before calling.
Minutes MinuteValues(const Bytes& p)
{
    Minutes m;
    for (size_t i = 0; i < 1440; ++i)
        m.v[i] = F32(p, 4 + 4 * i);
    return m;
}

// What the live prices of one symbol set: the last price of each UTC minute.
struct Live {
    uint32_t kind = 0;
    float lastFromRecord = 0;  // the price message 5 ends the day so far with
    // Empty until the symbol's first message 63 arrives, which is how the test tells that record
    // from the ones sent at a minute boundary.
    std::optional<Minutes> initial;
    std::map<uint32_t, float> minuteLast;  // minute of the day -> last price sent in it
    // Records received after the first one.
    int boundaries = 0;
};

// 12:34:56 is second 45296 of the day and gives minute 754.
uint32_t MinuteOf(uint64_t ft) { return uint32_t(UnixOf(ft) % 86400 / 60); }

} // namespace

// The server clock starts one second before a boundary, so reading on soon crosses it. The test
// keeps its own account of the last price sent in each minute, from every kind of live message it
// knows, and compares the record that arrives at the boundary with that account.
TEST(QuoteServerTickers, RecordFollowsTheSymbolAndEveryNewMinuteCarriesTheLivePrices)
{
    struct Case {
        const char* name;
        int64_t time;  // --time: one second before a minute boundary
        bool newDay;
    };
    const Case cases[] = {
        {"minute boundary", kMonday + 12 * 3600 - 1, false},
        {"day boundary", kMonday + 86400 - 1, true},
    };
    // Minutes in session: EURUSD all day on Monday; SBER 07:00 to 15:39.
    const std::map<std::string, std::pair<uint32_t, uint32_t>> session = {{"EURUSD", {0, 1439}}, {"SBER", {420, 939}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Client s({"--ticker-records", "--rate", "1000", "--time", QString::number(c.time), "--seed", "3"});
        ASSERT_TRUE(s.loggedIn);
        ASSERT_TRUE(s.client.Send(2, SubscribePayload("EURUSD")));
        ASSERT_TRUE(s.client.Send(2, SubscribePayload("SBER")));
        // 719 in the noon case and 1439 in the midnight case.
        const uint32_t nowMinute = uint32_t(c.time % 86400 / 60);
        std::map<uint32_t, Live> live;
        std::map<uint32_t, std::string> codes;
        std::optional<uint32_t> expectRecordOf;  // message 63 must follow message 5 at once
        // Reading ends once both symbols have had a boundary record. The size is tested first
        // because the two iterators may be dereferenced only when both entries exist. The frame
        // limit stops the loop if a record never comes.
        for (int i = 0; i < 20000 && !(live.size() == 2 && live.begin()->second.boundaries > 0
                                         && std::next(live.begin())->second.boundaries > 0);
             ++i) {
            auto f = s.client.Read();
            ASSERT_TRUE(f);
            const Bytes& p = f->payload;
            const uint32_t id = U32(p, 0);
            // Checked before the type is looked at, so any other frame between a message 5 and its
            // record fails the test, even one for the other symbol.
            if (expectRecordOf) {
                ASSERT_EQ(f->type, 63);
                ASSERT_EQ(id, *expectRecordOf);
                expectRecordOf.reset();
            }
            switch (f->type) {
            case 5: {
                // Message 5 brings the symbol's code along with its id. Later messages carry the
                // id alone, so the code is kept for finding the session hours.
                Live& l = live[id];
                codes[id] = Text(p, 4, 32);
                l.kind = U32(p, 76);
                // The day's last price as a ticker takes it: the mid for quote kind 1.
                l.lastFromRecord = l.kind == 1 ? (F32(p, 380) + F32(p, 396)) * 0.5f : F32(p, 380);
                expectRecordOf = id;
                break;
            }
            case 63: {
                ASSERT_EQ(p.size(), 4u + 1440u * 4u);
                ASSERT_TRUE(live.count(id));
                Live& l = live[id];
                const Minutes m = MinuteValues(p);
                const auto [open, close] = session.at(codes[id]);
                // In the first record a minute has a price exactly when it is in session and has
                // already begun. For SBER at 11:59:59 those are minutes 420 to 719; at 23:59:59
                // they are its whole session, 420 to 939.
                if (!l.initial) {
                    SCOPED_TRACE(codes[id] + " first record");
                    for (uint32_t k = 0; k < 1440; ++k) {
                        const bool priced = k <= nowMinute && k >= open && k <= close;
                        EXPECT_EQ(m.v[k] != 0, priced) << "minute " << k;
                    }
                    // Skipped for SBER in the midnight case, where minute 1439 lies after its last
                    // session minute.
                    if (nowMinute >= open && nowMinute <= close) {
                        EXPECT_EQ(m.v[nowMinute], l.lastFromRecord);
                    }
                    l.initial = m;
                    break;
                }
                SCOPED_TRACE(codes[id] + " record of the next minute");
                ++l.boundaries;
                // After midnight the record describes a day that has just begun, so no minute has
                // a price yet. The break leaves the switch, and reading goes on for the other
                // symbol.
                if (c.newDay) {
                    EXPECT_TRUE(std::all_of(m.v.begin(), m.v.end(), [](float x) { return x == 0; }));
                    break;
                }
                // A minute with live prices must hold the last one sent. The minute that has just
                // begun, 720 in the noon case, may still be empty and is then zero. All others
                // must be unchanged from the first record.
                for (uint32_t k = 0; k < 1440; ++k) {
                    const auto sent = l.minuteLast.find(k);
                    const float expected = sent != l.minuteLast.end() ? sent->second
                        : k == nowMinute + 1                      ? 0
                                                                  : l.initial->v[k];
                    EXPECT_EQ(m.v[k], expected) << "minute " << k;
                }
                // Without a live price in minute 719 the loop above could pass on a record that
                // merely repeats the first one.
                ASSERT_TRUE(l.minuteLast.count(nowMinute)) << "live prices in the subscription's minute";
                break;
            }
            case 2:
                // Assigning through the map overwrites the earlier price of the same minute, which
                // leaves the last one sent. The value is the mid of the two prices, as for quote
                // kind 1 above.
                live[id].minuteLast[MinuteOf(U64(p, 12))] = (F32(p, 4) + F32(p, 8)) * 0.5f;
                break;
            case 60: {
                // One number packs three fields in decimal digits: the last digit is the number of
                // decimals, the three before it the spread, the rest the base price. 1085500125
                // gives 5 decimals, spread 12 and base 108550, so the prices are 1.08550 and
                // 1.08562.
                const uint32_t v = U32(p, 4);
                const uint32_t d = v % 10, base = v / 10000, spread = v / 10 % 1000;
                const uint64_t t = (U32(p, 8) + k60Epoch) * 10'000'000ull;
                live[id].minuteLast[MinuteOf(t)] = (Decimal(base, d) + Decimal(base + spread, d)) * 0.5f;
                break;
            }
            case 8:
                live[id].minuteLast[MinuteOf(U64(p, 12))] = F32(p, 4);
                break;
            default:
                // In these types the price is taken eight bytes before the end of the payload, so
                // one line serves them whatever their length.
                if (f->type >= 71 && f->type <= 78)
                    live[id].minuteLast[MinuteOf(U64(p, 4))] = F32(p, p.size() - 8);
                break;
            }
        }
        ASSERT_EQ(live.size(), 2u);
        // Exactly one: a symbol that got a second boundary record while the other was still
        // waiting for its first would show 2 here.
        for (const auto& [id, l] : live)
            EXPECT_EQ(l.boundaries, 1) << codes[id];
    }
}

// With the rate at 0 no price messages are expected between the answers, so the whole list of
// types can be compared and a surplus message fails as well as a missing one.
TEST(QuoteServerTickers, ARepeatedSubscriptionGetsTheRecordAgainAndNoneWithoutTheOption)
{
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "--ticker-records" : "default");
        Client s(on ? QStringList{"--ticker-records", "--rate", "0"} : QStringList{"--rate", "0"});
        ASSERT_TRUE(s.loggedIn);
        ASSERT_TRUE(s.client.Send(2, SubscribePayload("GAZP")));
        ASSERT_TRUE(s.client.Send(2, SubscribePayload("GAZP")));
        std::vector<uint16_t> types;
        for (const Frame& f : UntilPing(s.client, 77))
            types.push_back(f.type);
        const std::vector<uint16_t> expected = on ? std::vector<uint16_t>{5, 63, 5, 63} : std::vector<uint16_t>{5, 5};
        EXPECT_EQ(types, expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Day profiles and footprint bars

namespace {

// The small addition keeps a price that lies on a level from dropping to the one below through
// float rounding: 0.7f / 0.1f is about 6.9999998, which would floor to 6 and not 7.
int32_t Level(float price, float step) { return int32_t(std::floor(double(price) / double(step) + 0.001)); }

struct Profile {
    Bytes raw;
    float total, open, last, low, high, largest;
    int32_t lowest, highest;
    uint64_t time;
    std::vector<std::array<int32_t, 3>> entries;  // up, down, ranking entry
};

// The size must be exactly 100 bytes plus 12 for each entry, and the length test comes first so
// that the count at offset 96 can be read. A wrong size or type gives nullopt; a wrong header
// field is reported as a failure but parsing goes on.
std::optional<Profile> ParseProfile(const Frame& f, std::string_view symbol, float step)
{
    const Bytes& p = f.payload;
    if (f.type != 84 || p.size() < 100 || p.size() != 100 + 12 * size_t(U32(p, 96)))
        return std::nullopt;
    EXPECT_EQ(Slice(p, 0, 32), Field(symbol, 32));
    EXPECT_EQ(U32(p, 32), Bits(step));
    EXPECT_EQ(Slice(p, 36, 8), Bytes(8, 0));
    // The braces fill the members in the order they are declared, not in wire order. Reordering
    // the members of the struct would silently swap values of the same type.
    Profile r{p, F32(p, 44), F32(p, 64), F32(p, 68), F32(p, 72), F32(p, 76), F32(p, 80), I32(p, 48), I32(p, 52),
              U64(p, 88), {}};
    for (size_t i = 0; i < U32(p, 96); ++i)
        r.entries.push_back({I32(p, 100 + 12 * i), I32(p, 104 + 12 * i), I32(p, 108 + 12 * i)});
    return r;
}

struct Bar {
    int32_t lowest, highest, largest;
    uint32_t reserved;
    float open, close, low, high, volume, delta;
    uint64_t time;
    std::vector<std::pair<int32_t, int32_t>> levels;
    // Compares every field, levels included, with exact float equality; the resume test relies on
    // this to compare whole runs of bars.
    bool operator==(const Bar&) const = default;
};

// The bars of every message 85 among the frames; each message's header is checked and its
// records must fill it exactly.
std::optional<std::vector<Bar>> ParseBars(const std::vector<Frame>& frames, std::string_view symbol, uint32_t period,
                                          float step, uint32_t filter)
{
    std::vector<Bar> bars;
    int messages = 0;
    for (const Frame& f : frames) {
        if (f.type != 85)
            continue;
        ++messages;
        const Bytes& p = f.payload;
        if (p.size() < 72)
            return std::nullopt;
        EXPECT_EQ(Slice(p, 0, 32), Field(symbol, 32));
        EXPECT_EQ(U32(p, 32), period);
        EXPECT_EQ(U32(p, 36), Bits(step));
        EXPECT_EQ(U32(p, 48), filter);
        EXPECT_EQ(Slice(p, 40, 8), Bytes(8, 0));
        EXPECT_EQ(Slice(p, 52, 16), Bytes(16, 0));
        size_t at = 72;
        // A bar is 52 fixed bytes, the last four giving its number of levels, followed by 8 bytes
        // for each level. Both parts are measured against the payload before they are read.
        for (uint32_t n = U32(p, 68); n > 0; --n) {
            if (p.size() < at + 52)
                return std::nullopt;
            Bar b{I32(p, at), I32(p, at + 4), I32(p, at + 8), U32(p, at + 12), F32(p, at + 16), F32(p, at + 20),
                  F32(p, at + 24), F32(p, at + 28), F32(p, at + 32), F32(p, at + 36), U64(p, at + 40), {}};
            const size_t k = U32(p, at + 48);
            at += 52;
            if (p.size() < at + 8 * k)
                return std::nullopt;
            for (size_t i = 0; i < k; ++i, at += 8)
                b.levels.emplace_back(I32(p, at), I32(p, at + 4));
            bars.push_back(std::move(b));
        }
        if (at != p.size())
            return std::nullopt;
    }
    // No message 85 at all is nullopt, while a message announcing zero bars gives an empty list,
    // so callers can tell silence from an empty answer.
    if (messages == 0)
        return std::nullopt;
    return bars;
}

// 40 bytes: the symbol padded to 32, the step and a zero word.
Bytes ProfileRequest(std::string_view symbol, float step)
{
    RecordWriter w;
    w.Bytes(Field(symbol, 32).data(), 32).F32(step).U32(0);
    return w.Data();
}

// 56 bytes. The tests pass 0 as the last bar to get every bar and 0 as the filter to keep every
// tick.
Bytes FootprintRequest(std::string_view symbol, uint32_t period, float step, uint64_t lastBar, uint32_t filter)
{
    RecordWriter w;
    w.Bytes(Field(symbol, 32).data(), 32).U32(period).F32(step).U64(lastBar).U32(filter).U32(0);
    return w.Data();
}

// Sends one request and returns the frames that UntilPing collects. Each call uses a new stamp,
// the first being 1001, so that calls can be told apart. An empty list means that nothing came or
// that the send failed.
std::vector<Frame> Ask(FeedClient& c, uint16_t type, const Bytes& payload)
{
    static uint64_t stamp = 1000;
    if (!c.Send(type, payload))
        return {};
    return UntilPing(c, ++stamp);
}

// Any second frame makes the result nullopt, so a profile must arrive alone and in one piece.
std::optional<Profile> AskProfile(FeedClient& c, std::string_view symbol, float step)
{
    const auto frames = Ask(c, 63, ProfileRequest(symbol, step));
    if (frames.size() != 1)
        return std::nullopt;
    return ParseProfile(frames[0], symbol, step);
}

// The same arguments build the request and go to the parser, which checks that every message 85
// repeats them in its header. Frames of other types are skipped.
std::optional<std::vector<Bar>> AskBars(FeedClient& c, std::string_view symbol, uint32_t period, float step,
                                        uint64_t lastBar, uint32_t filter)
{
    return ParseBars(Ask(c, 64, FootprintRequest(symbol, period, step, lastBar, filter)), symbol, period, step,
                     filter);
}

// The weekly slot of a footprint bar, as the terminal computes it (Sunday = weekday 0).
uint64_t Slot(uint64_t ft, uint32_t period)
{
    const int64_t unix = UnixOf(ft);
    const int64_t weekDay = (unix / 86400 + 4) % 7;  // 1970-01-01 was a Thursday
    // Monday 10:01 with period 5 is (2 * 86400 + 36060) / 300 = slot 696. The number depends on
    // the weekday and time alone, so it comes back every week.
    return uint64_t((weekDay + 1) * 86400 + unix % 86400) / (uint64_t(period) * 60);
}

// Checks a profile against itself: totals, ranking and price range must all follow from its
// entries. A failed ASSERT here leaves this function but not the calling test.
void CheckProfileShape(const Profile& p, float step)
{
    // There is one entry for each level from lowest to highest, also for levels without volume; an
    // entry's index is its distance from the lowest level.
    ASSERT_EQ(p.entries.size(), size_t(p.highest - p.lowest + 1));
    int64_t total = 0, largest = 0;
    std::vector<int32_t> ranking;
    for (const auto& e : p.entries) {
        EXPECT_GE(e[0], 0);
        EXPECT_GE(e[1], 0);
        total += e[0] + e[1];
        largest = std::max<int64_t>(largest, e[0] + e[1]);
        ranking.push_back(e[2]);
    }
    // The sum is kept in integers and converted to float once, so no rounding builds up over the
    // entries.
    EXPECT_EQ(p.total, float(total));
    EXPECT_EQ(p.largest, float(largest));
    // The ranking: every position once, largest volume first, equal volumes in level order.
    std::vector<int32_t> sorted = ranking;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> positions(p.entries.size());
    std::iota(positions.begin(), positions.end(), 0);
    // Must hold before the loop below, which uses the ranking's numbers as indexes into the
    // entries.
    ASSERT_EQ(sorted, positions);
    auto volume = [&](int32_t pos) { return p.entries[size_t(pos)][0] + p.entries[size_t(pos)][1]; };
    // Volumes 5, 9, 9 must be ranked 1, 2, 0: the two equal ones keep their level order and the
    // smallest comes last.
    for (size_t i = 1; i < ranking.size(); ++i) {
        EXPECT_GE(volume(ranking[i - 1]), volume(ranking[i]));
        if (volume(ranking[i - 1]) == volume(ranking[i])) {
            EXPECT_LT(ranking[i - 1], ranking[i]);
        }
    }
    EXPECT_EQ(Level(p.low, step), p.lowest);
    EXPECT_EQ(Level(p.high, step), p.highest);
    for (float x : {p.open, p.last}) {
        EXPECT_GE(x, p.low);
        EXPECT_LE(x, p.high);
    }
}

void CheckBarShape(const Bar& b, float step)
{
    ASSERT_EQ(b.levels.size(), size_t(b.highest - b.lowest + 1));
    // The largest level volume starts from 1, so a bar whose levels are all zero must still report
    // 1.
    int64_t up = 0, down = 0, largest = 1;
    for (const auto& [u, d] : b.levels) {
        up += u;
        down += d;
        largest = std::max<int64_t>(largest, int64_t(u) + d);
    }
    // Levels (3, 1) and (0, 4) give a largest of 4, a volume of 8 and a delta of -2.
    EXPECT_EQ(b.largest, largest);
    EXPECT_EQ(b.volume, float(up + down));
    EXPECT_EQ(b.delta, float(up - down));
    EXPECT_EQ(b.reserved, 0u);
    EXPECT_EQ(Level(b.low, step), b.lowest);
    EXPECT_EQ(Level(b.high, step), b.highest);
    for (float x : {b.open, b.close}) {
        EXPECT_GE(x, b.low);
        EXPECT_LE(x, b.high);
    }
}

// Noon on Monday with no live prices and a fixed seed, which makes the answers repeatable. The
// seed test looks up "--seed" in this list and replaces the entry after it.
const QStringList kIntradayServer = {"--time", QString::number(kMonday + 12 * 3600), "--rate", "0", "--seed", "5"};

} // namespace

// Profile and footprint are two views of the same ticks. Each is checked for its own consistency,
// then the bars of the profile's day are summed by level and compared with the profile.
TEST(QuoteServerIntraday, DayProfileAndFootprintBarsDescribeTheSameTicks)
{
    struct Case {
        const char* symbol;
        float step;
        uint32_t period;
        int64_t dayStart;      // the profile's first tick
        int64_t firstBar;      // the footprint's first bar: the trading day before
        std::optional<int64_t> ticks;  // known volume of the day (quotes count 1 each)
    };
    const Case cases[] = {
        // MOEX opens 07:00 UTC; the day before is Friday. 07:00 to 12:00 every 10 s.
        {"SBER", 0.1f, 5, kMonday + 7 * 3600, kMonday - 3 * 86400 + 7 * 3600, std::nullopt},
        // The FX day begins on Sunday 22:00; 14 hours of quotes, both ends included.
        {"EURUSD", 0.0001f, 1, kMonday - 2 * 3600, kMonday - 3 * 86400 - 2 * 3600, 14 * 360 + 1},
    };
    Client s(kIntradayServer);
    ASSERT_TRUE(s.loggedIn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const auto profile = AskProfile(s.client, c.symbol, c.step);
        ASSERT_TRUE(profile);
        CheckProfileShape(*profile, c.step);
        EXPECT_EQ(profile->time, FileTimeOfUnix(c.dayStart));
        // One quote every 10 s is 360 an hour, so 14 hours with both ends give 5041.
        if (c.ticks) {
            EXPECT_EQ(profile->total, float(*c.ticks));
        }

        const auto bars = AskBars(s.client, c.symbol, c.period, c.step, 0, 0);
        ASSERT_TRUE(bars);
        ASSERT_GT(bars->size(), 2u);
        EXPECT_EQ(bars->front().time, FileTimeOfUnix(c.firstBar));
        EXPECT_LE(bars->back().time, FileTimeOfUnix(kMonday + 12 * 3600));
        std::map<int32_t, std::pair<int64_t, int64_t>> dayLevels;
        for (size_t i = 0; i < bars->size(); ++i) {
            const Bar& b = (*bars)[i];
            CheckBarShape(b, c.step);
            EXPECT_EQ(UnixOf(b.time) % (60 * c.period), 0) << "bars start on the period grid";
            if (i > 0) {
                EXPECT_GT(b.time, (*bars)[i - 1].time);
                // Two neighbouring bars in one weekly slot would be merged by a terminal that goes
                // by the slot number.
                EXPECT_NE(Slot(b.time, c.period), Slot((*bars)[i - 1].time, c.period));
            }
            // Earlier bars belong to the trading day before, which the footprint includes and the
            // profile does not.
            if (b.time >= profile->time) {
                for (size_t k = 0; k < b.levels.size(); ++k) {
                    dayLevels[b.lowest + int32_t(k)].first += b.levels[k].first;
                    dayLevels[b.lowest + int32_t(k)].second += b.levels[k].second;
                }
            }
        }
        // The bars of the profile's day add up to the profile, level by level.
        for (int32_t n = profile->lowest; n <= profile->highest; ++n) {
            // A level that no bar touched is created here as zero, so the profile must also have
            // zero there.
            const auto& e = profile->entries[size_t(n - profile->lowest)];
            EXPECT_EQ(dayLevels[n].first, e[0]) << "level " << n;
            EXPECT_EQ(dayLevels[n].second, e[1]) << "level " << n;
            // Levels already compared are removed, so whatever remains afterwards lies outside the
            // profile's range and must carry no volume.
            dayLevels.erase(n);
        }
        for (const auto& [n, v] : dayLevels)
            EXPECT_EQ(v.first + v.second, 0) << "level " << n << " outside the profile";
        EXPECT_EQ(bars->back().close, profile->last);
    }
}

// First takes the full answer as the reference, then asks again from several points and expects
// the matching tail of it.
TEST(QuoteServerIntraday, FootprintResumesFromTheClientsLastBarAndAppliesTheFilter)
{
    Client s(kIntradayServer);
    ASSERT_TRUE(s.loggedIn);
    const auto all = AskBars(s.client, "GAZP", 15, 0.05f, 0, 0);
    ASSERT_TRUE(all);
    ASSERT_GT(all->size(), 10u);
    const size_t k = all->size() / 2;
    struct Case {
        const char* name;
        uint64_t lastBar;
        size_t first;
    };
    // The answer starts with the bar that contains the given time, so the client's last bar is
    // sent again and not skipped. Times outside the served range are brought to its ends: earlier
    // than everything gives all bars, and a day past the end still gives the newest one.
    const Case cases[] = {
        {"at a bar's start", (*all)[k].time, k},
        {"inside a bar", (*all)[k].time + 10'000'000ull, k},
        {"the newest bar", all->back().time, all->size() - 1},
        {"before every bar", all->front().time - 1, 0},
        {"after the newest bar", all->back().time + 86'400ull * 10'000'000ull, all->size() - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tail = AskBars(s.client, "GAZP", 15, 0.05f, c.lastBar, 0);
        ASSERT_TRUE(tail);
        EXPECT_EQ(*tail, std::vector<Bar>(all->begin() + ptrdiff_t(c.first), all->end()));
    }

    // Ticks under the filter are left out: every volume is a sum of ticks of 50 or more.
    const auto filtered = AskBars(s.client, "GAZP", 15, 0.05f, 0, 50);
    ASSERT_TRUE(filtered);
    ASSERT_FALSE(filtered->empty());
    float sumAll = 0, sumFiltered = 0;
    for (const Bar& b : *all)
        sumAll += b.volume;
    for (const Bar& b : *filtered) {
        CheckBarShape(b, 0.05f);
        sumFiltered += b.volume;
        for (const auto& [u, d] : b.levels) {
            // With a minimum tick of 50, a side of a level is either empty or at least 50; 1 to 49
            // would mean that a smaller tick got through.
            EXPECT_TRUE(u == 0 || u >= 50);
            EXPECT_TRUE(d == 0 || d >= 50);
        }
    }
    // Shows that the filter really removed something, while the check after it shows that it did
    // not remove everything.
    EXPECT_LT(sumFiltered, sumAll);
    EXPECT_GT(sumFiltered, 0);

    // Many bars go out in several messages; the terminal appends them in order.
    const auto frames = Ask(s.client, 64, FootprintRequest("EURUSD", 1, 0.00001f, 0, 0));
    EXPECT_GT(std::count_if(frames.begin(), frames.end(), [](const Frame& f) { return f.type == 85; }), 1);
    const auto bars = ParseBars(frames, "EURUSD", 1, 0.00001f, 0);
    ASSERT_TRUE(bars);
    for (size_t i = 1; i < bars->size(); ++i)
        ASSERT_GT((*bars)[i].time, (*bars)[i - 1].time);
}

// Compares the raw payload, so bytes that the parser does not look at count too.
TEST(QuoteServerIntraday, SameSeedSameBytesOtherSeedOtherDay)
{
    auto profile = [](const char* seed) {
        QStringList args = kIntradayServer;
        args[args.indexOf("--seed") + 1] = seed;
        Client s(args);
        const auto p = AskProfile(s.client, "LKOH", 1.0f);
        // A failed request gives an empty result. The check on the first one keeps two failures
        // from passing as equal.
        return p ? p->raw : Bytes{};
    };
    const Bytes a = profile("5");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, profile("5"));
    EXPECT_NE(a, profile("6"));
}

TEST(QuoteServerIntraday, UnusableRequestsGetNothing)
{
    struct Case {
        const char* name;
        const char* symbol;
        float step;
    };
    // A NaN step makes every ordered comparison false, so a plain "step <= 0" does not catch it,
    // and infinity passes that test as well. At a step of 1e-6 a price range of 1 already spans a
    // million levels, or 12 million bytes of profile entries.
    const Case cases[] = {
        {"zero step", "SBER", 0.0f},
        {"negative step", "SBER", -0.1f},
        {"not a number", "SBER", std::numeric_limits<float>::quiet_NaN()},
        {"infinite step", "SBER", std::numeric_limits<float>::infinity()},
        {"more levels than a message holds", "SBER", 1e-6f},
        {"unknown symbol", "NOSUCH", 0.1f},
        {"symbol case differs", "sber", 0.1f},
    };
    Client s(kIntradayServer);
    ASSERT_TRUE(s.loggedIn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Ask(s.client, 63, ProfileRequest(c.symbol, c.step)).empty());
        EXPECT_TRUE(Ask(s.client, 64, FootprintRequest(c.symbol, 5, c.step, 0, 0)).empty());
    }
    // Still served afterwards.
    EXPECT_TRUE(AskProfile(s.client, "SBER", 0.1f));
}

// The two options differ: the first silences both requests, the second refuses footprints with an
// empty message 82 and leaves day profiles working.
TEST(QuoteServerIntraday, OptionsSwitchTheAnswersOff)
{
    {
        Client s(kIntradayServer + QStringList{"--no-intraday"});
        ASSERT_TRUE(s.loggedIn);
        EXPECT_TRUE(Ask(s.client, 63, ProfileRequest("SBER", 0.1f)).empty());
        EXPECT_TRUE(Ask(s.client, 64, FootprintRequest("SBER", 5, 0.1f, 0, 0)).empty());
    }
    {
        Client s(kIntradayServer + QStringList{"--no-tick-permission"});
        ASSERT_TRUE(s.loggedIn);
        const auto refused = Ask(s.client, 64, FootprintRequest("SBER", 5, 0.1f, 0, 0));
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0].type, 82);
        EXPECT_TRUE(refused[0].payload.empty());
        EXPECT_TRUE(AskProfile(s.client, "SBER", 0.1f)) << "day profiles are still sent";
    }
}

TEST(QuoteServerIntraday, LiveTradesContinueAfterTheServedBars)
{
    Client s({"--time", QString::number(kMonday + 12 * 3600), "--rate", "200", "--seed", "5"});
    ASSERT_TRUE(s.loggedIn);
    // Asked for before subscribing, so the bars are complete before the first live trade is read.
    const auto bars = AskBars(s.client, "SBER", 1, 0.1f, 0, 0);
    ASSERT_TRUE(bars && !bars->empty());
    ASSERT_TRUE(s.client.Send(2, SubscribePayload("SBER")));
    // The first message 8 decides the test; other types are passed over, for at most 1000 frames.
    for (int i = 0; i < 1000; ++i) {
        auto f = s.client.Read();
        ASSERT_TRUE(f);
        if (f->type != 8)
            continue;
        // Later than every served tick, in the same trading day, near the last close.
        EXPECT_GT(U64(f->payload, 12), FileTimeOfUnix(kMonday + 12 * 3600));
        // With one-minute bars, an equal slot means that the first trade falls in the same minute
        // as the newest served bar.
        EXPECT_EQ(Slot(U64(f->payload, 12), 1), Slot(bars->back().time, 1)) << "extends the newest bar";
        EXPECT_NEAR(F32(f->payload, 4), bars->back().close, bars->back().close * 0.01);
        return;
    }
    FAIL() << "no trade";
}

TEST(QuoteServerIntraday, ASlotComingBackAWeekLaterStartsABarOfItsOwn)
{
    // The terminal starts a bar when the weekly slot changes or a period has passed since the
    // bar's first tick; the server's bars must agree with it.
    const uint64_t first = FileTimeOfUnix(kMonday + 10 * 3600 + 60);
    struct Case {
        const char* what;
        uint64_t second;
        size_t bars;
    };
    // The first tick is at 10:01, in slot 696 (10:00 to 10:05). Two minutes later is still slot
    // 696, five minutes later is 697. A week later the slot is 696 again, so comparing slots alone
    // would join the two ticks; the elapsed time has to separate them.
    const Case cases[] = {
        {"the same slot", first + 120 * 10'000'000ull, 1},
        {"the next slot", first + 300 * 10'000'000ull, 2},
        {"the same slot a week later", first + 7 * 86400 * 10'000'000ull, 2},
    };
    for (const Case& c : cases) {
        // Calls the bar maker directly with two ticks of the same price, so time alone can split
        // them.
        const std::vector<kh::qs::IntradayTick> ticks = {{first, 300.0f, 5, 1}, {c.second, 300.0f, 5, 1}};
        const auto bars = kh::qs::IntradayMaker::Bars(ticks, 5, 0.1f, 0, 100);
        ASSERT_TRUE(bars) << c.what;
        EXPECT_EQ(bars->size(), c.bars) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// History snapshot

namespace {

// A non-zero byte stands for itself and a zero byte is followed by the length of the run: 7 0 3 9
// becomes 7 0 0 0 9. A zero at the very end has no length and stops the decoding. The size is
// checked between runs, so the last run may go past it; the caller therefore compares the exact
// size.
Bytes ZeroRunDecode(const Bytes& in, size_t from, size_t outSize)
{
    Bytes out;
    for (size_t i = from; out.size() < outSize && i < in.size();) {
        if (in[i] != 0)
            out.push_back(in[i++]);
        else if (i + 1 < in.size()) {
            out.insert(out.end(), in[i + 1], 0);
            i += 2;
        } else {
            break;
        }
    }
    return out;
}

} // namespace

// Follows a whole history exchange: request, snapshot, block headers, then the bars of each block.
// The snapshot comes first but describes the end result, so its bar count and last bar can be
// checked only after every block has been fetched.
TEST(QuoteServerHistory, SnapshotComesFirstWithEveryBarTheBlocksAnnounce)
{
    struct Case {
        int32_t period;
        const char* symbol;
        uint32_t source;
        const char* exchange;
    };
    const Case cases[] = {{60, "EURUSD", 0, "FOREX"}, {1440, "SBER", 0, "TQBR"}, {5, "F.BRNM25", 3, "IPE"}};
    Client s({"--history-snapshot", "--time", "1717200000", "--rate", "0"});
    ASSERT_TRUE(s.loggedIn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        RecordWriter w;
        // Source 0 goes out as message 23 and any other source as message 58, which has the source
        // as an additional field after the symbol.
        if (c.source == 0)
            w.I32(c.period).U32(2750).Bytes(Field(c.symbol, 32).data(), 32).U32(0);
        else
            w.I32(c.period).U32(0).Bytes(Field(c.symbol, 32).data(), 32).U32(c.source).U32(0);
        ASSERT_TRUE(s.client.Send(c.source == 0 ? 23 : 58, w.Data()));
        auto snapshot = s.client.Read();
        ASSERT_TRUE(snapshot);
        ASSERT_EQ(snapshot->type, 24);
        const Bytes& p = snapshot->payload;
        ASSERT_EQ(p.size(), 460u);
        EXPECT_EQ(Text(p, 4, 32), c.symbol);
        EXPECT_EQ(I32(p, 352), c.period);
        EXPECT_EQ(Text(p, 424, 16), c.symbol);
        EXPECT_EQ(Text(p, 440, 16), c.exchange);
        EXPECT_EQ(U32(p, 456), c.source);

        std::vector<Bytes> heads;
        for (;;) {
            auto f = s.client.Read();
            ASSERT_TRUE(f && f->type == 29);
            // A header with zero at offset 36 ends the list and is not a block itself.
            if (U64(f->payload, 36) == 0)
                break;
            heads.push_back(Slice(f->payload, 0, 48));
        }
        uint32_t total = 0;
        Bytes last;
        for (const Bytes& h : heads) {
            RecordWriter r;
            // The first 48 bytes of the header are sent back unchanged to ask for that block's
            // bars.
            r.Bytes(h.data(), 48).U32(c.source).U32(0);
            ASSERT_TRUE(s.client.Send(24, r.Data()));
            auto bars = s.client.ReadUntil(35);
            ASSERT_TRUE(bars);
            const uint32_t n = U32(bars->payload, 44);
            total += n;
            // Each bar takes 64 bytes once decoded; the count at offset 44 gives the size to
            // expect.
            const Bytes decoded = ZeroRunDecode(bars->payload, 48, 64 * size_t(n));
            ASSERT_EQ(decoded.size(), 64u * n);
            // Overwritten by each block, so after the loop it holds the final bar of the last one,
            // which the snapshot must repeat byte for byte.
            last = Slice(decoded, 64 * size_t(n - 1), 64);
        }
        EXPECT_EQ(U32(p, 356), total);
        EXPECT_EQ(Slice(p, 360, 64), last);
    }
}

// Each bar's close is a point of its own on the price curve: within a quarter hour the closes of
// the shorter bars do not lie on one straight run, so a line chart bends at every bar.
TEST(QuoteServerHistory, EveryShortBarClosesOffTheLineOfItsNeighbours)
{
    const kh::qs::Catalogue catalogue;
    const kh::qs::PriceModel model(7);
    const kh::qs::HistoryMaker maker(model, 0);
    // Thursday noon of the same week, converted to FILETIME.
    const uint64_t now = (uint64_t(kMonday) + 3 * 86400 + 12 * 3600 + kUnixToFileTimeSeconds) * 10'000'000ull;
    for (const char* code : {"EURUSD", "SBER", "BTCUSD"}) {
        const kh::qs::Symbol* s = catalogue.FindByCode(code);
        ASSERT_NE(s, nullptr) << code;
        for (const int32_t period : {-10, 1, 5}) {
            SCOPED_TRACE(std::string(code) + " " + std::to_string(period));
            std::vector<float> closes;
            // Joins the buckets into one series, so that runs crossing from one bucket to the next
            // are examined too.
            for (const auto& bucket : maker.Range(*s, period, 0, 300, now))
                for (const kh::qs::Bar& b : bucket.bars)
                    closes.push_back(b.close);
            ASSERT_GE(closes.size(), 100u);
            // Three closes in a row on one line, to the last digit.
            const double point = std::pow(10.0, -double(s->decimals));
            int straight = 0;
            const size_t n = std::min<size_t>(closes.size(), 300);
            // The second difference of three closes on a line is zero. As closes are rounded to
            // the symbol's decimals, one point of deviation still counts as straight and two do
            // not: with 2 decimals, 300.10, 300.12, 300.15 counts and 300.10, 300.12, 300.16 does
            // not.
            for (size_t i = closes.size() - n; i + 2 < closes.size(); ++i)
                straight += std::abs(double(closes[i + 2]) - 2 * double(closes[i + 1]) + double(closes[i])) <= 1.5 * point;
            // Some straight runs occur by chance, so fewer than a fifth are accepted: for 300
            // closes, at most 59 of the 298 triples.
            EXPECT_LT(straight, int(n) / 5);
        }
    }
}

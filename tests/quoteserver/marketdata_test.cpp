// The server's ticker records (63), decoded by the test itself.

#include "wire_helpers.h"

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

using namespace kh::test;
using namespace kh::test::wire;
using kh::RecordWriter;

namespace {

constexpr int64_t kMonday = 1717372800;  // 2024-06-03 00:00:00 UTC
constexpr uint64_t k60Epoch = 12'772'080'000ull;

int64_t UnixOf(uint64_t ft) { return int64_t(ft / 10'000'000ull) - kUnixToFileTimeSeconds; }

float Decimal(int64_t units, uint32_t decimals) { return float(double(units) / std::pow(10.0, double(decimals))); }

// ---------------------------------------------------------------------------------------------
// Ticker records

struct Minutes {
    std::array<float, 1440> v{};
};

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
    std::optional<Minutes> initial;
    std::map<uint32_t, float> minuteLast;  // minute of the day -> last price sent in it
    int boundaries = 0;
};

uint32_t MinuteOf(uint64_t ft) { return uint32_t(UnixOf(ft) % 86400 / 60); }

} // namespace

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
        const uint32_t nowMinute = uint32_t(c.time % 86400 / 60);
        std::map<uint32_t, Live> live;
        std::map<uint32_t, std::string> codes;
        std::optional<uint32_t> expectRecordOf;  // message 63 must follow message 5 at once
        for (int i = 0; i < 20000 && !(live.size() == 2 && live.begin()->second.boundaries > 0
                                         && std::next(live.begin())->second.boundaries > 0);
             ++i) {
            auto f = s.client.Read();
            ASSERT_TRUE(f);
            const Bytes& p = f->payload;
            const uint32_t id = U32(p, 0);
            if (expectRecordOf) {
                ASSERT_EQ(f->type, 63);
                ASSERT_EQ(id, *expectRecordOf);
                expectRecordOf.reset();
            }
            switch (f->type) {
            case 5: {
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
                if (!l.initial) {
                    SCOPED_TRACE(codes[id] + " first record");
                    for (uint32_t k = 0; k < 1440; ++k) {
                        const bool priced = k <= nowMinute && k >= open && k <= close;
                        EXPECT_EQ(m.v[k] != 0, priced) << "minute " << k;
                    }
                    if (nowMinute >= open && nowMinute <= close) {
                        EXPECT_EQ(m.v[nowMinute], l.lastFromRecord);
                    }
                    l.initial = m;
                    break;
                }
                SCOPED_TRACE(codes[id] + " record of the next minute");
                ++l.boundaries;
                if (c.newDay) {
                    EXPECT_TRUE(std::all_of(m.v.begin(), m.v.end(), [](float x) { return x == 0; }));
                    break;
                }
                for (uint32_t k = 0; k < 1440; ++k) {
                    const auto sent = l.minuteLast.find(k);
                    const float expected = sent != l.minuteLast.end() ? sent->second
                        : k == nowMinute + 1                      ? 0
                                                                  : l.initial->v[k];
                    EXPECT_EQ(m.v[k], expected) << "minute " << k;
                }
                ASSERT_TRUE(l.minuteLast.count(nowMinute)) << "live prices in the subscription's minute";
                break;
            }
            case 2:
                live[id].minuteLast[MinuteOf(U64(p, 12))] = (F32(p, 4) + F32(p, 8)) * 0.5f;
                break;
            case 60: {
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
                if (f->type >= 71 && f->type <= 78)
                    live[id].minuteLast[MinuteOf(U64(p, 4))] = F32(p, p.size() - 8);
                break;
            }
        }
        ASSERT_EQ(live.size(), 2u);
        for (const auto& [id, l] : live)
            EXPECT_EQ(l.boundaries, 1) << codes[id];
    }
}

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

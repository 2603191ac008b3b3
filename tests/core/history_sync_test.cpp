// Synchronisation driven by hand-built server messages: blocks (29) compared by CRC, the
// continuation requests (24) they cause, records (35) merged, and the end of the list.

#include <algorithm>
#include <array>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "core/history/historybank.h"
#include "core/history/historysync.h"
#include "tests/core/history_test_util.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

constexpr int32_t kPeriod = 5;  // buckets of one date

// Five bars at 10:00..10:20 of each given day of January 2024.
std::vector<sBar> Days(std::initializer_list<int> days, float base = 1.f)
{
    std::vector<sBar> bars;
    for (int d : days)
        for (int i = 0; i < 5; ++i)
            bars.push_back(Bar(T(2024, 1, d, 10, 5 * i), base + float(d) + 0.125f * float(i)));
    return bars;
}

class HistorySync : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = bank.Open(QStringLiteral("EURUSD"), kPeriod, 0);
        ASSERT_TRUE(h);
    }

    // The client's side of the wire: requests 24 are kept, in order.
    HistoryNextSender Sender()
    {
        return [this](std::span<const uint8_t, 48> head, uint32_t source) {
            std::array<uint8_t, 48> copy;
            std::copy(head.begin(), head.end(), copy.begin());
            requests.push_back(copy);
            requestSources.push_back(source);
        };
    }

    void Request()
    {
        bank.RequestHistory(*h, [this](CHistory&) { ++historyRequests; });
    }

    std::vector<HistoryBlockResult> SendBlocks(const std::vector<std::vector<uint8_t>>& blocks)
    {
        std::vector<HistoryBlockResult> out;
        for (const auto& b : blocks)
            out.push_back(OnHistoryBlockMessage(bank, b.data(), b.size(), Sender()));
        return out;
    }

    // The server answers every request 24 so far with its bars of that bucket.
    void Answer(const ServerHistory& server)
    {
        for (const auto& r : requests) {
            const auto payload = server.Answer(std::span<const uint8_t, 48>(r));
            EXPECT_EQ(OnHistoryRecordsMessage(bank, payload.data(), payload.size()), h);
        }
        requests.clear();
    }

    // A history synchronised once with `bars`.
    void Have(const std::vector<sBar>& bars)
    {
        Activate(*h, bars);
        requests.clear();
    }

    void ExpectBars(const std::vector<sBar>& expected)
    {
        const auto bars = h->CopyBars();
        ASSERT_EQ(bars.size(), expected.size());
        for (size_t i = 0; i < bars.size(); ++i)
            EXPECT_TRUE(SameBytes(bars[i], expected[i])) << "bar " << i;
    }

    static std::vector<HistoryBlockResult> Results(size_t equal, size_t requested)
    {
        std::vector<HistoryBlockResult> out(equal, HistoryBlockResult::Equal);
        out.insert(out.end(), requested, HistoryBlockResult::Requested);
        return out;
    }

    TempEnv env;
    CHistoryBank bank{env.Root() + u'/'};
    CHistory* h = nullptr;
    std::vector<std::array<uint8_t, 48>> requests;
    std::vector<uint32_t> requestSources;
    int historyRequests = 0;
};

TEST_F(HistorySync, FirstStartDownloadsEveryBucket)
{
    const ServerHistory server{"EURUSD", kPeriod, Days({2, 3, 4})};
    Request();
    EXPECT_EQ(historyRequests, 1);
    const auto blocks = server.Blocks();
    const auto results = SendBlocks(blocks);
    EXPECT_EQ(results, (std::vector<HistoryBlockResult>{HistoryBlockResult::Requested, HistoryBlockResult::Requested,
                                                         HistoryBlockResult::Requested, HistoryBlockResult::ListEnded}));
    ASSERT_EQ(requests.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(requests[i].data(), blocks[i].data(), 48), 0) << "request 24 echoes the head";
    EXPECT_EQ(h->PendingCount(), 3);
    EXPECT_FALSE(h->IsActive());

    Answer(server);
    EXPECT_EQ(h->PendingCount(), 0);
    EXPECT_TRUE(h->IsActive());
    ExpectBars(server.bars);
    EXPECT_EQ(h->PreviousQuoteTime(), server.bars.back().time);
    EXPECT_EQ(ReadFile(h->FilePath()).size(), 392 + 64 * 15);
}

TEST_F(HistorySync, MatchingCrcsSendNoRequest)
{
    const ServerHistory server{"EURUSD", kPeriod, Days({2, 3, 4})};
    Have(server.bars);
    Request();
    EXPECT_FALSE(h->IsActive());
    const auto results = SendBlocks(server.Blocks());
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(results.back(), HistoryBlockResult::ListEnded);
    EXPECT_TRUE(h->IsActive());
    ExpectBars(server.bars);
}

TEST_F(HistorySync, OneChangedBucketBringsExactlyOneRequest)
{
    const std::vector<sBar> local = Days({2, 3, 4});
    ServerHistory server{"EURUSD", kPeriod, local};
    server.bars[7].close1 += 0.5f;  // a bar of the 3rd
    Have(local);
    Request();
    const auto blocks = server.Blocks();
    SendBlocks(blocks);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(std::memcmp(requests[0].data(), blocks[1].data(), 48), 0);
    EXPECT_FALSE(h->IsActive());  // the list ended, one bucket is still coming

    Answer(server);
    EXPECT_TRUE(h->IsActive());
    ExpectBars(server.bars);
}

TEST_F(HistorySync, LocalBarsNoBucketConfirmedAreDropped)
{
    std::vector<sBar> local = Days({1, 2, 3, 4});
    local.insert(local.begin() + 10, Bar(T(2024, 1, 2, 12, 0), 5.f));  // the server no longer has it
    Have(local);
    const ServerHistory server{"EURUSD", kPeriod, Days({2, 3, 4})};
    Request();
    SendBlocks(server.Blocks());
    EXPECT_EQ(requests.size(), 1u);  // the 2nd differs by its extra bar
    Answer(server);
    EXPECT_TRUE(h->IsActive());
    ExpectBars(server.bars);  // the 1st (not announced) and the extra bar are gone
}

TEST_F(HistorySync, AnEmptyLocalBucketEqualsOnlyAServerCrcOfZero)
{
    Have(Days({2}));
    Request();
    const auto empty = BlockPayload("EURUSD", kPeriod, T(2024, 1, 9, 12), 0);
    const auto full = BlockPayload("EURUSD", kPeriod, T(2024, 1, 10, 12), 0x1234u);
    EXPECT_EQ(OnHistoryBlockMessage(bank, empty.data(), empty.size(), Sender()), HistoryBlockResult::Equal);
    EXPECT_EQ(OnHistoryBlockMessage(bank, full.data(), full.size(), Sender()), HistoryBlockResult::Requested);
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(HistorySync, RecordsBeforeTheEndOfTheListWaitForIt)
{
    const ServerHistory server{"EURUSD", kPeriod, Days({2, 3})};
    Have(Days({1}));
    Request();
    auto blocks = server.Blocks();
    const auto end = blocks.back();
    blocks.pop_back();
    SendBlocks(blocks);
    Answer(server);
    EXPECT_FALSE(h->IsActive());
    EXPECT_EQ(h->GetCount(), 15u);  // nothing dropped while blocks may still come
    SendBlocks({end});
    EXPECT_TRUE(h->IsActive());
    ExpectBars(server.bars);
}

TEST_F(HistorySync, MarksOfAnInterruptedSyncDoNotCarryOver)
{
    Have(Days({2, 3, 4}));
    const ServerHistory first{"EURUSD", kPeriod, Days({2, 3, 4})};
    Request();
    auto blocks = first.Blocks();
    blocks.pop_back();
    SendBlocks(blocks);  // all equal and marked, then the connection drops

    const ServerHistory second{"EURUSD", kPeriod, Days({4})};
    Request();  // the next login
    SendBlocks(second.Blocks());
    EXPECT_TRUE(h->IsActive());
    ExpectBars(second.bars);
}

TEST_F(HistorySync, RecordsNobodyAskedForAreDropped)
{
    Have(Days({2}));
    const auto payload = RecordsPayload("EURUSD", kPeriod, Days({5}));
    EXPECT_EQ(OnHistoryRecordsMessage(bank, payload.data(), payload.size()), nullptr);
    ExpectBars(Days({2}));
    EXPECT_TRUE(h->IsActive());
}

TEST_F(HistorySync, DamagedRecordsAreDroppedAndTheBucketStaysPending)
{
    Have(Days({2}));
    Request();
    SendBlocks({BlockPayload("EURUSD", kPeriod, T(2024, 1, 3, 10), 0x1234u)});
    ASSERT_EQ(h->PendingCount(), 1);

    std::vector<uint8_t> good = RecordsPayload("EURUSD", kPeriod, Days({3}));
    std::vector<uint8_t> huge = good;
    const uint32_t count = 0x7FFFFFFFu;
    std::memcpy(huge.data() + 44, &count, 4);
    std::vector<uint8_t> cut = good;
    cut.erase(cut.begin() + 100, cut.end() - 8);  // coded data ends before its bars
    std::vector<uint8_t> headOnly(good.begin(), good.begin() + 55);
    // Zero bars code small, so a count above what any history holds fits a frame.
    std::vector<uint8_t> tooMany = RecordsPayload("EURUSD", kPeriod, std::vector<sBar>(kHistoryMaxBars + 1));
    for (const auto* p : {&huge, &cut, &headOnly, &tooMany}) {
        EXPECT_EQ(OnHistoryRecordsMessage(bank, p->data(), p->size()), nullptr);
        EXPECT_EQ(h->PendingCount(), 1);
        ExpectBars(Days({2}));
    }
    QString error;
    EXPECT_FALSE(DecodeHistoryRecords(huge.data(), huge.size(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("more than"))) << error.toStdString();

    EXPECT_EQ(OnHistoryRecordsMessage(bank, good.data(), good.size()), h);
    EXPECT_EQ(h->PendingCount(), 0);
}

TEST_F(HistorySync, RecordsOfUnknownFlagsAreLeftOut)
{
    Request();
    SendBlocks({BlockPayload("EURUSD", kPeriod, T(2024, 1, 3, 10), 0x1234u)});
    std::vector<sBar> bars = Days({3});
    bars[1].flags = 3;
    bars[2].time = FILETIME(0x7FFF'FFFF'FFFF'0000);  // would overflow the bar arithmetic
    const auto payload = RecordsPayload("EURUSD", kPeriod, bars);
    EXPECT_EQ(OnHistoryRecordsMessage(bank, payload.data(), payload.size()), h);
    EXPECT_EQ(h->GetCount(), 3u);
}

QStringList g_historyWarnings;

void KeepHistoryWarning(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_historyWarnings << text;
}

// A server decides neither what reaches stderr nor how much: 1,000 frames of bars with bad flags
// under a symbol of escape sequences write a few lines, each with the symbol's bytes escaped
// (once a line per bad bar, the bytes raw).
TEST_F(HistorySync, BadBarsOfAHostileServerWriteAFewEscapedLines)
{
    std::vector<sBar> bars = Days({3, 4});
    for (sBar& b : bars)
        b.flags = 3;
    const auto payload = RecordsPayload("EUR\x1b[2J\x1b]0;owned\x07", kPeriod, bars);
    g_historyWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepHistoryWarning);
    for (int i = 0; i < 1000; ++i)
        OnHistoryRecordsMessage(bank, payload.data(), payload.size());
    qInstallMessageHandler(previous);
    // The 1st, 10th, 100th and 1,000th of the kind, fewer where earlier tests counted some.
    EXPECT_GE(g_historyWarnings.size(), 1);
    EXPECT_LE(g_historyWarnings.size(), 4) << g_historyWarnings.join(u'\n').toStdString();
    for (const QString& line : g_historyWarnings) {
        const auto control = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), control)) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("10 of 10 bars of \"EUR\\x1B[2J\\x1B]0;owned\\x07\"")))
            << line.toStdString();
    }
}

TEST_F(HistorySync, ASecondListAskedMeanwhileWaitsForItsOwnEnd)
{
    // Two requests went out before the first list came (a new chart, then the login's
    // re-request); the second list must not finish on the first list's end.
    Have(Days({1}));
    const ServerHistory first{"EURUSD", kPeriod, Days({2, 3})};
    Request();
    Request();
    SendBlocks(first.Blocks());
    Answer(first);
    ASSERT_TRUE(h->IsActive());

    ServerHistory second = first;
    second.bars.back().close1 += 1.0f;  // only the last bucket changes
    const auto blocks = second.Blocks();
    ASSERT_EQ(blocks.size(), 3u);
    SendBlocks({blocks[1]});
    Answer(second);
    EXPECT_EQ(h->GetCount(), second.bars.size()) << "the bucket not yet announced is still there";
    SendBlocks({blocks[0], blocks[2]});
    ExpectBars(second.bars);
}

TEST_F(HistorySync, BlocksFindTheirHistoryBySymbolPeriodAndSource)
{
    Request();
    CHistory* extended = bank.Open(QStringLiteral("EURUSD"), kPeriod, 2);
    bank.RequestHistory(*extended, [](CHistory&) {});
    const auto shortBlock = BlockPayload("EURUSD", kPeriod, T(2024, 1, 3), 1);
    EXPECT_EQ(OnHistoryBlockMessage(bank, shortBlock.data(), 51, Sender()), HistoryBlockResult::Dropped);
    const auto unknown = BlockPayload("GBPUSD", kPeriod, T(2024, 1, 3), 1);
    EXPECT_EQ(OnHistoryBlockMessage(bank, unknown.data(), unknown.size(), Sender()), HistoryBlockResult::Unknown);
    const auto otherPeriod = BlockPayload("EURUSD", 15, T(2024, 1, 3), 1);
    EXPECT_EQ(OnHistoryBlockMessage(bank, otherPeriod.data(), otherPeriod.size(), Sender()), HistoryBlockResult::Unknown);
    const auto sourced = BlockPayload("EURUSD", kPeriod, T(2024, 1, 3), 1, 2);
    EXPECT_EQ(OnHistoryBlockMessage(bank, sourced.data(), sourced.size(), Sender()), HistoryBlockResult::Requested);
    EXPECT_EQ(extended->PendingCount(), 1);
    EXPECT_EQ(h->PendingCount(), 0);
    EXPECT_EQ(requestSources, std::vector<uint32_t>{2});
}

TEST_F(HistorySync, LoginRequestsEveryHistoryButSynthetics)
{
    CHistory* synthetic = bank.Open(QStringLiteral("SPREAD"), kPeriod, 0);
    synthetic->SetSyntheticFlag(true);
    Have(Days({2}));
    std::vector<CHistory*> asked;
    bank.RerequestAll([&](CHistory& x) { asked.push_back(&x); });
    EXPECT_EQ(asked, std::vector<CHistory*>{h});
    EXPECT_FALSE(h->IsActive());
    // Blocks for a synthetic history are never its own.
    const auto block = BlockPayload("SPREAD", kPeriod, T(2024, 1, 3), 1);
    EXPECT_EQ(OnHistoryBlockMessage(bank, block.data(), block.size(), Sender()), HistoryBlockResult::Unknown);
}

TEST(HistoryMerge, ReplacesInsertsInOrderAndKeepsTheLimit)
{
    CHistory h(QStringLiteral("X"), 1, 0, QString());
    const FILETIME m = 600'000'000;
    const FILETIME t0 = T(2024, 1, 1);
    for (FILETIME i : {0, 2, 4})
        h.AppendBar(Bar(t0 + i * m, 1.f), false);
    h.MergeBar(Bar(t0 + 2 * m, 7.f));  // same time: replaced
    h.MergeBar(Bar(t0 + 3 * m, 8.f));  // between: inserted
    h.MergeBar(Bar(t0 + 9 * m, 9.f));  // after: appended
    h.MergeBar(Bar(t0 + 9 * m, 6.f));  // the last again: replaced
    h.MergeBar(Bar(t0 - 1 * m, 5.f));  // before the first: inserted first
    auto bars = h.CopyBars();
    ASSERT_EQ(bars.size(), 6u);
    const FILETIME times[] = {t0 - m, t0, t0 + 2 * m, t0 + 3 * m, t0 + 4 * m, t0 + 9 * m};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(bars[i].time, times[i]);
    EXPECT_EQ(bars[2].close1, 7.f);
    EXPECT_EQ(bars[5].close1, 6.f);
    EXPECT_EQ(bars[2].flags, kBarValid | kBarConfirmed);
    EXPECT_EQ(bars[1].flags, kBarValid);

    // Inserting beyond the limit keeps the newest 5000 too.
    for (FILETIME i = 10; i < 5504; ++i)
        h.AppendBar(Bar(t0 + i * m, 1.f), false);
    ASSERT_EQ(h.GetCount(), 5500u);
    h.MergeBar(Bar(t0 + 1 * m, 1.f));
    bars = h.CopyBars();
    ASSERT_EQ(bars.size(), 5000u);
    EXPECT_EQ(bars.back().time, t0 + 5503 * m);
}

// Parts of a list merged in any order, over bars held before (some of the same times, some
// between, some after), give the bars that merging every bar on its own gives; a block's CRC is
// that of the bucket's run found bar by bar, across days and a missing hour.
TEST(HistoryMerge, PartsInAnyOrderAsBarByBar)
{
    const FILETIME m = 600'000'000;
    const FILETIME t0 = T(2024, 3, 29, 21, 0);
    std::vector<sBar> served;
    for (FILETIME i = 0; i < 3000; i += i % 7 == 3 ? 2 : 1)
        if (i / 60 % 30 != 7)  // an hour without bars every 30 hours
            served.push_back(Bar(t0 + i * m, float(i % 97) * 0.25f));
    std::vector<std::vector<sBar>> parts;
    for (const sBar& b : served) {
        if (parts.empty() || HistoryBucketKey(1, parts.back().front().time) != HistoryBucketKey(1, b.time))
            parts.emplace_back();
        parts.back().push_back(b);
    }
    std::vector<sBar> held;
    for (FILETIME i = 1; i < 3200; i += 5)
        held.push_back(Bar(t0 + i * m, 99.0f));
    std::vector<std::vector<std::vector<sBar>>> orders = {parts, parts, parts};
    std::reverse(orders[1].begin(), orders[1].end());
    std::shuffle(orders[2].begin(), orders[2].end(), std::mt19937(74));
    for (const auto& order : orders) {
        CHistory byBar(QStringLiteral("X"), 1, 0, QString()), byPart(QStringLiteral("X"), 1, 0, QString());
        for (const sBar& b : held) {
            byBar.AppendBar(b, false);
            byPart.AppendBar(b, false);
        }
        byPart.BeginSync();
        for (const std::vector<sBar>& part : order) {
            byPart.AddPending();
            ASSERT_TRUE(byPart.AddHistoryPart(part));
            for (const sBar& b : part)
                byBar.MergeBar(b);
        }
        const std::vector<sBar> want = byBar.CopyBars(), got = byPart.CopyBars();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_TRUE(SameBytes(got[i], want[i])) << "bar " << i;
        // Every bucket's CRC, the bars' flags as they are.
        for (const std::vector<sBar>& part : parts) {
            const std::optional<uint64_t> key = HistoryBucketKey(1, part.front().time);
            size_t start = got.size(), end = got.size();
            for (size_t i = 0; i < got.size(); ++i) {
                const bool in = HistoryBucketKey(1, got[i].time) == key;
                if (in && start == got.size())
                    start = i;
                if (!in && start < got.size()) {
                    end = i;
                    break;
                }
            }
            sHistoryBlockHead head{};
            head.period = 1;
            head.time = part.front().time;
            head.crc = ComputeCrc32(got.data() + start, (end - start) * sizeof(sBar));
            EXPECT_TRUE(byPart.CompareBlock(head, 0));
            byPart.CompareBlock(head, 1);
        }
    }
}

// Memory: what a history holds room for after its bars were capped, in bytes per bar it keeps.
// A history that once took a large part must not keep that part's storage.
TEST(HistoryMemory, KeepsRoomOnlyForTheBarsItKeeps)
{
    const FILETIME m = 600'000'000;
    const FILETIME t0 = T(2020, 1, 1);
    auto bars = [&](size_t n, FILETIME from) {
        std::vector<sBar> out;
        out.reserve(n);
        for (size_t i = 0; i < n; ++i)
            out.push_back(Bar(from + FILETIME(i) * m, 1.f + float(i % 100)));
        return out;
    };
    // One synchronisation whose requested parts (message 35) bring these bars.
    auto sync = [](CHistory& h, const std::vector<std::vector<sBar>>& parts) {
        h.BeginSync();
        for (const std::vector<sBar>& b : parts) {
            h.AddPending();
            ASSERT_TRUE(h.AddHistoryPart(b));
        }
        sHistoryBlockHead end{};
        h.CompareBlock(end, 0);
    };
    struct Case {
        const char* what;
        std::function<void(CHistory&)> feed;
        FILETIME newest;  // the time of the last bar kept
    };
    const Case cases[] = {
        {"one part of 200,000 bars", [&](CHistory& h) { sync(h, {bars(200'000, t0)}); }, t0 + 199'999 * m},
        {"parts as large as the wire brings, one after another",
         [&](CHistory& h) {
             std::vector<std::vector<sBar>> parts;
             for (int i = 0; i < 6; ++i)
                 parts.push_back(bars(kHistoryMaxBars, t0 + FILETIME(i) * kHistoryMaxBars * m));
             sync(h, parts);
         },
         t0 + (6 * kHistoryMaxBars - 1) * m},
        {"a large part older than the bars held, merged in",
         [&](CHistory& h) {
             std::vector<sBar> b = bars(50'000, t0 + 500'000 * m);
             for (sBar& x : b)
                 x.time += m / 2;  // off the minute: nothing is replaced
             sync(h, {bars(100, t0 + 1'000'000 * m), b});
         },
         t0 + 1'000'099 * m},
        // Capped at 5,501 bars and at every 501 after: 5,000 are left.
        {"20,030 bars appended one by one",
         [&](CHistory& h) {
             for (const sBar& b : bars(20'030, t0))
                 h.AppendBar(b, false);
         },
         t0 + 20'029 * m},
    };
    for (const Case& c : cases) {
        CHistory h(QStringLiteral("EURUSD"), 1, 0, QString());
        c.feed(h);
        const std::vector<sBar> kept = h.CopyBars();
        ASSERT_EQ(kept.size(), kHistoryKeptBars) << c.what;
        EXPECT_EQ(kept.back().time, c.newest) << c.what;
        const double bytesPerBar = double(h.BarCapacity() * sizeof(sBar)) / double(kept.size());
        // A bar is 64 bytes; room for the limit and one more is 70.4 per bar kept.
        EXPECT_LE(h.BarCapacity(), kHistoryMaxBars + 1) << c.what << ": " << bytesPerBar << " bytes per bar kept";
        // The bars on after the cap stay within that room.
        h.AppendBar(Bar(c.newest + m, 2.f), false);
        EXPECT_LE(h.BarCapacity(), kHistoryMaxBars + 1) << c.what;
    }
}

TEST(HistoryBuckets, FollowTheServersCalendarFields)
{
    struct Case {
        int32_t period;
        FILETIME a, b;
        bool same;
    } cases[] = {
        {-10, T(2024, 1, 5, 10, 0), T(2024, 1, 7, 10, 59), true},  // ticks: the hour alone
        {-10, T(2024, 1, 5, 10, 59), T(2024, 1, 5, 11, 0), false},
        {1, T(2024, 1, 5, 4, 0), T(2024, 1, 5, 7, 59), true},
        {3, T(2024, 1, 5, 7, 59), T(2024, 1, 5, 8, 0), false},
        {240, T(2024, 1, 5, 0, 0), T(2024, 1, 5, 23, 59), true},
        {4, T(2024, 1, 5, 23, 59), T(2024, 1, 6, 0, 0), false},
        {720, T(2024, 1, 1), T(2024, 1, 31, 23), true},
        {241, T(2024, 1, 31), T(2024, 2, 1), false},
        {1440, T(2024, 4, 1), T(2024, 7, 31), true},
        {1440, T(2024, 3, 31), T(2024, 4, 1), false},
        {10080, T(2024, 1, 1), T(2024, 12, 31), true},
        {40320, T(2024, 1, 1), T(2027, 12, 31), true},
        {40320, T(2027, 12, 31), T(2028, 1, 1), false},
        {120960, T(2020, 1, 1), T(2029, 12, 31), true},
        {483840, T(2019, 12, 31), T(2020, 1, 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryBucketKey(c.period, c.a) == HistoryBucketKey(c.period, c.b), c.same) << c.period;
    EXPECT_FALSE(HistoryBucketKey(1441, T(2024, 1, 1)));
    EXPECT_FALSE(HistoryBucketKey(0, T(2024, 1, 1)));
}

} // namespace

/*
 * Brings local histories in line with the server's bars. A block head is compared with the local
 * bars under HistoryLock; a mismatch marks them, counts a pending request and then passes the head
 * to the sender. Incoming records are decoded and checked before the lock is taken, then merged,
 * and the synthetic histories follow if the history is active. Snapshots have their last bar
 * checked and go on to the bank.
 */
#include "core/history/historysync.h"

#include <cstring>

#include "core/kit/helpers.h"
#include "core/kit/wirelog.h"
#include "core/history/historybank.h"

namespace kh {

namespace {

constexpr size_t kBlockSize = sizeof(sHistoryBlockHead) + 4;     // head and source

// The most bytes zero-run coding can expand `coded` bytes to: every pair "00 FF" gives 255.
uint64_t MaxDecodedSize(size_t coded)
{
    // 5 coded bytes give at most 2 * 255 + 1 = 511 bytes, so a claim of 7 bars (448 bytes) passes
    // the check made with this and one of 8 bars (512) is refused before the bars are allocated.
    return uint64_t(coded / 2) * 255 + coded % 2;
}

} // namespace

std::optional<sHistoryRecords> DecodeHistoryRecords(const uint8_t* payload, size_t size, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (size < kHistoryRecordsMinSize)
        return fail(QStringLiteral("history records of %1 bytes are shorter than their head").arg(size));
    RecordReader r(payload, size);
    char symbol[32];
    r.Bytes(symbol, sizeof symbol);
    sHistoryRecords out;
    out.symbol = FieldText(cp::Ansi, symbol);
    out.period = r.I32();
    r.Skip(8);
    const uint32_t count = r.U32();
    std::memcpy(&out.source, payload + size - 8, 4);  // the source sits 8 bytes before the end

    // The fields read above take 32 + 4 + 8 + 4 = 48 bytes and the last 8 begin with the source;
    // the coded bars lie between. The unsigned subtraction relies on the minimum size checked
    // first.
    const std::span<const uint8_t> coded(payload + 48, size - 8 - 48);
    // No history holds more; a larger count would only make merging slow under the history lock.
    if (count > kHistoryMaxBars)
        return fail(QStringLiteral("history records of %1 claim %2 bars, more than a history holds")
                        .arg(WireText(out.symbol), QString::number(count)));
    if (uint64_t(count) * sizeof(sBar) > MaxDecodedSize(coded.size()))
        return fail(QStringLiteral("history records of %1 claim %2 bars, more than %3 coded bytes hold")
                        .arg(WireText(out.symbol), QString::number(count), QString::number(coded.size())));
    std::vector<sBar> bars(count);
    if (!DecodeZeroRuns(coded, {reinterpret_cast<uint8_t*>(bars.data()), bars.size() * sizeof(sBar)}))
        return fail(QStringLiteral("history records of %1 end before their %2 bars")
                        .arg(WireText(out.symbol), QString::number(count)));
    out.bars.reserve(bars.size());
    uint32_t leftOut = 0;
    for (const sBar& b : bars) {
        // A bar that arrives with the confirmed bit set is left out whole, not stripped of the
        // bit, since that mark belongs to the local synchronisation. The remaining bars keep their
        // order and are still merged.
        if ((b.flags == 0 || b.flags == kBarValid) && IsBarTime(b.time))
            out.bars.push_back(b);
        else
            ++leftOut;
    }
    if (leftOut > 0) {
        static CWireWarning badBars("history");
        badBars.Note(QStringLiteral("%1 of %2 bars of %3 left out: flags other than 0 and 1, or an impossible time")
                         .arg(QString::number(leftOut), QString::number(count), WireText(out.symbol)));
    }
    return out;
}

HistoryBlockResult OnHistoryBlockMessage(CHistoryBank& bank, const uint8_t* payload, size_t size,
                                         const HistoryNextSender& sendNext)
{
    if (size < kBlockSize)
        return HistoryBlockResult::Dropped;
    sHistoryBlockHead head;
    std::memcpy(&head, payload, sizeof head);
    uint32_t source;
    std::memcpy(&source, payload + sizeof head, 4);
    const QString symbol = FieldText(cp::Ansi, head.symbol);
    {
        std::lock_guard lock(bank.HistoryLock());
        CHistory* h = bank.Find(symbol, int32_t(head.period), source);
        if (!h || h->IsSynthetic())
            return HistoryBlockResult::Unknown;
        if (h->CompareBlock(head, 0)) {
            if (head.time != 0)
                return HistoryBlockResult::Equal;
            // Synchronised with nothing to fetch: the synthetic histories on it follow now.
            if (h->IsActive())
                bank.UpdateSynthetics(*h, false);
            return HistoryBlockResult::ListEnded;
        }
        // The marks go before the request: its records can only be merged after this returns.
        h->CompareBlock(head, 1);
        // Counted under the same lock as the marks, so a quick answer handled on another thread
        // finds its request pending; AddHistoryPart refuses records that came unasked.
        h->AddPending();
    }
    // The head goes out byte for byte as it came, after the lock taken above is released, so a
    // slow sender does not extend that hold.
    if (sendNext)
        sendNext(std::span<const uint8_t, 48>(payload, 48), source);
    return HistoryBlockResult::Requested;
}

CHistory* OnHistoryRecordsMessage(CHistoryBank& bank, const uint8_t* payload, size_t size)
{
    QString why;
    std::optional<sHistoryRecords> records = DecodeHistoryRecords(payload, size, &why);
    if (!records) {
        static CWireWarning damaged("history");
        damaged.Note(why);
        return nullptr;
    }
    std::lock_guard lock(bank.HistoryLock());
    CHistory* h = bank.Find(records->symbol, records->period, records->source);
    if (!h)
        return nullptr;
    if (!h->AddHistoryPart(records->bars)) {
        static CWireWarning unasked("history");
        unasked.Note(QStringLiteral("records of %1 came unasked and were dropped").arg(WireText(records->symbol)));
        return nullptr;
    }
    if (h->IsActive())
        bank.UpdateSynthetics(*h, false);
    return h;
}

CHistory* OnHistorySnapshotMessage(CHistoryBank& bank, const uint8_t* info424, const QString& text1,
                                   const QString& text2, uint32_t source)
{
    sHistoryInfo info;
    std::memcpy(&info, info424, sizeof info);
    // The last bar is checked only when the snapshot claims bars; with a count of 0 it is not
    // looked at and the record still reaches the bank.
    if (info.count != 0 && ((info.last.flags != 0 && info.last.flags != kBarValid) || !IsBarTime(info.last.time)))
        return nullptr;  // a bar a file could not hold
    return bank.ApplyMessage24(info, text1, text2, source);
}

} // namespace kh

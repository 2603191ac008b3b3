#pragma once
// The history messages of the data feed, from payload to bank: one call per message for the
// feed's reader (29) and dispatcher (24, 35). Each checks the payload's size and counts before
// it reads or allocates anything, and takes the bank's HistoryLock itself.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include <QString>

namespace kh {

class CHistory;
class CHistoryBank;

// Request 24 goes out through the feed: the 48-byte head as received, and the source.
using HistoryNextSender = std::function<void(std::span<const uint8_t, 48> head, uint32_t source)>;

enum class HistoryBlockResult {
    Dropped,    // shorter than a block
    Unknown,    // no history of that symbol, period and source
    Equal,      // the local bars of the bucket are the server's
    Requested,  // request 24 went out for the bucket
    ListEnded,  // block time 0: the list is over
};

// Message 29, on the feed's reader thread. The end of the list that finishes a history also
// rebuilds the synthetic histories on it, there.
HistoryBlockResult OnHistoryBlockMessage(CHistoryBank& bank, const uint8_t* payload, size_t size,
                                         const HistoryNextSender& sendNext);

// Message 35, on the UI thread: the history the bars went into (the shell then refreshes its
// charts), or null when the message was dropped. A history it finishes rebuilds the synthetic
// histories on it.
CHistory* OnHistoryRecordsMessage(CHistoryBank& bank, const uint8_t* payload, size_t size);

// Message 24, on the UI thread: the history it updated, or null. The payload as the dispatcher
// splits it: the 424-byte info record, the two texts, the source.
CHistory* OnHistorySnapshotMessage(CHistoryBank& bank, const uint8_t* info424, const QString& text1,
                                   const QString& text2, uint32_t source);

} // namespace kh

#pragma once
// Records of the data-feed protocol as they travel: little-endian, packed. The same mirror
// structs serve the dispatcher, the request encoders and the shell's handlers.

#include <cstddef>
#include <cstdint>

#include "platform/filetime.h"
#include "platform/record.h"

namespace kh {

// Message types received from the server.
namespace msg {
inline constexpr uint16_t msgServerTime = 1;
inline constexpr uint16_t msgQuote = 2;
inline constexpr uint16_t msgLoginPrompt = 4;
inline constexpr uint16_t msgSymbolInfo = 5;
inline constexpr uint16_t msgUpdateInfo = 6;
inline constexpr uint16_t msgUpdateFilePart = 7;
inline constexpr uint16_t msgTrade = 8;
inline constexpr uint16_t msgExchangesEnd = 11;
inline constexpr uint16_t msgSymbolsEnd = 14;
inline constexpr uint16_t msgSymbolsStamp = 15;
inline constexpr uint16_t msgLoginAccepted = 16;
inline constexpr uint16_t msgLoginRefused = 17;
inline constexpr uint16_t msgLoginAgain = 18;
inline constexpr uint16_t msgLoginPromptAlt = 19;
inline constexpr uint16_t msgHistorySnapshot = 24;
inline constexpr uint16_t msgHistoryBlock = 29;
inline constexpr uint16_t msgDemoAccount = 33;
inline constexpr uint16_t msgHistoryRecords = 35;
inline constexpr uint16_t msgNewsHeadline = 37;
inline constexpr uint16_t msgExchangeRecords = 42;
inline constexpr uint16_t msgSymbolInfoPage = 43;
inline constexpr uint16_t msgUpdateManifest = 44;
inline constexpr uint16_t msgNewsBody = 49;
inline constexpr uint16_t msgServerList = 52;
inline constexpr uint16_t msgPackedQuote = 60;
inline constexpr uint16_t msgSystemMessage = 62;
inline constexpr uint16_t msgTickerRecord = 63;
inline constexpr uint16_t msgStockBid = 64;
inline constexpr uint16_t msgStockAsk = 65;
inline constexpr uint16_t msgTradeBatchFirst = 71;  // 71..78: 1..8 trades
inline constexpr uint16_t msgTradeBatchLast = 78;
inline constexpr uint16_t msgNoTickPermission = 82;
inline constexpr uint16_t msgDayProfile = 84;
inline constexpr uint16_t msgRecorderData = 85;
inline constexpr uint16_t msgTotalBid = 100;
inline constexpr uint16_t msgTotalOffer = 101;
} // namespace msg

// Request types sent to the server.
namespace req {
inline constexpr uint16_t reqTimeStamp = 1;
inline constexpr uint16_t reqSubscribeSymbol = 2;
inline constexpr uint16_t reqExchanges = 10;
inline constexpr uint16_t reqHistory = 23;
inline constexpr uint16_t reqHistoryNext = 24;
inline constexpr uint16_t reqRegistration = 26;
inline constexpr uint16_t reqSymbols = 34;
inline constexpr uint16_t reqUpdate = 37;
inline constexpr uint16_t reqNewsBody = 39;
inline constexpr uint16_t reqServerList = 52;
inline constexpr uint16_t reqLogin = 55;
inline constexpr uint16_t reqHistoryEx = 58;
inline constexpr uint16_t reqRecorderSubscribe = 63;
inline constexpr uint16_t reqRecorderRequest = 64;
inline constexpr uint16_t reqUnsubscribeSymbol = 225;
} // namespace req

// Message 2, and what messages 60 unpack to.
struct KH_PACKED sQuoteRecord {
    uint32_t id;
    float bid;
    float ask;
    FILETIME time;
};
static_assert(sizeof(sQuoteRecord) == 20);

// Message 8, and each trade of messages 71..78. Bit 31 of the volume is the trade-side flag.
struct KH_PACKED sTradeRecord {
    uint32_t id;
    float price;
    uint32_t volume;
    FILETIME time;
};
static_assert(sizeof(sTradeRecord) == 20);
inline constexpr uint32_t kTradeSideFlag = 0x80000000u;

// Messages 100 and 101.
struct KH_PACKED sTotalRecord {
    uint32_t id;
    float price;
    uint32_t unused;
    uint32_t size;
    int32_t lastSize;  // 0 = none
};
static_assert(sizeof(sTotalRecord) == 20);

// One quote server: in "SERVERS.DAT" and in message 52.
struct KH_PACKED sServerRecord {
    char address[24];  // ANSI host name or dotted IPv4, NUL-padded
    uint32_t port;
};
static_assert(sizeof(sServerRecord) == 28);

// Message 44: one file of the release, after the u32 count.
struct KH_PACKED sUpdateFileRecord {
    char name[32];  // ANSI, NUL-padded, no folder
    uint32_t crc;   // CRC-32 of the whole file
    uint32_t size;
};
static_assert(sizeof(sUpdateFileRecord) == 40);

// Message 7: the head of a file part; `length` data bytes follow it.
struct KH_PACKED sUpdatePartHead {
    char name[32];  // the file the part belongs to
    uint32_t offset;
    uint32_t length;
    uint32_t last;  // non-zero on the file's last part
    uint32_t unused;
};
static_assert(sizeof(sUpdatePartHead) == 48);

// Fixed sizes of records the dispatcher hands on whole.
inline constexpr size_t kSymbolInfoSize = 1216;        // message 5
inline constexpr size_t kSymbolRecordSize = 352;       // server symbol record
inline constexpr size_t kHistoryInfoSize = 424;        // info record of a history
inline constexpr size_t kHistoryHeadSize = 48;         // head of messages 29, 35 and request 24
inline constexpr size_t kNewsHeadlineSize = 296;       // message 37
inline constexpr size_t kSystemMessageSize = 4104;     // message 62
inline constexpr size_t kTickerValues = 1440;          // message 63: one f32 per minute
inline constexpr size_t kExchangeRecordSize = 292;     // message 42 slots
inline constexpr size_t kExchangeSlots = 10;
inline constexpr size_t kExchangeGroupSize = 36;
inline constexpr size_t kSymbolPageEntrySize = 384;    // message 43 slots
inline constexpr size_t kSymbolPageSlots = 100;
inline constexpr size_t kSymbolCodeSize = 24;

} // namespace kh

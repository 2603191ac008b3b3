// The requests of the data feed: each encoded whole (feedproto) and sent on the one send path.

#include "core/feed/datafeed.h"

namespace kh {

// The latency is the value stored at this moment, so the frame reports what was known before this
// stamp went out.
bool CDataFeed::SendTimeStamp(FILETIME now) { return Send(feed::EncodeTimeStamp(now, uint32_t(m_latencyMs.load()))); }
bool CDataFeed::SendSubscribeSymbol(const QString& name) { return Send(feed::EncodeSubscribeSymbol(name)); }
bool CDataFeed::SendExchangesRequest(int32_t stamp) { return Send(feed::EncodeExchangesRequest(stamp)); }

bool CDataFeed::SendHistoryRequest(uint32_t period, uint32_t barCount, const QString& symbol)
{
    return Send(feed::EncodeHistoryRequest(period, barCount, symbol));
}

// The head's size is part of the span's type, so a caller holding a buffer of run-time length must
// first take exactly kHistoryHeadSize bytes of it.
bool CDataFeed::SendHistoryNext(std::span<const uint8_t, kHistoryHeadSize> head, uint32_t source)
{
    return Send(feed::EncodeHistoryNext(head, source));
}

bool CDataFeed::SendRegistration(std::span<const uint8_t, kRegistrationFormSize> form)
{
    return Send(feed::EncodeRegistration(form));
}

bool CDataFeed::SendSymbolsRequest() { return Send(feed::EncodeSymbolsRequest()); }

bool CDataFeed::SendUpdateRequest(uint32_t bytesPresent, uint32_t crc, const QString& fileName)
{
    return Send(feed::EncodeUpdateRequest(bytesPresent, crc, fileName));
}

bool CDataFeed::SendNewsBodyRequest(uint32_t newsId) { return Send(feed::EncodeNewsBodyRequest(newsId)); }
bool CDataFeed::SendServerListRequest(uint16_t languageId) { return Send(feed::EncodeServerListRequest(languageId)); }

// The one request here that can be refused before Send is reached. The caller gets the same false
// as for a failed send, so it can't tell the two apart from the result.
bool CDataFeed::SendLoginBlock(const sLoginInfo& info)
{
    // A zeroed digest would stand for a password nobody gave.
    if (info.digestLength != sizeof info.digest)
        return false;
    // The last news id is read when the login is sent, not when `info` was filled.
    return Send(feed::EncodeLogin(info, m_lastNewsId));
}

// Unlike SendHistoryRequest this takes no bar count: the encoder writes zero in that place and
// adds the source after the symbol.
bool CDataFeed::SendHistoryRequestEx(uint32_t period, const QString& symbol, uint32_t source)
{
    return Send(feed::EncodeHistoryRequestEx(period, symbol, source));
}

bool CDataFeed::SendRecorderSubscribe(const QString& symbol, float value)
{
    return Send(feed::EncodeRecorderSubscribe(symbol, value));
}

bool CDataFeed::SendRecorderRequest(const QString& symbol, uint32_t a, float b, FILETIME lastPoint, uint32_t e)
{
    return Send(feed::EncodeRecorderRequest(symbol, a, b, lastPoint, e));
}

bool CDataFeed::SendUnsubscribeSymbol(const QString& name) { return Send(feed::EncodeUnsubscribeSymbol(name)); }

} // namespace kh

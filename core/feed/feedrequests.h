#pragma once
// The requests the program sends to the quote server. The data feed sends them; the stores that
// ask for data (catalogue, histories) take this interface, so tests can record what they ask.
// Each returns false when nothing was sent (no connection, or the send failed and disconnected).

#include <cstdint>
#include <span>

#include <QString>

#include "core/feed/feedrecords.h"
#include "core/login/login.h"

namespace kh {

class IFeedRequests {
public:
    virtual bool SendTimeStamp(FILETIME now) { return false; }                               // 1
    virtual bool SendSubscribeSymbol(const QString& name) { return false; }                  // 2
    virtual bool SendExchangesRequest(int32_t stamp) { return false; }                       // 10
    virtual bool SendHistoryRequest(uint32_t period, uint32_t barCount, const QString& symbol) { return false; }  // 23
    virtual bool SendHistoryNext(std::span<const uint8_t, kHistoryHeadSize> head, uint32_t source) { return false; }  // 24
    virtual bool SendRegistration(std::span<const uint8_t, kRegistrationFormSize> form) { return false; }  // 26
    virtual bool SendSymbolsRequest() { return false; }                                      // 34
    virtual bool SendUpdateRequest(uint32_t bytesPresent, uint32_t crc, const QString& fileName) { return false; }  // 37
    virtual bool SendNewsBodyRequest(uint32_t newsId) { return false; }                     // 39
    virtual bool SendServerListRequest(uint16_t languageId) { return false; }               // 52
    virtual bool SendHistoryRequestEx(uint32_t period, const QString& symbol, uint32_t source) { return false; }  // 58
    virtual bool SendRecorderSubscribe(const QString& symbol, float value) { return false; } // 63
    virtual bool SendRecorderRequest(const QString& symbol, uint32_t a, float b, FILETIME lastPoint, uint32_t e)
    {
        return false;
    }                                                                                        // 64
    virtual bool SendUnsubscribeSymbol(const QString& name) { return false; }                // 225

protected:
    ~IFeedRequests() = default;
};

} // namespace kh

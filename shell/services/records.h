#pragma once
// The records the alert actions hand to the order-file writer and the mail sender. Both are
// stored whole inside alert records and, for the mail settings, as the registry value "Mail";
// their layouts are fixed.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <QString>

#include "platform/codepage.h"

namespace kh {

// Every field of both records sits at its natural alignment, so the plain structs have the
// stored layouts (pinned below) and their text fields can be bound by reference.

// A trade order for the external trading terminal (1,308 bytes).
struct OrderRecord {
    char16_t portfolio[512];
    char16_t security[128];
    uint32_t action;     // 0 BUY, 1 SELL, 2 SELLSHORT, 3 CLOSESHORT, 4 CLOSEALL
    uint32_t type;       // 0 MARKET, 1 LIMIT, 2 STOP, 3 STOPLIMIT
    uint32_t validity;   // 0 DAY, 1 GTC
    float price;
    float stopPrice;
    float amount;        // whole lots (IsOrderLots)
    uint32_t tradeVia;   // trading terminal code; 1 is the only one in use
};
static_assert(sizeof(OrderRecord) == 1308 && std::is_trivially_copyable_v<OrderRecord>);
static_assert(offsetof(OrderRecord, security) == 1024);
static_assert(offsetof(OrderRecord, action) == 1280);
static_assert(offsetof(OrderRecord, price) == 1292);
static_assert(offsetof(OrderRecord, amount) == 1300);
static_assert(offsetof(OrderRecord, tradeVia) == 1304);

// The order file carries the amount as a whole number ("%d"): what an order may hold, from 0
// to the largest float below 2^31.
inline constexpr float kMaxOrderLots = 2147483520.0f;
inline bool IsOrderLots(float lots)
{
    return lots >= 0.0f && lots <= kMaxOrderLots && lots == std::trunc(lots);
}

// E-mail settings (6,156 bytes). Texts are UTF-16, NUL-terminated, at most 511 characters.
struct sMailSettings {
    uint32_t reserved;
    char16_t server[512];
    char16_t from[512];
    char16_t to[512];
    char16_t subject[512];
    char16_t login[512];
    char16_t password[512];  // kept in the keyring; zero wherever the record is stored
    uint32_t port;           // the low 16 bits are used
    uint32_t useSSL;
};
static_assert(sizeof(sMailSettings) == 6156 && std::is_trivially_copyable_v<sMailSettings>);
static_assert(offsetof(sMailSettings, server) == 4);
static_assert(offsetof(sMailSettings, from) == 1028);
static_assert(offsetof(sMailSettings, to) == 2052);
static_assert(offsetof(sMailSettings, subject) == 3076);
static_assert(offsetof(sMailSettings, login) == 4100);
static_assert(offsetof(sMailSettings, password) == 5124);
static_assert(offsetof(sMailSettings, port) == 6148);
static_assert(offsetof(sMailSettings, useSSL) == 6152);

// Characters a text field of the records holds besides its terminating zero.
inline constexpr int kMailFieldChars = 511;

// A fixed-width text field up to its first NUL, never past its end.
template <size_t N>
QString FieldText(const char16_t (&field)[N])
{
    size_t n = 0;
    while (n < N && field[n] != 0)
        ++n;
    // Units as they stand: a name may begin with U+FEFF or U+FFFE, which is no byte-order mark here.
    return cp::Utf16Units({field, n});
}

// Stores at most N - 1 characters and pads with zeros.
template <size_t N>
void SetFieldText(char16_t (&field)[N], const QString& text)
{
    const size_t n = std::min(size_t(text.size()), N - 1);
    for (size_t i = 0; i < N; ++i)
        field[i] = i < n ? char16_t(text[qsizetype(i)].unicode()) : u'\0';
}

} // namespace kh

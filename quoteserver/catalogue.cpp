/*
 * Builds the whole demo market once, in the Catalogue constructor, from two constant tables, so
 * equal symbol counts give equal catalogues. Exchanges get their parent's name there, and symbols
 * get ids by position, with generated shares following the table when more are asked for. After
 * that the lists are only read: lookups scan them and hand out pointers into them, and
 * Symbol::Record packs one symbol into its fixed wire layout. The session hours chosen here also
 * decide which history bars a symbol has.
 */
#include "quoteserver/catalogue.h"

#include "platform/codepage.h"

#include <cmath>
#include <cstring>

namespace kh::qs {

namespace {

std::string Cyr(std::u16string_view text)
{
    return cp::FromUtf16(cp::CodePage::Cp1251, text);
}

struct ExchangeDef {
    uint32_t id;
    const char* shortName;
    const char16_t* name;
    uint32_t parentId;
};

// Two levels: MOEX, ICE and CME carry child exchanges.
constexpr ExchangeDef kExchanges[] = {
    {1, "FOREX", u"Межбанковский валютный рынок", 0},
    {2, "MOEX", u"Московская биржа", 0},
    {3, "FORTS", u"Срочный рынок FORTS", 2},
    {4, "TQBR", u"Фондовый рынок, режим торгов T+", 2},
    {5, "ICE", u"Межконтинентальная биржа ICE", 0},
    {6, "IPE", u"Нефтяные фьючерсы ICE Europe", 5},
    {7, "NYSE", u"Нью-Йоркская фондовая биржа", 0},
    {8, "NASDAQ", u"Биржа NASDAQ", 0},
    {9, "CME", u"Чикагская товарная биржа", 0},
    {10, "COMEX", u"Товарная биржа COMEX", 9},
    {11, "CRYPTO", u"Криптовалюты", 0},
    {12, "INDEX", u"Мировые фондовые индексы", 0},
    {13, "OTC", u"Внебиржевой рынок", 0},
};

enum SessionKind { kFx, kCrypto, kMoex, kForts, kIce, kUs, kXetra, kCme };

// A kind without a case ends at the empty session, which has no active day, and HistoryMaker then
// produces no bars for it.
TradingSession MakeSession(SessionKind k)
{
    constexpr std::array<uint8_t, 7> weekdays{0, 1, 1, 1, 1, 1, 0};
    // Flags start with Sunday and mark the day on which a session opens. The Friday hours of a
    // wrapping session therefore belong to Thursday's flag, and Friday itself is off.
    constexpr std::array<uint8_t, 7> sunToThu{1, 1, 1, 1, 1, 0, 0};
    constexpr std::array<uint8_t, 7> everyDay{1, 1, 1, 1, 1, 1, 1};
    switch (k) {
    case kFx: return {22, 0, 21, 59, sunToThu};      // opens Sunday evening, wraps midnight
    // The end minute counts as part of the session: 0:00 to 23:59 makes 1440 minutes in the
    // history code.
    case kCrypto: return {0, 0, 23, 59, everyDay};
    case kMoex: return {7, 0, 15, 39, weekdays};
    case kForts: return {6, 0, 20, 50, weekdays};
    case kIce: return {23, 0, 21, 59, sunToThu};
    case kUs: return {14, 30, 21, 0, weekdays};
    case kXetra: return {8, 0, 16, 30, weekdays};
    case kCme: return {23, 0, 21, 59, sunToThu};
    }
    return {};
}

struct SymbolDef {
    const char* code;
    uint32_t decimals;
    // Copied as text without a lookup, so it has to repeat a shortName from kExchanges exactly.
    const char* exchange;
    uint32_t kind;
    const char16_t* description;
    SessionKind session;
    double price;
    uint32_t spread;
    double volatility;
    const char* isin;
    const char* wkn;
    uint32_t subscribed;
};

// The first eight are the --blast symbols (quote kind 1, prices that fit message 60).
constexpr SymbolDef kSymbols[] = {
    {"EURUSD", 5, "FOREX", 1, u"Евро / Доллар США", kFx, 1.085, 2, 0.5, "", "", 1},
    {"GBPUSD", 5, "FOREX", 1, u"Фунт стерлингов / Доллар США", kFx, 1.27, 3, 0.6, "", "", 1},
    {"USDJPY", 3, "FOREX", 1, u"Доллар США / Японская иена", kFx, 151.2, 2, 0.6, "", "", 1},
    {"USDCHF", 5, "FOREX", 1, u"Доллар США / Швейцарский франк", kFx, 0.905, 3, 0.5, "", "", 1},
    {"AUDUSD", 5, "FOREX", 1, u"Австралийский доллар / Доллар США", kFx, 0.655, 3, 0.7, "", "", 1},
    {"USDCAD", 5, "FOREX", 1, u"Доллар США / Канадский доллар", kFx, 1.365, 3, 0.5, "", "", 1},
    {"NZDUSD", 5, "FOREX", 1, u"Новозеландский доллар / Доллар США", kFx, 0.605, 4, 0.7, "", "", 1},
    {"EURGBP", 5, "FOREX", 1, u"Евро / Фунт стерлингов", kFx, 0.855, 3, 0.4, "", "", 1},
    {"EURJPY", 3, "FOREX", 1, u"Евро / Японская иена", kFx, 164.0, 3, 0.6, "", "", 1},
    {"USDRUB", 4, "FOREX", 1, u"Доллар США / Российский рубль", kFx, 92.5, 50, 1.0, "", "", 1},
    {"EURRUB", 4, "FOREX", 1, u"Евро / Российский рубль", kFx, 100.3, 60, 1.0, "", "", 1},
    {"XAUUSD", 2, "FOREX", 1, u"Золото (спот) / Доллар США", kFx, 2350.0, 30, 0.8, "", "", 1},
    {"BTCUSD", 2, "CRYPTO", 1, u"Биткоин / Доллар США", kCrypto, 65000.0, 500, 3.0, "", "", 1},
    {"ETHUSD", 2, "CRYPTO", 1, u"Эфириум / Доллар США", kCrypto, 3200.0, 50, 3.5, "", "", 1},
    {"LTCUSD", 2, "CRYPTO", 1, u"Лайткоин / Доллар США", kCrypto, 85.0, 5, 4.0, "", "", 0},
    {"SPX", 2, "INDEX", 2, u"Индекс S&P 500", kUs, 5200.0, 25, 1.0, "", "", 1},
    {"DAX", 2, "INDEX", 2, u"Индекс DAX", kXetra, 18000.0, 50, 1.0, "DE0008469008", "846900", 1},
    {"IMOEX", 2, "INDEX", 2, u"Индекс Московской биржи", kMoex, 3300.0, 20, 1.2, "", "", 1},
    {"SBER", 2, "TQBR", 3, u"Сбербанк России, ао", kMoex, 300.0, 1, 1.5, "RU0009029540", "", 1},
    {"GAZP", 2, "TQBR", 3, u"Газпром, ао", kMoex, 160.0, 1, 1.5, "RU0007661625", "", 1},
    {"LKOH", 1, "TQBR", 3, u"ЛУКОЙЛ, ао", kMoex, 7000.0, 5, 1.3, "RU0009024277", "", 1},
    {"MGNT", 0, "TQBR", 3, u"Магнит, ао", kMoex, 5500.0, 1, 1.4, "RU000A0JKQU8", "", 1},
    {"VTBR", 5, "TQBR", 3, u"Банк ВТБ, ао", kMoex, 0.0245, 1, 1.8, "RU000A0JP5V6", "", 1},
    {"IBM", 2, "NYSE", 2, u"Ай-би-эм (IBM)", kUs, 185.0, 2, 1.1, "US4592001014", "851399", 1},
    {"KO", 2, "NYSE", 2, u"Кока-Кола (Coca-Cola)", kUs, 60.0, 1, 0.8, "US1912161007", "850663", 1},
    {"XOM", 2, "NYSE", 2, u"Эксон Мобил (Exxon Mobil)", kUs, 115.0, 2, 1.2, "US30231G1022", "852549", 1},
    {"AAPL", 2, "NASDAQ", 3, u"Эппл (Apple Inc.)", kUs, 190.0, 2, 1.3, "US0378331005", "865985", 1},
    {"MSFT", 2, "NASDAQ", 3, u"Майкрософт (Microsoft)", kUs, 420.0, 3, 1.2, "US5949181045", "870747", 1},
    {"NVDA", 2, "NASDAQ", 3, u"Нвидиа (NVIDIA)", kUs, 900.0, 5, 2.5, "US67066G1040", "918422", 1},
    {"RIM5", 0, "FORTS", 4, u"Фьючерс на индекс РТС Jun 2025", kForts, 112000.0, 10, 1.5, "", "", 1},
    {"RIU5", 0, "FORTS", 4, u"Фьючерс на индекс РТС Sep 2025", kForts, 113000.0, 10, 1.5, "", "", 1},
    {"SiM5", 0, "FORTS", 4, u"Фьючерс USD/RUB Jun 2025", kForts, 93000.0, 1, 1.0, "", "", 1},
    {"SiU5", 0, "FORTS", 4, u"Фьючерс USD/RUB Sep 2025", kForts, 94500.0, 1, 1.0, "", "", 1},
    {"F.BRNM25", 2, "IPE", 4, u"Нефть Brent Jun 2025", kIce, 82.5, 1, 1.4, "", "", 1},
    {"F.BRNN25", 2, "IPE", 4, u"Нефть Brent Jul 2025", kIce, 82.2, 1, 1.4, "", "", 1},
    {"ESM5", 2, "CME", 4, u"Фьючерс на индекс S&P 500 (мини) Jun 2025", kCme, 5210.25, 25, 1.0, "", "", 1},
    {"ESU5", 2, "CME", 4, u"Фьючерс на индекс S&P 500 (мини) Sep 2025", kCme, 5240.0, 25, 1.0, "", "", 1},
    {"6EM5", 5, "CME", 4, u"Фьючерс EUR/USD Jun 2025", kCme, 1.087, 5, 0.5, "", "", 1},
    {"GCQ5", 1, "COMEX", 4, u"Золото, фьючерс Aug 2025", kCme, 2360.0, 1, 0.8, "", "", 1},
    {"SIU5", 3, "COMEX", 4, u"Серебро, фьючерс Sep 2025", kCme, 28.5, 5, 1.2, "", "", 1},
};
static_assert(std::size(kSymbols) == Catalogue::kBaseSymbolCount);

// At most width - 1 bytes are copied, so the field ends in a NUL even when the text is cut: a
// 40-byte code leaves 31 bytes in a 32-byte field. Clearing first keeps the bytes after a short
// text at zero.
void PutField(char* field, size_t width, const std::string& text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

} // namespace

double Symbol::Point() const
{
    // The cast comes before the minus because decimals is unsigned and would wrap when negated.
    // Three decimals give 0.001, none gives 1.
    return std::pow(10.0, -double(decimals));
}

std::array<uint8_t, 352> Symbol::Record() const
{
    // Value initialization zeroes the two unused fields too, so equal symbols give byte-identical
    // records.
    SymbolRecordWire w{};
    w.id = id;
    PutField(w.code, sizeof w.code, code);
    w.decimals = decimals;
    PutField(w.exchange, sizeof w.exchange, exchange);
    w.kind = kind;
    PutField(w.description, sizeof w.description, description);
    w.startHour = session.startHour;
    w.startMinute = session.startMinute;
    w.endHour = session.endHour;
    w.endMinute = session.endMinute;
    std::memcpy(w.days, session.days.data(), 7);
    std::array<uint8_t, 352> out;
    std::memcpy(out.data(), &w, sizeof w);
    return out;
}

Catalogue::Catalogue(int symbolCount)
{
    for (const ExchangeDef& d : kExchanges) {
        Exchange e;
        e.id = d.id;
        e.shortName = d.shortName;
        e.name = Cyr(d.name);
        e.parentId = d.parentId;
        // Scans the full table, so a parent may stand anywhere in it. FORTS with parentId 2 gets
        // "MOEX"; no exchange has id 0, so for a top-level one nothing matches and parentName
        // stays empty.
        for (const ExchangeDef& p : kExchanges)
            if (p.id == d.parentId)
                e.parentName = p.shortName;
        m_exchanges.push_back(std::move(e));
    }
    // Any negative count means the 40 base symbols. Zero gives an empty list, 10 the first ten
    // rows, 45 the base set plus five generated shares.
    const size_t count = symbolCount < 0 ? std::size(kSymbols) : size_t(symbolCount);
    for (size_t i = 0; i < count; ++i) {
        Symbol s;
        // Ids depend on position alone: EURUSD is 1001, the last base row 1040. A row inserted in
        // the middle shifts every id after it.
        s.id = kFirstSymbolId + uint32_t(i);
        if (i < std::size(kSymbols)) {
            const SymbolDef& d = kSymbols[i];
            s.code = d.code;
            s.decimals = d.decimals;
            s.exchange = d.exchange;
            s.kind = d.kind;
            s.description = Cyr(d.description);
            s.session = MakeSession(d.session);
            s.isin = d.isin;
            s.wkn = d.wkn;
            s.subscribed = d.subscribed;
            s.basePrice = d.price;
            s.spread = d.spread;
            s.volatility = d.volatility;
        } else {
            // Generated shares, for catalogues larger than the base set.
            const uint32_t n = uint32_t(i - std::size(kSymbols) + 1);
            // Four digits are a minimum width. Index 40 gives n = 1 and OTC0001, while n = 10000
            // gives OTC10000; even a ten-digit number fits in the 16 bytes with its NUL.
            char code[16];
            std::snprintf(code, sizeof code, "OTC%04u", n);
            s.code = code;
            s.decimals = 2;
            s.exchange = "OTC";
            s.kind = 3;
            s.description = Cyr(u"Внебиржевая акция №") + std::to_string(n);
            s.session = MakeSession(kUs);
            s.subscribed = 0;
            // Prices repeat every 97 shares and stay between 10.0 and 154.0: n = 1 gives 11.5, n =
            // 97 gives 10.0.
            s.basePrice = 10.0 + double(n % 97) * 1.5;
            s.spread = 1;
            s.volatility = 1.5;
        }
        m_symbols.push_back(std::move(s));
    }
    // Stamps follow the catalogue's shape, never the client's special values -2 and -5.
    m_exchangeStamp = 1000 + uint32_t(m_exchanges.size());
    // Depends on the number of symbols only: 5040 for the base set, 5045 with five more. Editing a
    // row leaves it unchanged.
    m_stampA = 5000 + uint32_t(m_symbols.size());
    m_stampB = 1;
}

// Compares bytes exactly, and case matters: SiU5 and SIU5 are two different contracts. Null when
// nothing matches; otherwise the pointer refers into m_symbols and is good only while the
// catalogue lives.
const Symbol* Catalogue::FindByCode(std::string_view code) const
{
    for (const Symbol& s : m_symbols)
        if (s.code == code)
            return &s;
    return nullptr;
}

const Symbol* Catalogue::FindById(uint32_t id) const
{
    for (const Symbol& s : m_symbols)
        if (s.id == id)
            return &s;
    return nullptr;
}

} // namespace kh::qs

#pragma once
// The symbol-information catalogue: one record for every symbol the server offers, kept in
// "SYMBOLS.DAT" and refreshed page by page from the server.

#include <cstddef>
#include <cstdint>
#include <optional>

#include <QString>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/financialobject.h"
#include "core/symbols/symbolrecord.h"
#include "platform/filetime.h"

class QIODevice;

namespace kh {

// The program's registry root, under which "LastSymbolsTime" lives.
inline constexpr const char* kRegistryRoot = "Software\\Kavel Group\\Corvane4";

// One record of "SYMBOLS.DAT": the symbol record, subscribed, and the CRC-32 of the record.
struct KH_PACKED sSymbolInfoFileRecord {
    sSymbolRecord record;
    uint32_t subscribed;
    uint32_t crc;
};
static_assert(sizeof(sSymbolInfoFileRecord) == 360);

class CSymbolInfo : public CFinancialObject {
public:
    explicit CSymbolInfo(uint32_t id = 0);

    uint32_t Id() const { return m_record.id; }
    const sSymbolRecord& GetRecord() const { return m_record; }
    uint32_t GetSubscribed() const { return m_subscribed; }
    uint32_t GetCrc() const { return m_crc; }
    bool IsConfirmed() const { return m_confirmed; }
    void SetConfirmed(bool c) { m_confirmed = c; }
    void SetExchangeIndex(int32_t index) { m_exchangeIndex = index; }
    QString GetIsin() const { return m_isin; }
    QString GetWkn() const { return m_wkn; }

    QString GetSymbolName() const override;  // the code, ANSI
    QString GetExchangeName() const;         // cp1251
    QString GetDescription() const;          // cp1251
    // "hh:mm:00 - hh:mm:59" of the session in local time, placed on the UTC date of `now`.
    QString GetTradingHoursText(const LocalTimeZone& zone, FILETIME now) const;
    QString GetTradingHoursText() const;

    // The end minute is inside the session; a start not before the end runs over midnight.
    bool IsInSession(FILETIME utc) const override;

    // One file record. False on a short read, and on a record whose stored CRC does not match
    // its bytes: that is damage, and nothing after it can be trusted.
    bool Read(QIODevice& file);
    bool Write(QIODevice& file) const;

    // Applies a server entry; true when the record's bytes changed. Subscribed, ISIN and WKN
    // are taken in any case.
    bool Update(const sSymbolRecord& record, uint32_t subscribed, const char (&isin)[12], const char (&wkn)[12]);

private:
    sSymbolRecord m_record{};
    uint32_t m_subscribed = 0;
    uint32_t m_crc = 0;
    bool m_confirmed = false;
    bool m_hasRecord = false;  // false until a server record or file record was taken
    int32_t m_exchangeIndex = 0;
    QString m_isin;
    QString m_wkn;
};

class CSymbolInfoBank {
public:
    static constexpr const char* kFileName = "SYMBOLS.DAT";

    CSymbolInfoBank() = default;
    virtual ~CSymbolInfoBank() = default;
    CSymbolInfoBank(const CSymbolInfoBank&) = delete;
    CSymbolInfoBank& operator=(const CSymbolInfoBank&) = delete;

    void SetFolder(const QString& folder) { m_folder = folder; }
    QString FilePath() const;

    // The stamps of a bank that holds no list from the server.
    static constexpr int32_t kNoStampA = -2;
    static constexpr int32_t kNoStampB = 0;

    int32_t GetStampA() const { return m_stampA; }
    int32_t GetStampB() const { return m_stampB; }
    void SetStamps(int32_t a, int32_t b) { m_stampA = a; m_stampB = b; }
    // Set once a complete list came from the server in this run.
    bool SymbolsLoaded() const { return m_loaded; }
    void SetSymbolsLoaded(bool loaded) { m_loaded = loaded; }

    int GetCount() const { return m_list.GetCount(); }
    CSymbolInfo* GetAt(int index) const { return m_list.GetAt(index); }
    CSymbolInfo* FindById(uint32_t id) const { return m_list.FindById(id); }

    // False when the file cannot be opened. The load ends at the first short or damaged record
    // and keeps the records before it; LoadWarning() then says where, and the stamps are
    // forgotten (kNoStampA, kNoStampB).
    bool Load();
    QString LoadWarning() const { return m_loadWarning; }
    // Replaces the file atomically: on any failure the old file stays as it was.
    bool Save() const;

    void BeginRefresh() { m_list.BeginRefresh(); }
    // Every change to the catalogue during a refresh adds 1 to stamp A, so an interrupted
    // refresh leaves a stamp the server's next message 15 will not match.
    void UpdateSymbol(const sSymbolRecord& record, uint32_t subscribed, const char (&isin)[12], const char (&wkn)[12]);
    int RemoveUnconfirmed();

private:
    QString m_folder;
    int32_t m_stampA = kNoStampA;
    int32_t m_stampB = kNoStampB;
    bool m_loaded = false;
    QString m_loadWarning;
    CCatalogueList<CSymbolInfo> m_list;
};

// "LastSymbolsTime": the UTC date of the last complete symbol list, stored as the first eight
// bytes of a SYSTEMTIME (year, month, day of week, day) in a REG_QWORD.
std::optional<SYSTEMTIME> ReadLastSymbolsTime();
bool WriteLastSymbolsTime(FILETIME utcNow);
// True when the stored date is the UTC date of `utcNow`.
bool IsLastSymbolsTimeToday(FILETIME utcNow);

} // namespace kh

/*
 * Holds the server's symbol records with their trading sessions, and remembers the day the symbol
 * list last completed. The bank loads and saves the records, each with a checksum that exposes
 * damage in the file and tells a changed server record from a repeated one. Changes to the bank
 * step stamp A until the end of a server list sets both stamps. The stored day lives in the
 * registry.
 */
#include "core/catalogue/symbolinfo.h"

#include <cstring>

#include <QFile>

#include "core/kit/helpers.h"
#include "platform/record.h"
#include "platform/registry.h"

namespace kh {

namespace {

// Stamp A after one more change. The stamps are the server's words: 0x7FFFFFFF steps on to
// 0x80000000 like any other value, without signed overflow.
int32_t NextStamp(int32_t stamp)
{
    return int32_t(uint32_t(stamp) + 1u);
}

int LocalMinuteOfDay(const LocalTimeZone& zone, FILETIME utcDay, unsigned hour, unsigned minute)
{
    // Worked example: 22:30 UTC is 81000 seconds into the day; in a zone three hours ahead it
    // becomes 01:30, so the result wraps to 90.
    FILETIME utc = utcDay + (FILETIME(hour) * 3600 + FILETIME(minute) * 60) * kFileTimePerSecond;
    SYSTEMTIME st = FileTimeToSystemTime(zone.UtcToLocal(utc));
    return st.wHour * 60 + st.wMinute;
}

} // namespace

CSymbolInfo::CSymbolInfo(uint32_t id)
{
    m_kind = kSymbolInfo;
    m_record.id = id;
}

QString CSymbolInfo::GetSymbolName() const
{
    return FieldText(cp::Ansi, m_record.code);
}

QString CSymbolInfo::GetExchangeName() const
{
    return FieldText(cp::CodePage::Cp1251, m_record.exchange);
}

QString CSymbolInfo::GetDescription() const
{
    return FieldText(cp::CodePage::Cp1251, m_record.description);
}

QString CSymbolInfo::GetTradingHoursText(const LocalTimeZone& zone, FILETIME now) const
{
    const FILETIME day = now - now % kFileTimePerDay;
    int start = LocalMinuteOfDay(zone, day, m_record.startHour, m_record.startMinute);
    int end = LocalMinuteOfDay(zone, day, m_record.endHour, m_record.endMinute);
    // The end minute belongs to the session, as in IsInSession, hence the 59 seconds: an end of
    // 990 prints as 16:30:59.
    return QString::asprintf("%02d:%02d:00 - %02d:%02d:59", start / 60, start % 60, end / 60, end % 60);
}

QString CSymbolInfo::GetTradingHoursText() const
{
    return GetTradingHoursText(LocalTimeZone(), FileTimeNow());
}

bool CSymbolInfo::IsInSession(FILETIME utc) const
{
    const SYSTEMTIME st = FileTimeToSystemTime(utc);
    const int w = st.wDayOfWeek % 7;
    const uint32_t now = TimeKey(st.wHour, st.wMinute);
    const uint32_t start = SessionStartKey(m_record);
    const uint32_t end = SessionEndKey(m_record);
    const bool today = m_record.tradingDays[w] != 0;
    if (start < end)
        return today && start <= now && now <= end;
    // The session runs past midnight, so its early part belongs to the previous day's flag. With
    // 22:00 to 04:00, Tuesday 02:00 is open if Monday trades, and Tuesday 23:00 if Tuesday does.
    // Sunday (0) looks back to Saturday (6).
    const bool prev = m_record.tradingDays[w == 0 ? 6 : w - 1] != 0;
    if (today && now >= start)
        return true;
    return prev && now <= end;
}

bool CSymbolInfo::Read(QIODevice& file)
{
    sSymbolInfoFileRecord rec;
    if (!ReadExact(file, &rec, sizeof rec))
        return false;
    // Checked before any member changes, so a damaged record leaves the entry as it was. The
    // checksum covers the symbol record, not the subscribed value.
    if (ComputeCrc32(&rec.record, sizeof rec.record) != rec.crc)
        return false;
    m_record = rec.record;
    m_subscribed = rec.subscribed;
    m_crc = rec.crc;
    m_hasRecord = true;
    return true;
}

bool CSymbolInfo::Write(QIODevice& file) const
{
    sSymbolInfoFileRecord rec;
    rec.record = m_record;
    rec.subscribed = m_subscribed;
    rec.crc = m_crc;
    return WriteExact(file, &rec, sizeof rec);
}

bool CSymbolInfo::Update(const sSymbolRecord& record, uint32_t subscribed, const char (&isin)[12], const char (&wkn)[12])
{
    const uint32_t crc = ComputeCrc32(&record, sizeof record);
    m_confirmed = true;
    m_subscribed = subscribed;
    m_isin = FieldText(cp::Ansi, isin);
    m_wkn = FieldText(cp::Ansi, wkn);
    // A new entry has no record to compare with, so it takes this one whatever its checksum. The
    // fields set above are refreshed even when the record is unchanged.
    if (m_hasRecord && crc == m_crc)
        return false;
    m_record = record;
    m_crc = crc;
    m_hasRecord = true;
    return true;
}

QString CSymbolInfoBank::FilePath() const
{
    return CatalogueFilePath(m_folder, kFileName);
}

bool CSymbolInfoBank::Load()
{
    // Starts from the current stamps because a missing or refused file writes nothing here;
    // without a warning they are then put back unchanged.
    int32_t stamps[2] = {m_stampA, m_stampB};
    const bool opened = LoadCatalogueFile<CSymbolInfo>(
        FilePath(), stamps, sizeof stamps, [this](std::unique_ptr<CSymbolInfo> info) { m_list.Append(std::move(info)); },
        m_loadWarning);
    // A damaged file lost records its stamps still vouch for: the next login fetches the list.
    const bool damaged = !m_loadWarning.isEmpty();
    m_stampA = damaged ? kNoStampA : stamps[0];
    m_stampB = damaged ? kNoStampB : stamps[1];
    return opened;
}

bool CSymbolInfoBank::Save() const
{
    const int32_t stamps[2] = {m_stampA, m_stampB};
    return SaveCatalogue(FilePath(), stamps, sizeof stamps, m_list);
}

void CSymbolInfoBank::UpdateSymbol(const sSymbolRecord& record, uint32_t subscribed, const char (&isin)[12],
                                   const char (&wkn)[12])
{
    if (CSymbolInfo* info = m_list.FindById(record.id)) {
        // Stamp A steps only when the record itself changed; a new subscribed value, isin or wkn
        // alone does not move it.
        if (info->Update(record, subscribed, isin, wkn))
            m_stampA = NextStamp(m_stampA);
        return;
    }
    auto info = std::make_unique<CSymbolInfo>(record.id);
    info->Update(record, subscribed, isin, wkn);
    if (m_list.Append(std::move(info)))
        m_stampA = NextStamp(m_stampA);
}

int CSymbolInfoBank::RemoveUnconfirmed()
{
    const int removed = m_list.RemoveUnconfirmed();
    // One step for the whole removal, however many entries went.
    if (removed > 0)
        m_stampA = NextStamp(m_stampA);
    return removed;
}

std::optional<SYSTEMTIME> ReadLastSymbolsTime()
{
    auto key = reg::Key::Open(QLatin1String(kRegistryRoot));
    if (!key)
        return std::nullopt;
    auto v = key->QueryQword(QStringLiteral("LastSymbolsTime"));
    if (!v)
        return std::nullopt;
    // Four 16-bit words, lowest first: year, month, weekday, day. For example 0x000F0005000307E8
    // gives year 2024, month 3, weekday 5, day 15. The time of day is not stored.
    SYSTEMTIME st;
    st.wYear = uint16_t(*v);
    st.wMonth = uint16_t(*v >> 16);
    st.wDayOfWeek = uint16_t(*v >> 32);
    st.wDay = uint16_t(*v >> 48);
    return st;
}

bool WriteLastSymbolsTime(FILETIME utcNow)
{
    auto key = reg::Key::Open(QLatin1String(kRegistryRoot));
    if (!key)
        key = reg::Key::Create(QLatin1String(kRegistryRoot));
    if (!key)
        return false;
    const SYSTEMTIME st = FileTimeToSystemTime(utcNow);
    const uint64_t v = uint64_t(st.wYear) | uint64_t(st.wMonth) << 16 | uint64_t(st.wDayOfWeek) << 32 |
                       uint64_t(st.wDay) << 48;
    return key->SetQword(QStringLiteral("LastSymbolsTime"), v) == reg::Status::Success;
}

bool IsLastSymbolsTimeToday(FILETIME utcNow)
{
    auto stored = ReadLastSymbolsTime();
    // With nothing stored the answer is no, which makes RequestCatalogue send -2 and -5 instead of
    // the stored stamp.
    if (!stored)
        return false;
    const SYSTEMTIME today = FileTimeToSystemTime(utcNow);
    return stored->wYear == today.wYear && stored->wMonth == today.wMonth && stored->wDay == today.wDay;
}

} // namespace kh

#include "alerts/basealert.h"

#include <algorithm>
#include <optional>

#include <QStringList>

#include "chart/model/paramfix.h"
#include "core/kit/helpers.h"
#include "core/symbols/symbol.h"
#include "alerts/alertio.h"
#include "platform/record.h"

#include <QIODevice>
#include <QLocale>

namespace kh::alerts {

using namespace io;

namespace {

int SecondOfDay(const SYSTEMTIME& t)
{
    return t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
}

uint32_t DayKey(const SYSTEMTIME& t)
{
    return uint32_t(t.wYear) * 10000 + uint32_t(t.wMonth) * 100 + t.wDay;
}

// Whether a stored word can be a day key: any other is no fired day.
bool IsDayKey(uint32_t key)
{
    const uint32_t year = key / 10000, month = key / 100 % 100, day = key % 100;
    return year >= 1601 && year <= 30827 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// -1 when a lies on an earlier local day than b, 0 on the same, 1 on a later one.
int LocalDayOrder(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    const uint32_t x = DayKey(a), y = DayKey(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace

// --- CBaseAlert ---

CBaseAlert::CBaseAlert(IAlertServices& services, uint32_t kind) : m_services(services), m_actions(services), m_kind(kind) {}

bool CBaseAlert::EditSettings()
{
    return m_services.EditAlertSettings(*this);
}

void CBaseAlert::Fire()
{
    m_enabled.store(0);
    m_services.RedrawAlertsWindow();
    m_actions.Execute(GetMessageText());
}

bool CBaseAlert::Read(QIODevice& file, int version)
{
    if (!ReadFields(file, version))
        return false;
    TakeLoadedLots();
    return true;
}

bool CBaseAlert::ReadFields(QIODevice& file, int version)
{
    uint32_t enabled = 0;
    QString name, comment;
    if (!Get(file, enabled) || !GetText<kNameChars>(file, name) || !GetText<kCommentChars>(file, comment))
        return false;
    m_enabled.store(enabled);
    m_name = name;
    m_comment = comment;
    return m_actions.Read(file, version);
}

void CBaseAlert::TakeLoadedLots()
{
    // A fraction of a lot (from a sheet that took one) never reached an order file: the record
    // takes the whole lots that were ordered, and the user is told.
    const float lots = m_actions.Settings().order.amount;
    if (!std::isfinite(lots) || lots < 0.0f || lots > kMaxOrderLots || IsOrderLots(lots))
        return;
    const float whole = std::trunc(lots);
    m_actions.Change([whole](sActionSettings& s) { s.order.amount = whole; });
    CLoadNotesScope::Add(NoteName(), QStringLiteral("Order amount %1 \u2192 %2 lots").arg(NoteNumber(lots), NoteNumber(whole)));
}

void CBaseAlert::TakeLoadedValue(float& value)
{
    if (std::isfinite(value))
        return;
    const float was = value;
    value = 0.0f;
    m_enabled.store(0);
    m_actions.Change([](sActionSettings& s) { s.flags &= ~uint32_t(kActionAuto); });
    CLoadNotesScope::Add(NoteName(), QStringLiteral("Value %1 \u2192 0, switched off").arg(NoteNumber(was)));
}

QString CBaseAlert::NoteName() const
{
    const QString name = GetName();
    return name.isEmpty() ? QStringLiteral("Alert") : name;
}

QString CBaseAlert::SwitchOffOutsideActions()
{
    // The rest of the record stays as read: the user switches these on again in the sheet.
    QStringList off;
    m_actions.Change([&](sActionSettings& s) {
        if (s.flags & kActionEMail)
            off << QStringLiteral("EMAIL");
        if (s.flags & kActionTrade)
            off << QStringLiteral("TRADE");
        s.flags &= ~uint32_t(kActionEMail | kActionTrade);
    });
    return off.join(QStringLiteral(", "));
}

bool CBaseAlert::Write(QIODevice& file) const
{
    return Put(file, StoredEnabled()) && PutText<kNameChars>(file, m_name) && PutText<kCommentChars>(file, m_comment)
           && m_actions.Write(file);
}

void CBaseAlert::ToggleEnabled()
{
    m_enabled.store(m_enabled.load() ? 0 : 1);
}

void CBaseAlert::TryRearm(FILETIME now)
{
    if (!IsEnabled() && m_actions.CheckRearm(now))
        m_enabled.store(1);
}

// --- CPriceAlert ---

CPriceAlert::CPriceAlert(IAlertServices& services) : CBaseAlert(services, kPriceAlert) {}

CPriceAlert::CPriceAlert(IAlertServices& services, uint32_t kind) : CBaseAlert(services, kind) {}

float CPriceAlert::CurrentPrice() const
{
    if (!m_symbol)
        return 0.0f;
    const sDayState day = m_symbol->GetDayState();
    return day.hasQuotes ? day.last1 : 0.0f;
}

void CPriceAlert::SetSymbol(const QString& name)
{
    m_symbolName = name.left(kSymbolChars - 1);
    m_symbol = m_symbolName.isEmpty() ? nullptr : m_services.FindOrCreateSymbol(m_symbolName);
}

QString CPriceAlert::GetPriceText() const
{
    return m_symbol ? FormatNumber(value, int(m_symbol->GetDecimals())) : QString();
}

QString CPriceAlert::GetName() const
{
    const QString name = CBaseAlert::GetName();
    return name.isEmpty() ? m_symbolName : name;
}

QString CPriceAlert::GetConditionText() const
{
    return (condition == kAbove ? QStringLiteral("Price > ") : QStringLiteral("Price < ")) + GetPriceText();
}

QString CPriceAlert::GetValueText() const
{
    return m_symbol ? m_symbol->GetMidText() : QString();
}

QString CPriceAlert::GetMessageText() const
{
    if (!m_symbol)
        return {};
    return QStringLiteral("Current price [") + m_symbol->GetMidText() + QStringLiteral("] is ")
           + (condition == kAbove ? QStringLiteral("Above") : QStringLiteral("Below")) + QStringLiteral(" than ")
           + GetPriceText() + QStringLiteral("\r\n\r\n") + GetComment();
}

int CPriceAlert::Check(int onlyEnabled)
{
    if (!m_symbol || (onlyEnabled && !IsEnabled()))
        return 0;
    // Before its first quote a symbol's price reads 0: nothing is below or above it yet.
    const float price = CurrentPrice();
    if (price == 0.0f)
        return 0;
    switch (condition) {
    case kAbove: return price >= value ? 1 : 0;
    case kBelow: return price <= value ? 1 : 0;
    default: return 0;
    }
}

bool CPriceAlert::Read(QIODevice& file, int version)
{
    QString name;
    if (!ReadFields(file, version) || !Get(file, value) || !Get(file, condition) || !GetText<kSymbolChars>(file, name))
        return false;
    SetSymbol(name);
    TakeLoadedLots();
    TakeLoadedValue(value);
    return true;
}

bool CPriceAlert::Write(QIODevice& file) const
{
    return CBaseAlert::Write(file) && Put(file, value) && Put(file, condition) && PutText<kSymbolChars>(file, m_symbolName);
}

// --- CTimeAlert ---

CTimeAlert::CTimeAlert(IAlertServices& services) : CBaseAlert(services, kTimeAlert)
{
    const FILETIME now = services.NowUtc();
    m_previousCheck = m_lastCheck = now;
    SetTargetTime(now);
}

SYSTEMTIME CTimeAlert::Local(FILETIME utc) const
{
    return FileTimeToSystemTime(m_services.TimeZone().UtcToLocal(utc));
}

void CTimeAlert::SetTargetTime(FILETIME utc)
{
    m_target = utc;
    m_targetLocal = Local(utc);
    // A new time may fire again today.
    Actions().SetOwnerWord(0);
}

void CTimeAlert::ArmFrom(FILETIME since)
{
    if (!IsEnabled() || since == 0)
        return;
    // The next check takes the last one as its previous: the window opens just before `since`.
    m_lastCheck = std::min(m_lastCheck, since - 1);
    m_previousCheck = std::min(m_previousCheck, m_lastCheck);
}

QString CTimeAlert::GetName() const
{
    const QString name = CBaseAlert::GetName();
    return name.isEmpty() ? QStringLiteral("-time-") : name;
}

QString CTimeAlert::GetConditionText() const
{
    const SYSTEMTIME& t = m_targetLocal;
    const QLocale locale = QLocale::system();
    const QString time = locale.toString(QTime(t.wHour, t.wMinute, t.wSecond), QStringLiteral("HH:mm:ss"));
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    switch (repeat) {
    case kNoRepeat:
        return QStringLiteral("at %1 on %2").arg(time, locale.toString(QDate(t.wYear, t.wMonth, t.wDay), QLocale::ShortFormat));
    case kWorkDays: return QStringLiteral("at %1 on Workdays").arg(time);
    case kEachDay: return QStringLiteral("at %1 each Day").arg(time);
    case kEachWeek: return QStringLiteral("at %1 on %2").arg(time, QString::fromLatin1(kDays[t.wDayOfWeek % 7]));
    case kEachMonth: return QStringLiteral("at %1 each Month on %2").arg(time).arg(t.wDay);
    default: return {};
    }
}

QString CTimeAlert::GetMessageText() const
{
    return QStringLiteral("Time is now!\r\n\r\n") + GetComment();
}

int CTimeAlert::Check(int onlyEnabled)
{
    if (!IsEnabled() && m_firedByRepeat) {
        SetEnabled(true);
        m_services.RedrawAlertsWindow();
    }
    if (onlyEnabled && !IsEnabled())
        return 0;
    m_previousCheck = m_lastCheck;
    m_lastCheck = m_services.NowUtc();
    if (repeat == kNoRepeat) {
        if (m_previousCheck < m_target && m_target <= m_lastCheck) {
            m_firedByRepeat = false;
            SetEnabled(false);
            return 1;
        }
        return 0;
    }
    if (repeat > kEachMonth)
        return 0;
    // The clock was stepped back (or did not move): no time passed since the last check.
    if (m_lastCheck <= m_previousCheck)
        return 0;
    const SYSTEMTIME before = Local(m_previousCheck);
    const SYSTEMTIME last = Local(m_lastCheck);
    const int target = SecondOfDay(m_targetLocal);
    // The local day on which the checks passed the target, if they did. Within one day only a
    // forward move passes it (local time goes back when the clocks do); across midnight the
    // target lies after the earlier check on its day or before the later one on its.
    std::optional<SYSTEMTIME> day;
    const int dayOrder = LocalDayOrder(before, last);
    if (dayOrder == 0 && SecondOfDay(before) < target && target <= SecondOfDay(last))
        day = last;
    else if (dayOrder < 0 && target <= SecondOfDay(last) && IsRepeatDay(last))
        day = last;
    else if (dayOrder < 0 && target > SecondOfDay(before) && IsRepeatDay(before))
        day = before;
    if (!day || !IsRepeatDay(*day))
        return 0;
    // Once per day: when the clocks go back, or are set back, the same local time comes again.
    const uint32_t key = DayKey(*day);
    if (key == FiredDay())
        return 0;
    Actions().SetOwnerWord(key);
    m_firedByRepeat = true;
    SetEnabled(false);
    return 1;
}

bool CTimeAlert::IsRepeatDay(const SYSTEMTIME& day) const
{
    switch (repeat) {
    case kWorkDays: return day.wDayOfWeek != 0 && day.wDayOfWeek != 6;
    case kEachDay: return true;
    case kEachWeek: return day.wDayOfWeek == m_targetLocal.wDayOfWeek;
    case kEachMonth: return day.wDay == m_targetLocal.wDay;
    default: return false;
    }
}

void CTimeAlert::ToggleEnabled()
{
    CBaseAlert::ToggleEnabled();
    // Switched off by the user: a repeating alert stays off.
    if (!IsEnabled())
        m_firedByRepeat = false;
}

uint32_t CTimeAlert::StoredEnabled() const
{
    return m_firedByRepeat && !IsEnabled() ? 1 : CBaseAlert::StoredEnabled();
}

bool CTimeAlert::Read(QIODevice& file, int version)
{
    FILETIME target = 0;
    if (!CBaseAlert::Read(file, version) || !Get(file, target) || !Get(file, repeat))
        return false;
    const uint32_t fired = FiredDay();
    SetTargetTime(target);
    Actions().SetOwnerWord(IsDayKey(fired) ? fired : 0);
    return true;
}

bool CTimeAlert::Write(QIODevice& file) const
{
    return CBaseAlert::Write(file) && Put(file, m_target) && Put(file, repeat);
}

} // namespace kh::alerts

#include "alerts/basealert.h"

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
    uint32_t enabled = 0;
    QString name, comment;
    if (!Get(file, enabled) || !GetText<kNameChars>(file, name) || !GetText<kCommentChars>(file, comment))
        return false;
    m_enabled.store(enabled);
    m_name = name;
    m_comment = comment;
    return m_actions.Read(file, version);
}

void CBaseAlert::TakeLoadedValue(float& value)
{
    if (std::isfinite(value))
        return;
    const float was = value;
    value = 0.0f;
    m_enabled.store(0);
    m_actions.flags &= ~uint32_t(kActionAuto);
    QString who = GetName();
    if (who.isEmpty())
        who = QStringLiteral("Alert");
    CLoadNotesScope::Add(who, QStringLiteral("Value %1 \u2192 0, switched off").arg(NoteNumber(was)));
}

QString CBaseAlert::SwitchOffOutsideActions()
{
    // The rest of the record stays as read: the user switches these on again in the sheet.
    QStringList off;
    if (m_actions.flags & kActionEMail)
        off << QStringLiteral("EMAIL");
    if (m_actions.flags & kActionTrade)
        off << QStringLiteral("TRADE");
    m_actions.flags &= ~uint32_t(kActionEMail | kActionTrade);
    return off.join(QStringLiteral(", "));
}

bool CBaseAlert::Write(QIODevice& file) const
{
    return Put(file, m_enabled.load()) && PutText<kNameChars>(file, m_name) && PutText<kCommentChars>(file, m_comment)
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
    if (!CBaseAlert::Read(file, version))
        return false;
    QString name;
    if (!Get(file, value) || !Get(file, condition) || !GetText<kSymbolChars>(file, name))
        return false;
    SetSymbol(name);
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
    const SYSTEMTIME last = Local(m_lastCheck);
    if (repeat == kWorkDays && (last.wDayOfWeek == 0 || last.wDayOfWeek == 6))
        return 0;
    if (repeat == kEachWeek && last.wDayOfWeek != m_targetLocal.wDayOfWeek)
        return 0;
    if (repeat == kEachMonth && last.wDay != m_targetLocal.wDay)
        return 0;
    const int previous = SecondOfDay(Local(m_previousCheck));
    const int target = SecondOfDay(m_targetLocal);
    const int now = SecondOfDay(last);
    // Checks that span midnight wrap around: the target lies after the one or before the other.
    const bool due = previous <= now ? previous < target && target <= now : target > previous || target <= now;
    if (!due || m_previousCheck == m_lastCheck)
        return 0;
    m_firedByRepeat = true;
    SetEnabled(false);
    return 1;
}

void CTimeAlert::ToggleEnabled()
{
    CBaseAlert::ToggleEnabled();
    // Switched off by the user: a repeating alert stays off.
    if (!IsEnabled())
        m_firedByRepeat = false;
}

bool CTimeAlert::Read(QIODevice& file, int version)
{
    FILETIME target = 0;
    if (!CBaseAlert::Read(file, version) || !Get(file, target) || !Get(file, repeat))
        return false;
    SetTargetTime(target);
    return true;
}

bool CTimeAlert::Write(QIODevice& file) const
{
    return CBaseAlert::Write(file) && Put(file, m_target) && Put(file, repeat);
}

} // namespace kh::alerts

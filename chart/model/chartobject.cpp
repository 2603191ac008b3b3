/*
 * Implements what all chart objects have in common: texts and atoms, the lists of alerts, levels,
 * pane levels and markers, and the record pieces that derived classes combine in their own Save
 * and Load. Questions about symbol and readiness travel up the source chain through GetSource.
 * Alerts, whether made by the user or read from a file, enter through AttachAlert, which puts them
 * in the owned list and then tells the host. The alert list, the level list and the symbol texts
 * each have their own lock, while the pane levels have none and stay on the UI thread. An open
 * COutsideAlertsScope changes what LoadAlerts does on the same thread without being passed to it.
 */
#include "chart/model/chartobject.h"

#include <algorithm>
#include <bit>

#include "chart/model/charthost.h"
#include "chart/model/chartio.h"
#include "chart/model/objectparts.h"
#include "chart/model/paramfix.h"
#include "chart/model/objectview.h"
#include "platform/codepage.h"

namespace kh {

FILETIME IChartHost::FileTimeToLocalTime(FILETIME utc) const
{
    // Built at the first call and then shared by every host that does not override this method;
    // C++ makes that first construction thread-safe.
    static const LocalTimeZone zone;
    return zone.UtcToLocal(utc);
}

// --- sLineAppearance, sLevelLine ---

float sLineAppearance::WidthF() const { return std::bit_cast<float>(width); }
// Keeps the bits of the float, not its value: 1.0f is stored as 0x3F800000, which WidthI would
// return as 1065353216. A kind must therefore use the same pair of accessors throughout.
void sLineAppearance::SetWidthF(float w) { width = std::bit_cast<uint32_t>(w); }

void sLevelLine::Init(float v)
{
    value = v;
    line = sLineAppearance{};
}

bool sLevelLine::Write(QIODevice& file) const
{
    return chartio::Put(file, value) && chartio::Put(file, line);
}

// Reads in the order Write uses. If the line part fails, the value has already been replaced, so a
// level whose read failed should not be used.
bool sLevelLine::Read(QIODevice& file)
{
    return chartio::Get(file, value) && chartio::Get(file, line);
}

// --- CChartObject ---

CChartObject::CChartObject(IChartHost& host) : m_host(host) {}

// The host lets go of the object and of each alert before anything is deleted, so the pointers it
// is handed still refer to live alerts.
CChartObject::~CChartObject()
{
    m_host.RemoveFromTrafficLight(this);
    {
        std::lock_guard g(m_alertLock);
        for (auto& a : m_alerts)
            if (a)
                m_host.ForgetAlert(a.get());
        m_alerts.clear();
    }
    m_linked.clear();
    {
        std::lock_guard g(m_levelLock);
        m_levels.clear();
    }
    DeleteAtom(m_shortNameAtom);
    DeleteAtom(m_scaleAtom);
}

QString CChartObject::GetName() const { return m_name; }
QString CChartObject::GetLabel() const { return m_label; }

QString CChartObject::GetSymbolName() const
{
    std::lock_guard g(m_objectLock);
    return m_symbolName;
}

QString CChartObject::Title() const
{
    std::lock_guard g(m_objectLock);
    return m_title;
}

// Follows the sources up to the object that has none and compares that one's symbol, so an
// indicator on an indicator answers for the series at the root. The comparison is case-sensitive,
// and the chain must not loop.
bool CChartObject::IsSymbol(const QString& symbol) const
{
    if (CChartObject* src = GetSource())
        return src->IsSymbol(symbol);
    return GetSymbolName() == symbol;
}

// An object without a source has nothing to wait for and counts as ready here, whereas
// CanCalculate answers false for it.
bool CChartObject::IsSourceCalculated() const
{
    CChartObject* src = GetSource();
    return !src || src->IsCalculated();
}

bool CChartObject::CanCalculate() const
{
    CChartObject* src = GetSource();
    return src && src->IsCalculated() && src->IsValid();
}

// Passes the registration up the chain unchanged. The base version stores nothing, so a dependant
// is only recorded when an override further up does it.
void CChartObject::AddDependent(CChartObject* dependent, int arg)
{
    if (CChartObject* src = GetSource())
        src->AddDependent(dependent, arg);
}

void CChartObject::SetKind(uint32_t typeId, const QString& kindName)
{
    m_typeId = typeId;
    // SaveHeader writes the whole array, so the tail is zeroed to keep remains of a longer earlier
    // name out of the file. Copying at most 255 units leaves a terminating zero: a name of 300
    // units keeps its first 255.
    std::fill(std::begin(m_kindName), std::end(m_kindName), u'\0');
    const qsizetype n = std::min<qsizetype>(kindName.size(), kKindNameChars - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(kindName.utf16()), n, m_kindName);
}

QString CChartObject::GetKindName() const
{
    const char16_t* end = std::find(std::begin(m_kindName), std::end(m_kindName), u'\0');
    return cp::Utf16Units(std::u16string_view(m_kindName, size_t(end - m_kindName)));
}

// The new atom is added before the old one is deleted. If the text is unchanged, its count goes
// from 1 to 2 and back to 1 instead of dropping to 0 in between.
void CChartObject::SetShortName(const QString& shortName)
{
    const ATOM old = m_shortNameAtom;
    m_shortNameAtom = AddAtom(shortName);
    DeleteAtom(old);
}

void CChartObject::SetScaleKey(const QString& key)
{
    const ATOM old = m_scaleAtom;
    m_scaleAtom = AddAtom(key);
    DeleteAtom(old);
}

void CChartObject::SetScaleAtom(ATOM atom)
{
    // Goes through the text so that this object gets a reference of its own; the destructor
    // deletes one, which must not be the other object's.
    SetScaleKey(GetAtomName(atom));
}

void CChartObject::SetTexts(const QString& name, const QString& label)
{
    m_name = name;
    m_label = label;
}

void CChartObject::SetSymbolAndTitle(const QString& symbol, const QString& title)
{
    std::lock_guard g(m_objectLock);
    m_symbolName = symbol;
    m_title = title;
}

// --- Alerts ---

int CChartObject::GetAlertCount() const
{
    std::lock_guard g(m_alertLock);
    return int(m_alerts.size());
}

// The list still owns the alert; the pointer is good only until RemoveAlert or the destructor. An
// index out of range gives null.
CBaseAlert* CChartObject::GetAlert(int index) const
{
    std::lock_guard g(m_alertLock);
    return index >= 0 && index < int(m_alerts.size()) ? m_alerts[size_t(index)].get() : nullptr;
}

void CChartObject::RemoveAlert(CBaseAlert* alert)
{
    // Declared outside the locked block so that the alert outlives both the lock and ForgetAlert,
    // and is deleted when the function returns.
    std::unique_ptr<CBaseAlert> owned;
    {
        std::lock_guard g(m_alertLock);
        auto it = std::find_if(m_alerts.begin(), m_alerts.end(), [&](const auto& a) { return a.get() == alert; });
        if (it == m_alerts.end())
            return;
        owned = std::move(*it);
        m_alerts.erase(it);
    }
    m_host.ForgetAlert(owned.get());
}

void CChartObject::AttachAlert(std::unique_ptr<CBaseAlert> alert)
{
    if (!alert)
        return;
    // Taken before the move, which leaves `alert` null. The host is called after the lock is
    // released, and with `ask` false because CreateAlert has already run the dialog and a loaded
    // alert needs none.
    CBaseAlert* a = alert.get();
    {
        std::lock_guard g(m_alertLock);
        m_alerts.push_back(std::move(alert));
    }
    m_host.AddAlert(a, false);
}

void CChartObject::CreateAlert()
{
    std::unique_ptr<CBaseAlert> alert = m_host.CreateObjectAlert(this);
    if (alert && alert->EditSettings())
        AttachAlert(std::move(alert));
}

void CChartObject::UpdateAlertRows()
{
    // The pointers are copied so that the host is called without the lock. The copies own nothing,
    // so no alert may be removed until the second loop ends.
    std::vector<CBaseAlert*> alerts;
    {
        std::lock_guard g(m_alertLock);
        for (const auto& a : m_alerts)
            alerts.push_back(a.get());
    }
    for (CBaseAlert* a : alerts)
        m_host.UpdateAlertRow(a);
}

// The lock is re-entrant, so Check and Fire may read this object's alert list on the same thread.
// They must not add or remove its alerts, which would invalidate the running loop.
void CChartObject::CheckAlerts()
{
    // Held across the checks: an alert fired on a worker never sees its list change under it.
    std::lock_guard g(m_alertLock);
    for (auto& a : m_alerts)
        if (a && a->Check(1) != 0)
            a->Fire();
}

bool CChartObject::SaveAlerts(QIODevice& file) const
{
    std::lock_guard g(m_alertLock);
    // The count includes null entries that the loop skips, so it matches the records only because
    // AttachAlert keeps nulls out.
    if (!chartio::Put(file, uint32_t(m_alerts.size())))
        return false;
    for (const auto& a : m_alerts)
        if (a && !a->Write(file))
            return false;
    return true;
}

// Files before version 39 hold no alert section, so nothing is read and the load succeeds. Loaded
// alerts are added to those already present, and a failure midway leaves the earlier ones
// attached.
bool CChartObject::LoadAlerts(QIODevice& file, int version)
{
    if (version < 39)
        return true;
    uint32_t count = 0;
    if (!chartio::Get(file, count))
        return false;
    // Every alert record takes at least one byte: a count beyond the file is damage.
    if (qint64(count) > chartio::Remaining(file))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<CBaseAlert> alert = m_host.CreateObjectAlert(this);
        if (!alert || !alert->Read(file, version))
            return false;
        // Must come before AttachAlert, which puts the alert where CheckAlerts can fire it.
        COutsideAlertsScope::Take(*alert);
        AttachAlert(std::move(alert));
    }
    return true;
}

// --- Markers ---

void CChartObject::AddMarker(IBarMarker* fiber)
{
    if (fiber)
        m_markers.Add(fiber);
}

void CChartObject::RemoveMarker(IBarMarker* fiber) { m_markers.Remove(fiber); }

// --- Levels ---

void CChartObject::AddLevel(std::unique_ptr<sLevelLine> level)
{
    if (!level)
        return;
    std::lock_guard g(m_levelLock);
    m_levels.push_back(std::move(level));
}

// Matches by address alone and never dereferences `level`. Dropping the returned pointer deletes
// the level.
std::unique_ptr<sLevelLine> CChartObject::RemoveLevel(const sLevelLine* level)
{
    std::lock_guard g(m_levelLock);
    auto it = std::find_if(m_levels.begin(), m_levels.end(), [&](const auto& l) { return l.get() == level; });
    if (it == m_levels.end())
        return nullptr;
    std::unique_ptr<sLevelLine> owned = std::move(*it);
    m_levels.erase(it);
    return owned;
}

sLevelLine* CChartObject::GetLevel(int index) const
{
    std::lock_guard g(m_levelLock);
    return index >= 0 && index < int(m_levels.size()) ? m_levels[size_t(index)].get() : nullptr;
}

int CChartObject::GetLevelCount() const
{
    std::lock_guard g(m_levelLock);
    return int(m_levels.size());
}

// With key "A" and two levels this writes A_FiboLevels = 2, then A_FiboLevel_Value0,
// A_FiboLevel_Line0 and the same pair numbered 1. Entries of a longer earlier save are not deleted
// here; the smaller count keeps LoadDefaultLevels from reading them.
void CChartObject::SaveDefaultLevels(const QString& key) const
{
    std::lock_guard g(m_levelLock);
    const int32_t count = int32_t(m_levels.size());
    m_host.WriteDefaultValue(key + QLatin1String("_FiboLevels"), &count, sizeof count);
    for (size_t i = 0; i < m_levels.size(); ++i) {
        const sLevelLine& l = *m_levels[i];
        m_host.WriteDefaultValue(key + QLatin1String("_FiboLevel_Value") + QString::number(i), &l.value, sizeof l.value);
        m_host.WriteDefaultValue(key + QLatin1String("_FiboLevel_Line") + QString::number(i), &l.line, sizeof l.line);
    }
}

// Without a stored count the current levels stay; a stored count of 0 empties the list. The count
// is clamped, so -3 gives 0 and 5000 gives 1000. The new list is built aside and swapped in at the
// end, which keeps the lock free during the store reads.
void CChartObject::LoadDefaultLevels(const QString& key)
{
    int32_t stored = 0;
    if (!ReadDefaultLeading(m_host, key + QLatin1String("_FiboLevels"), &stored, sizeof stored))
        return;
    const int n = std::clamp<int32_t>(stored, 0, kMaxDefaultLevels);
    std::vector<std::unique_ptr<sLevelLine>> levels;
    levels.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        float value = 0;
        ReadDefaultLeading(m_host, key + QLatin1String("_FiboLevel_Value") + QString::number(i), &value, sizeof value);
        auto level = std::make_unique<sLevelLine>();
        level->Init(value);
        // Starts from the defaults because a shorter stored block replaces only the leading
        // fields: 8 bytes set showMarker and markerTextColor and leave pen style, width and line
        // colour as they were.
        sLineAppearance line;
        if (ReadDefaultLeading(m_host, key + QLatin1String("_FiboLevel_Line") + QString::number(i), &line, sizeof line))
            level->SetLine(line);
        levels.push_back(std::move(level));
    }
    std::lock_guard g(m_levelLock);
    m_levels = std::move(levels);
}

// --- Pane levels ---

void CChartObject::AddLinkedObject(std::shared_ptr<ILinkedLevel> level)
{
    if (level)
        m_linked.push_back(std::move(level));
}

void CChartObject::RemoveLinkedObject(const ILinkedLevel* level)
{
    auto it = std::find_if(m_linked.begin(), m_linked.end(), [&](const auto& l) { return l.get() == level; });
    if (it != m_linked.end())
        m_linked.erase(it);
}

// Hands out a share of the ownership, so the caller's level stays alive even if it is removed from
// the list meanwhile.
std::shared_ptr<ILinkedLevel> CChartObject::GetLinkedObject(int index) const
{
    return index >= 0 && index < int(m_linked.size()) ? m_linked[size_t(index)] : nullptr;
}

bool CChartObject::SaveLinkedObjects(QIODevice& file) const
{
    if (!chartio::Put(file, uint32_t(m_linked.size())))
        return false;
    for (const auto& l : m_linked)
        if (!l->Write(file))
            return false;
    return true;
}

// Unlike LoadAlerts, this replaces the list, but only from version 40 on; an older file leaves it
// untouched. A count of zero or less succeeds with an empty list.
bool CChartObject::LoadLinkedObjects(QIODevice& file, int version)
{
    if (version < 40)
        return true;
    m_linked.clear();
    int32_t count = 0;
    if (!chartio::Get(file, count))
        return false;
    if (count <= 0)
        return true;
    // Bounds the loop before any level is made: a count of 1000 with 200 bytes left fails at once.
    if (qint64(count) > chartio::Remaining(file))
        return false;
    QStringList notes;
    for (int32_t i = 0; i < count; ++i) {
        std::shared_ptr<ILinkedLevel> level = m_host.CreateLevel();
        if (!level || !level->Read(file, version))
            return false;
        QStringList changed;
        // A level that FixLoaded rejects is dropped, but its notes are kept. Numbers follow the
        // position in the file, so after a dropped second record the third is still reported as
        // "Pane Level 3".
        const bool drawn = level->FixLoaded(changed);
        for (const QString& c : changed)
            notes << QStringLiteral("Pane Level %1 ").arg(i + 1) + c;
        if (drawn)
            m_linked.push_back(std::move(level));
    }
    CLoadNotesScope::Add(GetName(), notes);
    return true;
}

void CChartObject::DrawLinkedObjects(Gdi& dc, CChartObjectView* view)
{
    for (const auto& l : m_linked)
        l->Draw(dc, view);
}

// --- Lines, record pieces ---

QString CChartObject::GetLineName(int index) const
{
    return index >= 0 && index < int(m_lineNames.size()) ? m_lineNames[size_t(index)] : QString();
}

// The name takes its full 256 units whatever its length, so the header is always 516 bytes: 4 for
// the type and 512 for the name.
bool CChartObject::SaveHeader(QIODevice& file) const
{
    return chartio::Put(file, m_typeId) && WriteExact(file, m_kindName, sizeof m_kindName);
}

bool CChartObject::SaveDigits(QIODevice& file) const
{
    return chartio::Put(file, uint32_t(m_digits));
}

bool CChartObject::LoadDigits(QIODevice& file, int version)
{
    // Up to version 41 the record has no digits field, so the value the object already has stays.
    if (version <= 41)
        return true;
    uint32_t digits = 0;
    if (!chartio::Get(file, digits))
        return false;
    m_digits = int(digits);
    return true;
}

} // namespace kh

namespace kh {
namespace {
thread_local COutsideAlertsScope* t_outsideScope = nullptr;
// Enough lines for the user to see which; the rest are counted.
constexpr int kMaxListedAlerts = 20;
} // namespace

// Scopes on one thread nest: each remembers the one it covers and the destructor puts that back,
// so they must end in reverse order and on the thread that opened them. Take reports to the
// innermost one only.
COutsideAlertsScope::COutsideAlertsScope() : m_outer(t_outsideScope) { t_outsideScope = this; }

COutsideAlertsScope::~COutsideAlertsScope() { t_outsideScope = m_outer; }

void COutsideAlertsScope::Take(CBaseAlert& alert)
{
    COutsideAlertsScope* scope = t_outsideScope;
    if (!scope)
        return;
    const QString off = alert.SwitchOffOutsideActions();
    if (off.isEmpty())
        return;
    // Counts every affected alert but lists only the first 20; with 23, Message shows 20 lines and
    // "... and 3 more".
    if (++scope->m_count <= kMaxListedAlerts) {
        QString name = alert.GetName();
        if (name.isEmpty())
            name = alert.GetConditionText();
        scope->m_lines << QStringLiteral("%1: %2").arg(name, off);
    }
}

QString COutsideAlertsScope::Message() const
{
    if (m_count == 0)
        return {};
    QString text = QStringLiteral("These alerts came from a file made elsewhere. Their actions that reach past "
                                  "this computer were switched off; switch them on again in the alert's "
                                  "actions if you trust the file:\n\n");
    text += m_lines.join(QLatin1Char('\n'));
    if (m_count > kMaxListedAlerts)
        text += QStringLiteral("\n... and %1 more").arg(m_count - kMaxListedAlerts);
    return text;
}

} // namespace kh

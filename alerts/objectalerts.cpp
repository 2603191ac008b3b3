/*
 * Tests and describes alerts that hang on a chart object: a line of an indicator, the price of a
 * drawing tool, or the value of a fiber. A factory picks the alert class from the owner; from then
 * on each check reads the owner's newest data and answers 1 or 0, leaving the firing to the
 * caller. The name, condition, value and message texts are built from the owner at the moment of
 * the call, so they follow its present name and digits. Records append their own fields to the
 * base alert's, and reading must keep the order of writing.
 */
#include "alerts/objectalerts.h"

#include <cmath>

#include "alerts/alertio.h"
#include "chart/model/chartobject.h"
#include "chart/model/drawingtool.h"
#include "chart/model/indicator.h"
#include "core/kit/helpers.h"

namespace kh::alerts {

using namespace io;

namespace {

// The watched line at the owner's last bar: null when the line or the bars are missing.
const float* LineOf(const CChartObject* owner, int32_t line)
{
    if (!owner || line < 0 || line >= owner->GetLineCount() || owner->GetBarCount() <= 0)
        return nullptr;
    // The pointer is to bar 0, not to the last bar: callers index it with GetBarCount() - 1, which
    // the bar test above keeps from going negative.
    return owner->GetSeries(line);
}

const char* const kIndicatorWords[] = {"above", "below", "cross up", "cross down"};
// Both tables share the 0 to 3 numbering of Holds. Each sign starts with the bracket that closes
// "name[line"; fiber texts have no bracket and skip that character.
const char* const kIndicatorSigns[] = {"] above > ", "] below < ", "] cross up ", "] cross down "};

// Symbol and period of the owner: the head of every indicator and KAlert message.
QString MessageHead(const CChartObject* owner)
{
    const auto* indicator = dynamic_cast<const CIndicator*>(owner);
    return owner->GetSymbolName() + PeriodText(indicator ? indicator->GetPeriod() : 0);
}

// Crossings look at the bar before; a single bar never crosses.
bool Holds(uint32_t condition, float now, float before, float level, float levelBefore, bool hasBefore)
{
    switch (condition) {
    case 0: return now >= level;
    case 1: return now <= level;
    // Reaching the level is enough, but the bar before must be strictly on the other side, so a
    // crossing holds for one bar only. With level 50, bars 49 then 50 cross up; the next pair, 50
    // then 51, does not.
    case 2: return hasBefore && now >= level && before < levelBefore;
    case 3: return hasBefore && now <= level && before > levelBefore;
    default: return false;
    }
}

} // namespace

QString PeriodText(int minutes)
{
    // Periods are minutes: 40320 is 28 days and 120960 is 84. A length above a day that is not
    // listed, such as 2880, gives an empty string, so the line breaks go with it.
    switch (minutes) {
    case 1440: return QStringLiteral(", Daily\r\n\r\n");
    case 10080: return QStringLiteral(", Weekly\r\n\r\n");
    case 40320: return QStringLiteral(", Monthly\r\n\r\n");
    case 120960: return QStringLiteral(", Quarterly\r\n\r\n");
    default: return minutes < 1440 ? QStringLiteral(", %1 min\r\n\r\n").arg(minutes) : QString();
    }
}

std::unique_ptr<kh::CBaseAlert> MakeObjectAlert(CChartObject* owner, IAlertServices& services)
{
    if (!owner)
        return nullptr;
    // The fiber test comes first, so an object that answers yes to both tests gets a CKAlert.
    // Whatever is neither fiber nor tool is taken as an indicator.
    if (owner->IsFiber())
        return std::make_unique<CKAlert>(services, owner);
    if (owner->IsTool())
        return std::make_unique<CToolAlert>(services, owner);
    return std::make_unique<CIndicatorAlert>(services, owner);
}

// --- CIndicatorAlert ---

CIndicatorAlert::CIndicatorAlert(IAlertServices& services, CChartObject* owner)
    : CBaseAlert(services, kIndicatorAlert), m_owner(owner)
{
}

// Follows the sources down to the object that has none or names itself. An owner without a source
// is its own root, and null comes back only when there is no owner.
CChartObject* CIndicatorAlert::RootSource() const
{
    CChartObject* root = m_owner;
    // Bounded: a chain longer than any registry is a loop.
    for (int hops = 0; root && hops < 100000; ++hops) {
        CChartObject* next = root->GetSource();
        if (!next || next == root)
            break;
        root = next;
    }
    return root;
}

QString CIndicatorAlert::GetName() const
{
    const QString name = CBaseAlert::GetName();
    return name.isEmpty() && m_owner ? m_owner->GetName() : name;
}

QString CIndicatorAlert::GetConditionText() const
{
    if (!m_owner || line < 0 || line >= m_owner->GetLineCount())
        return {};
    const QString n = m_owner->GetName();
    const QString head = n + QLatin1Char('[') + m_owner->GetLineName(line);
    if (condition == kAboveSource || condition == kBelowSource) {
        const CChartObject* root = RootSource();
        // The head is still open at its bracket and the sign closes it: owner A, line B and root C
        // give "A[B] above > C".
        return head + QLatin1String(condition == kAboveSource ? kIndicatorSigns[0] : kIndicatorSigns[1])
               + (root ? root->GetName() : QString());
    }
    // What is left indexes kIndicatorSigns, so an unknown condition must leave here.
    if (condition > kCrossDown)
        return {};
    QString other;
    // A negative compareLine means the fixed value is the level; 0 and up name a second line of
    // the same owner.
    if (compareLine >= 0) {
        if (compareLine >= m_owner->GetLineCount())
            return {};
        other = n + QLatin1Char('[') + m_owner->GetLineName(compareLine) + QLatin1Char(']');
    } else {
        other = FormatNumber(value, m_owner->GetDigits());
    }
    return head + QLatin1String(kIndicatorSigns[condition]) + other;
}

QString CIndicatorAlert::GetValueText() const
{
    const float* l = LineOf(m_owner, line);
    if (!l)
        return {};
    const int i = m_owner->GetBarCount() - 1;
    QString text = FormatNumber(l[i], m_owner->GetDigits());
    // A missing second line only shortens this text, whereas GetMessageText gives up on the whole
    // message.
    if (compareLine >= 0)
        if (const float* c = LineOf(m_owner, compareLine))
            text += QStringLiteral(", ") + FormatNumber(c[i], m_owner->GetDigits());
    return text;
}

QString CIndicatorAlert::GetMessageText() const
{
    const float* l = LineOf(m_owner, line);
    const float* c = compareLine >= 0 ? LineOf(m_owner, compareLine) : nullptr;
    if (!l || (compareLine >= 0 && !c))
        return {};
    const int i = m_owner->GetBarCount() - 1;
    const int digits = m_owner->GetDigits();
    const QString n = m_owner->GetName();
    QString text = MessageHead(m_owner);
    // The bound protects the kIndicatorWords index. Conditions past it leave only the head and the
    // comment in the message.
    if (condition <= kCrossDown) {
        text += n + QLatin1Char('[') + m_owner->GetLineName(line) + QStringLiteral("] value is ")
                + FormatNumber(l[i], digits) + QLatin1Char(' ') + QLatin1String(kIndicatorWords[condition])
                + QLatin1Char(' ');
        text += c ? n + QLatin1Char('[') + m_owner->GetLineName(compareLine) + QStringLiteral("] value is ")
                        + FormatNumber(c[i], digits)
                  : FormatNumber(value, digits);
    }
    return text + QStringLiteral("\r\n\r\n") + GetComment();
}

int CIndicatorAlert::Check(int onlyEnabled)
{
    // With onlyEnabled zero a disabled alert is tested as well.
    if (onlyEnabled && !IsEnabled())
        return 0;
    const float* l = LineOf(m_owner, line);
    if (!l)
        return 0;
    const int i = m_owner->GetBarCount() - 1;
    if (condition == kAboveSource || condition == kBelowSource) {
        const CChartObject* root = RootSource();
        // The root is read at the owner's bar index, not at its own last bar, so its bar count has
        // to be tested separately.
        const float* s = root && i < root->GetBarCount() ? root->GetSeries(root->GetDefaultLine()) : nullptr;
        const float source = s ? s[i] : 0.0f;
        // Strict both ways: a line equal to its source meets neither condition, unlike the level
        // tests in Holds, where equality counts.
        return (condition == kAboveSource ? l[i] > source : source > l[i]) ? 1 : 0;
    }
    // A fixed value is a flat line, so it serves as the level of both bars.
    if (compareLine < 0)
        return Holds(condition, l[i], i > 0 ? l[i - 1] : 0.0f, value, value, i > 0) ? 1 : 0;
    const float* c = LineOf(m_owner, compareLine);
    if (!c)
        return 0;
    // The second line may move too, so each bar is compared with that line's value at the same
    // bar: 9 then 11 against 10 then 10.5 crosses up, since 9 < 10 and 11 >= 10.5.
    return Holds(condition, l[i], i > 0 ? l[i - 1] : 0.0f, c[i], i > 0 ? c[i - 1] : 0.0f, i > 0) ? 1 : 0;
}

void CIndicatorAlert::DetachFromOwner()
{
    // The owner deletes this alert during the call, so nothing of it may be used afterwards.
    if (m_owner)
        m_owner->RemoveAlert(this);
}

bool CIndicatorAlert::Read(QIODevice& file, int version)
{
    // Condition and line numbers are taken as read; Check answers 0 for those out of range. A
    // short record returns false with the fields before the break already changed.
    if (!CBaseAlert::Read(file, version) || !Get(file, value) || !Get(file, condition) || !Get(file, line) ||
        !Get(file, compareLine))
        return false;
    TakeLoadedValue(value);
    return true;
}

bool CIndicatorAlert::Write(QIODevice& file) const
{
    return CBaseAlert::Write(file) && Put(file, value) && Put(file, condition) && Put(file, line)
           && Put(file, compareLine);
}

// --- CToolAlert ---

CToolAlert::CToolAlert(IAlertServices& services, CChartObject* tool) : CPriceAlert(services, kToolAlert), m_tool(tool)
{
    // This is the starting symbol; Read replaces it with the stored name. Without a tool no symbol
    // is set, and Check then answers 0.
    if (tool)
        SetSymbol(services.SymbolOfScale(tool->GetScaleAtom()));
}

float CToolAlert::ToolPrice() const
{
    // The cast also yields null for a null tool, so 0 covers both no tool and an object that is no
    // drawing tool.
    const auto* drawing = dynamic_cast<const IDrawingTool*>(m_tool);
    return drawing ? drawing->GetPriceAtCurrentTime(int(line)) : 0.0f;
}

QString CToolAlert::ToolPriceText() const
{
    // Uses m_tool unchecked: callers test it for null first.
    return FormatNumber(ToolPrice(), m_tool->GetDigits());
}

QString CToolAlert::GetConditionText() const
{
    if (!m_tool)
        return {};
    return (condition == kAbove ? QStringLiteral("Price > ") : QStringLiteral("Price < ")) + m_tool->GetName()
           + QLatin1Char('[') + ToolPriceText() + QLatin1Char(']');
}

QString CToolAlert::GetMessageText() const
{
    if (!Symbol() || !m_tool)
        return {};
    return QStringLiteral("Current price [") + GetValueText() + QStringLiteral("] is ")
           + (condition == kAbove ? QStringLiteral("Above") : QStringLiteral("Below")) + QStringLiteral(" than ")
           + m_tool->GetName() + QLatin1Char('[') + ToolPriceText() + QStringLiteral("]\r\n\r\n") + GetComment();
}

int CToolAlert::Check(int onlyEnabled)
{
    if (!Symbol() || (onlyEnabled && !IsEnabled()))
        return 0;
    const float price = CurrentPrice();
    if (price == 0.0f)
        return 0;
    // A line without a price (0 while its series has no bars) is no line to be past.
    const float t = ToolPrice();
    // An infinite line would otherwise satisfy one of the conditions at any price.
    if (t == 0.0f || !std::isfinite(t))
        return 0;
    // Equality meets both conditions: a price of 10 on a line at 10 is above as well as below.
    switch (condition) {
    case kAbove: return price >= t ? 1 : 0;
    case kBelow: return price <= t ? 1 : 0;
    default: return 0;
    }
}

void CToolAlert::DetachFromOwner()
{
    if (m_tool)
        m_tool->RemoveAlert(this);
}

bool CToolAlert::Read(QIODevice& file, int version)
{
    QString name;
    if (!ReadFields(file, version) || !Get(file, condition) || !Get(file, line) || !GetText<kSymbolChars>(file, name))
        return false;
    // The name has to be set before the lots are taken, because a note about them names the alert
    // by its symbol.
    SetSymbol(name);
    TakeLoadedLots();
    return true;
}

bool CToolAlert::Write(QIODevice& file) const
{
    // Goes past CPriceAlert::Write to the base: the inherited value is not part of this record, as
    // the level comes from the tool's line.
    return CBaseAlert::Write(file) && Put(file, condition) && Put(file, line)
           && PutText<kSymbolChars>(file, GetSymbolName());
}

// --- CKAlert ---

CKAlert::CKAlert(IAlertServices& services, CChartObject* fiber) : CBaseAlert(services, kKAlert), m_fiber(fiber) {}

QString CKAlert::GetName() const
{
    const QString name = CBaseAlert::GetName();
    return name.isEmpty() && m_fiber ? m_fiber->GetName() : name;
}

QString CKAlert::GetConditionText() const
{
    if (!m_fiber)
        return {};
    const QString n = m_fiber->GetName();
    // The two truth conditions must be handled before the subtraction below, which only fits the
    // range from kAbove to kCrossDown.
    if (condition == kTrue)
        return n + QStringLiteral(" is TRUE");
    if (condition == kFalse)
        return n + QStringLiteral(" is FALSE");
    if (condition > kCrossDown)
        return {};
    // Subtracting kAbove turns the condition into a table index, and the + 1 drops the leading
    // bracket: fiber F gives "F above > " and the value.
    return n + QLatin1String(kIndicatorSigns[condition - kAbove] + 1) + FormatNumber(value, m_fiber->GetDigits());
}

QString CKAlert::GetValueText() const
{
    const float* f = LineOf(m_fiber, 0);
    return f ? FormatNumber(f[m_fiber->GetBarCount() - 1], m_fiber->GetDigits()) : QString();
}

QString CKAlert::GetMessageText() const
{
    const float* f = LineOf(m_fiber, 0);
    if (!f)
        return {};
    const int i = m_fiber->GetBarCount() - 1;
    const QString n = m_fiber->GetName();
    QString text = MessageHead(m_fiber);
    if (condition == kTrue || condition == kFalse)
        text += n + (condition == kTrue ? QStringLiteral(" value is TRUE") : QStringLiteral(" value is FALSE"));
    else if (condition <= kCrossDown)
        text += n + QStringLiteral(" value is ") + FormatNumber(f[i], m_fiber->GetDigits()) + QLatin1Char(' ')
                + QLatin1String(kIndicatorWords[condition - kAbove]) + QLatin1Char(' ')
                + FormatNumber(value, m_fiber->GetDigits());
    return text + QStringLiteral("\r\n\r\n") + GetComment();
}

int CKAlert::Check(int onlyEnabled)
{
    if (onlyEnabled && !IsEnabled())
        return 0;
    const float* f = LineOf(m_fiber, 0);
    if (!f)
        return 0;
    const int i = m_fiber->GetBarCount() - 1;
    switch (condition) {
    // The fiber's number is read as a truth value split at 0.5: 1 is true, 0 is false, and exactly
    // 0.5 meets neither condition.
    case kTrue: return f[i] > 0.5f ? 1 : 0;
    case kFalse: return f[i] < 0.5f ? 1 : 0;
    default:
        if (condition > kCrossDown)
            return 0;
        // Shifted to the 0 to 3 numbering of Holds, with the fixed value as the level of both
        // bars.
        return Holds(condition - kAbove, f[i], i > 0 ? f[i - 1] : 0.0f, value, value, i > 0) ? 1 : 0;
    }
}

void CKAlert::DetachFromOwner()
{
    if (m_fiber)
        m_fiber->RemoveAlert(this);
}

bool CKAlert::Read(QIODevice& file, int version)
{
    if (!CBaseAlert::Read(file, version) || !Get(file, value) || !Get(file, condition))
        return false;
    // Done only after the whole record is in, so a bad number does not stop the condition behind
    // it from being read.
    TakeLoadedValue(value);
    return true;
}

bool CKAlert::Write(QIODevice& file) const
{
    return CBaseAlert::Write(file) && Put(file, value) && Put(file, condition);
}

} // namespace kh::alerts

/*
 * Keeps a formula of up to two component symbols and turns their prices into a price of its own.
 * The fields arrive through SetFields or from a file through Read and FromRecord; either way they
 * land in m_fields first and are then pushed into the CSymbol part. On a component's quote,
 * Compute gets the used legs from the host, runs each through SyntComponent, joins them with
 * SyntBetween and applies the result as a quote. ToRecord and Formula pack the same fields for the
 * file and for histories.
 */
#include "core/synthetic/syntsymbol.h"

#include <cmath>

#include <QIODevice>

#include "platform/codepage.h"

namespace kh {

namespace {

// One less than the 32 and 256 units these texts get in the file record, which leaves a place for
// a closing zero.
constexpr qsizetype kNameChars = 31;
constexpr qsizetype kDescriptionChars = 255;

QString FromWide(const std::u16string& s)
{
    return cp::Utf16Units(s);
}

std::u16string_view ToWide(const QString& s)
{
    // The view borrows the string's buffer, so the string must outlive it and stay unchanged.
    return {reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())};
}

// The price of a component: the mid of quotes with bid and ask, the last price of the others.
float ComponentPrice(const CSymbol& s)
{
    const sDayState day = s.GetDayState();
    if (s.GetQuoteKind() == 1)
        return (day.last1 + day.last2) * 0.5f;
    return day.last1;
}

} // namespace

float SyntComponent(uint32_t op, double value, float x)
{
    const double wide = x;
    switch (op) {
    case kSyntPlus: return float(wide + value);
    // The price is taken from the value: value 10 and price 3 give 7.
    case kSyntMinus: return float(value - wide);
    case kSyntMultiply: return float(wide * value);
    case kSyntDivide: return x == 0.0f ? 0.0f : float(value / wide);
    default: return 0.0f;
    }
}

float SyntBetween(uint32_t op, float f, float g, double constant)
{
    float r;
    switch (op) {
    case kSyntPlus: r = g + f; break;
    case kSyntMinus: r = f - g; break;
    case kSyntMultiply: r = g * f; break;
    case kSyntDivide:
        if (g == 0.0f)
            return float(constant);
        r = f / g;
        break;
    default: return float(constant);
    }
    // With divide, f 3, g 2 and constant 0.5, r is 1.5 and the result 2.
    return float(double(r) + constant);
}

CSyntSymbol::CSyntSymbol()
{
    UpdateRecord();
}

void CSyntSymbol::UpdateRecord()
{
    // Starts from the current record, so the id set by SetId survives a change of fields.
    sSymbolRecord r = GetRecord();
    r.decimals = m_fields.digits;
    // Not 1, so ComponentPrice takes the plain last price when a synthetic symbol is itself a
    // component.
    r.quoteKind = 2;
    cp::QStringToField(cp::Ansi, m_fields.name, r.code, sizeof r.code);
    SetOwnRecord(r);
}

sSyntFields CSyntSymbol::Fields() const
{
    return m_fields;
}

void CSyntSymbol::SetFields(const sSyntFields& fields)
{
    m_fields = fields;
    m_fields.name = fields.name.left(kNameChars);
    m_fields.description = fields.description.left(kDescriptionChars);
    m_fields.first = fields.first.left(kNameChars);
    m_fields.second = fields.second.left(kNameChars);
    SetOwnName(m_fields.name);
    SetOwnDescription(m_fields.description);
    // Must follow the assignments above, since it reads digits and name from m_fields.
    UpdateRecord();
}

void CSyntSymbol::SetId(uint32_t id)
{
    sSymbolRecord r = GetRecord();
    r.id = id;
    SetOwnRecord(r);
}

bool CSyntSymbol::Read(QIODevice& file, uint32_t version)
{
    const size_t size = SyntRecordSize(version);
    if (size == 0)
        return false;
    // Sized for the full record; SyntRecordSize must not give more than this for any version.
    uint8_t bytes[sizeof(sSyntSymbolFileRecord)];
    if (!ReadExact(file, bytes, size))
        return false;
    FromRecord(bytes, version);
    return true;
}

void CSyntSymbol::FromRecord(const uint8_t* bytes, uint32_t version)
{
    // The reader advances with each call, so the order of these statements is the file layout and
    // must match ToRecord.
    RecordReader r(bytes, SyntRecordSize(version));
    sSyntFields f;
    f.first = FromWide(r.WideField(32));
    f.second = FromWide(r.WideField(32));
    f.digits = r.U32();
    f.value1 = r.F64();
    f.value2 = r.F64();
    f.between = r.U32();
    f.action1 = r.U32();
    f.action2 = r.U32();
    f.constant = r.F64();
    f.name = FromWide(r.WideField(32));
    f.description = FromWide(r.WideField(256));
    f.reserved = version >= 1 ? r.U32() : 0;
    if (version >= 2) {
        f.useFirst = r.U32();
        f.useSecond = r.U32();
    } else {
        // Older files had no switches: a named component was always part of the formula.
        f.useFirst = f.first.isEmpty() ? 0 : 1;
        f.useSecond = f.second.isEmpty() ? 0 : 1;
    }
    // The fields keep what the file holds; only the symbol's own name is cut to its width.
    m_fields = f;
    SetOwnName(f.name.left(kNameChars));
    SetOwnDescription(f.description);
    UpdateRecord();
}

QByteArray CSyntSymbol::ToRecord() const
{
    const sSyntFields& f = m_fields;
    RecordWriter w;
    w.WideField(ToWide(f.first), 32).WideField(ToWide(f.second), 32);
    w.U32(f.digits).F64(f.value1).F64(f.value2);
    w.U32(f.between).U32(f.action1).U32(f.action2).F64(f.constant);
    w.WideField(ToWide(f.name), 32).WideField(ToWide(f.description), 256);
    w.U32(f.reserved).U32(f.useFirst).U32(f.useSecond);
    return w.ToByteArray();
}

bool CSyntSymbol::Write(QIODevice& file) const
{
    const QByteArray bytes = ToRecord();
    // A record of another length would shift whatever is read after it, so nothing is written
    // then.
    return size_t(bytes.size()) == sizeof(sSyntSymbolFileRecord) && WriteExact(file, bytes.constData(), size_t(bytes.size()));
}

void CSyntSymbol::ToDefinitionRecord(sSyntDefinition& out) const
{
    const sSyntFields& f = m_fields;
    out = sSyntDefinition{};
    cp::QStringToField(cp::Ansi, f.name, out.name, sizeof out.name);
    cp::QStringToField(cp::Ansi, f.first, out.first, sizeof out.first);
    cp::QStringToField(cp::Ansi, f.second, out.second, sizeof out.second);
    out.digits = f.digits;
    out.value1 = f.value1;
    out.value2 = f.value2;
    out.constant = f.constant;
    out.between = f.between;
    out.action1 = f.action1;
    out.action2 = f.action2;
}

sSyntFormula CSyntSymbol::Formula() const
{
    sSyntFormula out;
    ToDefinitionRecord(out.record);
    // The names go along as QStrings because the definition record holds them in the Ansi code
    // page, in fixed fields.
    out.first = m_fields.first;
    out.second = m_fields.second;
    out.useFirst = m_fields.useFirst != 0;
    out.useSecond = m_fields.useSecond != 0;
    return out;
}

bool CSyntSymbol::Compute(const CSymbol& quoted, FILETIME utcTime, ISyntSymbolsHost& host)
{
    const sSyntFields& f = m_fields;
    const QString name = quoted.GetName();
    const bool concerns = (f.useFirst && name == f.first) || (f.useSecond && name == f.second);
    if (!concerns)
        return false;

    // A component with no symbol or no price yet would price this symbol with a made-up 0.
    uint32_t dayCount = 0;
    auto component = [&](const QString& legName, uint32_t op, double value, float& out) {
        const CSymbol* leg = host.FindOrCreateSymbol(legName);
        if (!leg || !leg->GetDayState().hasQuotes)
            return false;
        // Each used leg adds its count, so one symbol named as both legs, with count 10, gives 20.
        dayCount += leg->GetDayState().count;
        out = SyntComponent(op, value, ComponentPrice(*leg));
        return true;
    };
    // An unused leg stays 0 and still enters SyntBetween. With the default fields, prices 100 and
    // 50 give 100 × 1 + 50 × 1 + 0 = 150.
    float first = 0.0f, second = 0.0f;
    if (f.useFirst && !component(f.first, f.action1, f.value1, first))
        return false;
    if (f.useSecond && !component(f.second, f.action2, f.value2, second))
        return false;
    const float result = SyntBetween(f.between, first, second, f.constant);
    if (!std::isfinite(result))
        return false;

    // The first change to this symbol: every return of false comes before it.
    SetDayCount(dayCount);
    OnSinglePriceQuote(result, 0, utcTime);
    return true;
}

} // namespace kh

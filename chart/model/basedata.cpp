/*
 * Holds a symbol's bars as parallel arrays of lines, times and codes, and builds them from a
 * history in the chosen chart style. A load or calculation first takes the symbol's record, then
 * either updates the newest rows in place or builds a whole series in a spare buffer and swaps it
 * in. The build lock covers the build and the spare, the buffer lock the arrays that readers use;
 * where both are held, the build lock is taken first. The rest answers questions about the bars
 * (texts, ranges, snapping, export records) and stores the settings in a versioned record.
 */
#include "chart/model/basedata.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "chart/model/charthost.h"
#include "chart/model/chartio.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "chart/model/paramfix.h"
#include "core/history/history.h"
#include "core/kit/helpers.h"
#include "core/symbols/symbol.h"
#include "platform/codepage.h"

namespace kh {

namespace {

constexpr int kMinChartBars = 100, kMaxChartBars = 15000, kDefaultChartBars = 2500;
// Distance in pixels within which the cursor snaps to a price.
constexpr int kSnapDistance = 6;

// Versions of the class record that added fields.
constexpr int kVersionPercent = 8;
constexpr int kVersionHiddenSession = 24;
constexpr int kVersionGradient = 33;
constexpr int kVersionBicolor = 43;
constexpr int kVersionMaxBars = 46;
constexpr int kVersionContinuous = 54;
constexpr int kVersionKagi = 60;
constexpr int kVersionDelimiterColour = 72;
constexpr int kVersionShowDelimiter = 73;
constexpr int kVersionFootprint = 78;
constexpr int kVersionHighLow = 92;
constexpr int kVersionAutoShadow = 93;

// A limit outside 100 to 15000 is moved to the nearer end: a host that says 50 gets 100.
int ChartMaxBars(const IChartHost& host)
{
    return std::clamp(host.ChartMaxBars(), kMinChartBars, kMaxChartBars);
}

// The period is in minutes: 60 gives ", 60 min". The long ones are exact matches with a month of
// 28 days (28 * 1440 = 40320), so a length not listed, such as 2880, gets no suffix at all.
QString PeriodSuffix(int period)
{
    if (period <= 1439)
        return QStringLiteral(", %1 min").arg(period);
    switch (period) {
    case 1440: return QStringLiteral(", Daily");
    case 10080: return QStringLiteral(", Weekly");
    case 40320: return QStringLiteral(", Monthly");
    case 120960: return QStringLiteral(", Quarterly");
    case 241920: return QStringLiteral(", Semi-Annual");
    case 483840: return QStringLiteral(", Annual");
    default: return {};
    }
}

QString ContinuousTag(int mode)
{
    switch (mode) {
    case CChartObject::kCont: return QStringLiteral(" [Cont]");
    case CChartObject::kAdjCont: return QStringLiteral(" [AdjCont]");
    case CChartObject::kActCont: return QStringLiteral(" [ActCont]");
    case CChartObject::kAdjActCont: return QStringLiteral(" [AdjActCont]");
    default: return {};
    }
}

} // namespace

FILETIME ChartLocalTime(const IChartHost& host, FILETIME utc)
{
    return host.FileTimeToLocalTime(utc);
}

// Converts an IEEE single to the Microsoft Binary Format: exponent in the top byte, sign in bit
// 23, then the 23 mantissa bits, which are the same in both for a normal number.
uint32_t ToMbfSingle(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t sign = bits >> 31;
    const int exponent = int((bits >> 23) & 0xFF);
    uint32_t mantissa = bits & 0x7FFFFF;
    // MBF has no NaN and no signed zero: both read as 0, the readers' "no value".
    if (std::isnan(value) || (exponent == 0 && mantissa == 0))
        return 0;
    // MBF puts the implied one behind the point and has a bias of 128 + 1 against 127, so the
    // exponent grows by 2. For 1.0f, 127 becomes 129 and the result is 0x81000000; -1.0f gives
    // 0x81800000. An exponent of 254 would become 256 and is caught below.
    int mbfExponent = exponent + 2;
    if (exponent == 0) {
        // Subnormal: normalise; what lies below MBF's least exponent reads as 0.
        const int shift = std::countl_zero(mantissa) - 8;
        // The shift moves the leading one to bit 23, where the mask drops it as the implied bit. A
        // mantissa of 0x400000 has 9 leading zeros, so the shift is 1 and the exponent 2; from a
        // shift of 3 on, the exponent falls below 1.
        mantissa = (mantissa << shift) & 0x7FFFFF;
        mbfExponent = 3 - shift;
        if (mbfExponent < 1)
            return 0;
    }
    // Infinities and the largest floats lie beyond MBF's range: the largest magnitude, signed.
    if (exponent == 0xFF || mbfExponent > 0xFF)
        return 0xFF000000u | sign << 23 | 0x7FFFFF;
    return uint32_t(mbfExponent) << 24 | sign << 23 | mantissa;
}

CBaseData::CBaseData(IChartHost& host)
    : CIndicator(host)
{
    SetKind(kTypeId, QString::fromUtf16(kIdentity.displayName));
    SetTexts({}, QStringLiteral("Candles"));
    // Its own bars stand where an indicator's source would be.
    m_source = this;
    // The object's address keeps the keys of live objects apart; the destructor gives the
    // reference back.
    m_keyAtom = AddAtom(QString::asprintf("KS:BASEDATA:%16p", static_cast<void*>(this)));
    SetShortName(QStringLiteral("BaseData"));
    SetDigits(4);
    SetLineNames({QStringLiteral("Open"), QStringLiteral("High"), QStringLiteral("Low"), QStringLiteral("Close"),
                  QStringLiteral("Volume"), QStringLiteral("Middle (HL/2)"), QStringLiteral("HLC/3"),
                  QStringLiteral("OHLC/4"), QStringLiteral("Tick Volume"), QStringLiteral("Volume Up"),
                  QStringLiteral("Volume Down"), QStringLiteral("Tick Volume Up"), QStringLiteral("Tick Volume Down"),
                  QStringLiteral("Open Interest"), QStringLiteral("Volume Bid"), QStringLiteral("Volume Offer")});
    // One row stands behind a bar count of 0, so GetSeries has an element to point at before the
    // first build. PutInPlace keeps the same minimum.
    for (auto& line : m_lines)
        line.assign(1, 0.f);
    m_times.assign(1, 0);
    m_codes.assign(1, 0);
    SetBarCount(0);

    {
        IChartHost* host = &Host();
        // Read into a local and copied only on success, so a default that cannot be read leaves
        // the member's own value standing.
        sBaseDataParam param;
        if (ReadDefaultExact(*host, QStringLiteral("BaseDataParam"), &param, sizeof param))
            m_param = param;
        sBaseDataAppearance appearance;
        if (ReadDefaultExact(*host, QStringLiteral("BaseDataAppearance"), &appearance, sizeof appearance))
            m_appearance = appearance;
    }

    SYSTEMTIME today = FileTimeToSystemTime(FileTimeNow());
    today.wSecond = today.wMilliseconds = 0;
    // The hidden hours start out as 16:00 to 23:59. Builds and IsInHiddenSession look at hour and
    // minute alone, but Save writes the whole structures, date included.
    m_hiddenStart = m_hiddenEnd = today;
    m_hiddenStart.wHour = 16;
    m_hiddenStart.wMinute = 0;
    m_hiddenEnd.wHour = 23;
    m_hiddenEnd.wMinute = 59;
}

CBaseData::~CBaseData() { DeleteAtom(m_keyAtom); }

// --- Texts ---

bool CBaseData::IsSymbol(const QString& name) const { return name == GetSymbolName(); }

QString CBaseData::GetDescription() const
{
    std::lock_guard g(m_textLock);
    return m_description;
}

QString CBaseData::GetLongDescription() const
{
    const QString description = GetDescription();
    const CHistory* h = m_history.load();
    if (!h)
        return description;
    // The second text is preferred and the first stands in when it is empty; with both empty the
    // description gets no brackets.
    QString tag = h->GetText2();
    if (tag.isEmpty())
        tag = h->GetText1();
    if (tag.isEmpty())
        return description;
    return description + QStringLiteral(" [") + tag + QLatin1Char(']');
}

QString CBaseData::GetSourceText() const { return QStringLiteral("%1 bars").arg(GetBuiltCount()); }

int CBaseData::GetBuiltCount() const
{
    std::lock_guard g(BufferLock());
    return BarCount();
}

QString CBaseData::GetCursorValueAsText(const QString& timeText, FILETIME time, CChartObjectView* view)
{
    if (m_param.style == kStyleFootprint)
        return FootprintCursorText(time, view);
    QString text = timeText;
    text += m_param.inverted ? QStringLiteral("\nReversed\n") : QStringLiteral("\n");
    if (m_history.load()) {
        // The price side is named only for a symbol with bid and ask, the hidden session only for
        // one with a single price, and neither without a history.
        if (IsTwoSided()) {
            switch (m_param.forexMode) {
            case kModeBid: text += QStringLiteral("Bid mode\n"); break;
            case kModeAsk: text += QStringLiteral("Ask mode\n"); break;
            case kModeIndex: text += QStringLiteral("Index mode\n"); break;
            case kModeBidAsk: text += QStringLiteral("Bid/Ask mode\n"); break;
            default: break;
            }
        } else if (m_hideSession) {
            text += QStringLiteral("Hidden session\n");
        }
    }
    text += QLatin1Char('\n');
    std::lock_guard g(BufferLock());
    // Found under the same lock as the values are read: a build in between could swap the arrays
    // and make the index mean another bar. A time that no bar holds returns the heading alone.
    const int bar = BarHolding(time);
    if (bar < 0)
        return text;
    const int digits = GetDigits();
    text += QStringLiteral("O: ") + FormatNumber(Value(kLineOpen, bar), digits);
    text += QStringLiteral("\nH: ") + FormatNumber(Value(kLineHigh, bar), digits);
    text += QStringLiteral("\nL: ") + FormatNumber(Value(kLineLow, bar), digits);
    text += QStringLiteral("\nC: ") + FormatNumber(Value(kLineClose, bar), digits);
    text += QStringLiteral("\nVol: ") + FormatNumber(Value(kLineVolume, bar), 0);
    return text;
}

QString CBaseData::GetValueText(int line, int bar, int withLabel) const
{
    std::lock_guard g(BufferLock());
    if (bar < 0 || bar >= BarCount())
        return {};
    // Indexed by the line number itself, so the lines from open to close must be numbered 0 to 3
    // in this order.
    static const char* const kLabels[] = {"Open: ", "High: ", "Low: ", "Close: "};
    QString value;
    if (line >= kLineOpen && line <= kLineClose)
        value = FormatNumber(Value(line, bar), GetDigits());
    else if (line == kLineVolume)
        value = FormatNumber(Value(line, bar), 0);
    else
        return {};
    if (!withLabel)
        return value;
    return QLatin1String(line == kLineVolume ? "Vol: " : kLabels[line]) + value;
}

// --- Calculation ---

int CBaseData::GetContinuousMode() const
{
    // An attached history decides. Without one the mode that Load or the last build stored is
    // used, so the title and Save still have a value.
    if (const CHistory* h = m_history.load())
        return int(h->GetSource());
    return CChartObject::GetContinuousMode();
}

// For an inverted series the decimals run the other way: 1 to 7 become 8 minus themselves, so 2
// shows 6 and 5 shows 3; 0 is treated as 1, and 8 and 9 as 7. StyleParams asks the base class
// instead, because the bars are built first and inverted afterwards.
int CBaseData::GetDigits() const
{
    const int digits = CChartObject::GetDigits();
    if (!m_param.inverted)
        return digits;
    switch (digits) {
    case 0:
    case 1: return 7;
    case 2: return 6;
    case 3: return 5;
    case 4: return 4;
    case 5: return 3;
    case 6: return 2;
    case 7:
    case 8:
    case 9: return 1;
    default: return digits;
    }
}

bool CBaseData::IsTwoSided() const
{
    std::lock_guard g(BufferLock());
    return m_twoSided;
}

// Both callers hold the build lock. When the record is not known, the description, quote kind,
// digits and session of an earlier one stay, and only the rounding is switched off.
void CBaseData::TakeInfo(const sHistoryInfo& info, bool known)
{
    if (!known) {
        // Decimals of 0 would round every price to a whole number until the record came.
        std::lock_guard g(BufferLock());
        m_roundToDigits = false;
        return;
    }
    {
        std::lock_guard g(m_textLock);
        m_description = FieldText(cp::CodePage::Cp1251, info.symbol.description);
    }
    std::lock_guard g(BufferLock());
    m_quoteKind = int32_t(info.symbol.quoteKind + 1);
    // The record's kinds 2..4 carry one price; every other kind carries bid and ask.
    m_twoSided = !IsSinglePriceKind(info.symbol.quoteKind);
    SetDigits(int(info.symbol.decimals));
    m_roundToDigits = true;
    m_session.startHour = info.symbol.startHour;
    m_session.startMinute = info.symbol.startMinute;
    m_session.endHour = info.symbol.endHour;
    m_session.endMinute = info.symbol.endMinute;
    // The length comes from the record's field, so rest must have room for it; the byte at index 7
    // is written after the copy and wins over anything copied there.
    std::memcpy(m_session.rest, info.symbol.tradingDays, sizeof info.symbol.tradingDays);
    m_session.rest[7] = info.symbol.reserved351;
}

void CBaseData::Calculate()
{
    CHistory* h = m_history.load();
    if (!h)
        return;
    {
        // Every build starts from the record as it is now: it may have come since the last one.
        std::lock_guard g(m_buildLock);
        sHistoryInfo info;
        bool known = false;
        h->GetInfoRecord(info, &known);
        TakeInfo(info, known);
    }
    // The build lock is released by now, as BuildStyleBars takes it itself.
    BuildStyleBars();
    const CSymbol* symbol = m_symbol.load();
    m_changePercent.store(symbol ? symbol->GetChangePercent() : 0.f);
}

// A record handed in by the caller counts as known, so its decimals are used for rounding.
void CBaseData::LoadBars(const sHistoryInfo& info)
{
    LoadBars(info, true);
}

void CBaseData::LoadBars(const sHistoryInfo& info, bool known)
{
    {
        std::lock_guard g(m_buildLock);
        TakeInfo(info, known);
        // The record has been taken in even so, but with no bars in the history nothing is built
        // and symbol and title are left alone.
        if (info.count == 0)
            return;
    }
    BuildStyleBars();
    SetSymbolAndPeriod(GetSymbolName(), GetPeriod());
}

void CBaseData::LoadBars()
{
    CHistory* history = m_history.load();
    if (!history)
        return;
    // Zeroed, so a record that is not filled in has a count of 0 and the overload stops before
    // building.
    sHistoryInfo info{};
    bool known = false;
    history->GetInfoRecord(info, &known);
    LoadBars(info, known);
}

namespace {

// The price the series shows as its last: the newest bar's close as the display mode picks it.
float LastPriceOf(const sBar& last, const sStyleParams& p)
{
    // With a bid close of 1.1000 and a second close of 1.1002, bid mode gives 1.1000, index mode
    // 1.1001, and the remaining modes, Bid/Ask among them, 1.1002. A symbol with one price gives
    // its first close in any mode.
    if (!p.twoSided || p.forexMode == kModeBid)
        return last.close1;
    if (p.forexMode == kModeIndex)
        return (last.close1 + last.Second(kClose2)) * 0.5f;
    return last.Second(kClose2);
}

} // namespace

// Gathers the settings a build depends on into one value. UpdateNewestRows compares it with that
// of the last build, so a setting that changes the bars but is left out here would not cause a
// rebuild. Inversion is not part of it and is handled in BuildStyleBars.
sStyleParams CBaseData::StyleParams() const
{
    sStyleParams p;
    p.style = m_param.style;
    p.forexMode = m_param.forexMode;
    p.twoSided = IsTwoSided();
    p.digits = CChartObject::GetDigits();
    {
        std::lock_guard g(BufferLock());
        p.roundToDigits = m_roundToDigits;
    }
    p.kagiBreak = m_param.kagiBreak;
    p.renkoBrick = m_param.renkoBrick;
    p.lineBreakLines = m_param.lineBreakLines;
    p.pfBox = m_param.pfBox;
    p.pfReversal = m_param.pfReversal;
    p.maxBars = m_maxBars;
    p.chartMaxBars = ChartMaxBars(Host());
    p.hidden = {m_hideSession != 0, m_hiddenStart.wHour, m_hiddenStart.wMinute, m_hiddenEnd.wHour,
                m_hiddenEnd.wMinute};
    return p;
}

void CBaseData::BuildStyleBars()
{
    // Footprint bars come from the footprint history, not from the bar history.
    if (m_param.style == kStyleFootprint) {
        LoadFootprintBars();
        return;
    }
    std::lock_guard build(m_buildLock);
    m_tooMany.store(false);
    CHistory* h = m_history.load();
    if (!h)
        return;
    SetContinuousMode(int(h->GetSource()));
    // Stays false when the history has no data yet, even though older bars may still be on show.
    m_dataReady.store(false);
    h->Touch();
    const int chartMax = ChartMaxBars(Host());
    if (!h->HasData()) {
        // The previous bars stay, within the chart's limit.
        m_builtFrom.valid = false;
        std::lock_guard g(BufferLock());
        const int n = BarCount();
        if (n > chartMax) {
            // The oldest rows go, the same number from the front of each array, so that one index
            // still means one bar in all of them. With 3000 bars and a limit of 2500, the first
            // 500 are dropped.
            const auto drop = std::ptrdiff_t(n - chartMax);
            for (auto& line : m_lines)
                line.erase(line.begin(), line.begin() + drop);
            m_times.erase(m_times.begin(), m_times.begin() + drop);
            m_codes.erase(m_codes.begin(), m_codes.begin() + drop);
            SetBarCount(chartMax);
        }
        return;
    }
    m_dataReady.store(true);

    const sStyleParams p = StyleParams();
    // An inverted series is built whole each time: its rows no longer hold the history's prices,
    // so newer bars cannot be added to them as they come.
    if (!m_param.inverted && UpdateNewestRows(*h, p, chartMax))
        return;
    sBarsStamp stamp;
    float lastPrice = 0.f;
    // After a build the spare holds the arrays that were swapped out, so the next one can use
    // their memory again. The build lock guards it.
    sStyledSeries& s = m_spare;
    // Built from the history's bars in place: a copy of a long history costs more than the build.
    h->ReadBars([&](std::span<const sBar> bars, const sBarsStamp& seen) KH_REQUIRES(m_buildLock) {
        // Taken in the same read as the bars. The next CopyNewestBars asks from this stamp, so it
        // must describe exactly the bars that were built.
        stamp = seen;
        BuildStyledSeries(bars, p, s);
        if (!bars.empty())
            lastPrice = LastPriceOf(bars.back(), p);
    });
    if (m_param.inverted)
        InvertStyledSeries(s);
    {
        std::lock_guard g(BufferLock());
        m_lastPrice = lastPrice;
        // Range bars get their decimals, and Kagi its amount, from the build itself; the other
        // styles leave both as they are.
        if (p.style == kStyleRangeBars)
            SetDigits(s.digits);
        if (p.style == kStyleKagi)
            m_kagiAmount = s.kagiAmount;
    }
    PutInPlace(s, chartMax);
    // Must follow PutInPlace, which marks the base as invalid; set before it, no later build could
    // update in place.
    if (!m_param.inverted)
        m_builtFrom = {true, h, stamp, p, chartMax, s.tail};
}

// The short way, with the build lock held: brings only the newest rows up to date. It returns
// false when there is no base to go on from, when history, limit or settings differ from it, or
// when the newest bars cannot be had or fitted in; BuildStyleBars then builds everything.
bool CBaseData::UpdateNewestRows(CHistory& history, const sStyleParams& p, int chartMax)
{
    sBuiltFrom& from = m_builtFrom;
    if (!from.valid || from.history != &history || from.chartMax != chartMax || !(from.params == p))
        return false;
    sBarsStamp now;
    if (!history.CopyNewestBars(from.stamp, m_newest, now))
        return false;
    {
        std::lock_guard g(BufferLock());
        // The rows in place, updated where they are: painting waits on the buffer lock meanwhile.
        sStyledSeries& s = m_spare;
        std::swap(s.lines, m_lines);
        std::swap(s.times, m_times);
        std::swap(s.codes, m_codes);
        s.count = BarCount();
        s.tail = from.tail;
        // The spare may still carry the flag from an earlier build; cleared, it tells whether this
        // update set a price.
        s.hasLastBuiltPrice = false;
        const bool done = UpdateNewestBars(m_newest, p, s, chartMax);
        // Swapped back before the result is looked at: returning first would leave the live rows
        // in the spare and the spare's old ones on show.
        std::swap(s.lines, m_lines);
        std::swap(s.times, m_times);
        std::swap(s.codes, m_codes);
        if (!done)
            return false;
        SetBarCount(s.count);
        if (s.hasLastBuiltPrice)
            m_lastBuiltPrice = s.lastBuiltPrice;
        m_lastPrice = LastPriceOf(m_newest.back(), p);
        from.tail = s.tail;
    }
    // Stamp and tail move on with the rows, so the next update carries on from here.
    from.stamp = now;
    return true;
}

// Puts a series built elsewhere on show. PutInPlace invalidates the base, so the next
// BuildStyleBars does not extend these rows but builds from the history.
void CBaseData::TakeStyledSeries(sStyledSeries s)
{
    std::lock_guard build(m_buildLock);
    PutInPlace(s, ChartMaxBars(Host()));
}

void CBaseData::PutInPlace(sStyledSeries& s, int chartMax)
{
    m_builtFrom.valid = false;
    // Every line as long as the times, whoever built them.
    s.count = std::clamp(s.count, 0, int(s.times.size()));
    // A count of 0 still keeps one row. Lines shorter than the times are filled up with zeros,
    // since readers use one index for all the arrays.
    const size_t n = size_t(std::max(s.count, 1));
    for (auto& line : s.lines)
        line.resize(n, 0.f);
    s.times.resize(n, 0);
    s.codes.resize(n, 0);
    KeepNewestBars(s, chartMax);
    // Sizing and trimming are done by now, so readers wait only for the swaps. The caller gets the
    // old arrays back in s.
    std::lock_guard g(BufferLock());
    std::swap(m_lines, s.lines);
    std::swap(m_times, s.times);
    std::swap(m_codes, s.codes);
    SetBarCount(s.count);
    if (s.hasLastBuiltPrice)
        m_lastBuiltPrice = s.lastBuiltPrice;
    m_pfBox = s.pfBox;
    m_tooMany.store(s.tooMany);
}

void CBaseData::SetSymbolAndPeriod(const QString& name, int period)
{
    m_period.store(period);
    SetPeriod(period);
    // EURUSD with a period of 60 and the mode kCont becomes "EURUSD, 60 min [Cont]".
    const QString full = name + PeriodSuffix(period) + ContinuousTag(GetContinuousMode());
    SetTexts(full, GetLabel());
    SetSymbolAndTitle(name, full);
    // Series of one symbol share a price scale.
    SetScaleKey(name);
    m_symbol.store(Host().FindOrCreateSymbol(name));
    ClearCalculated();
}

// Gives the day as a count of whole days in the file time. A session that ends before it starts
// runs over midnight, and its early hours belong to the day it began: with 17:00 to 16:00, a time
// of 09:00 counts to the day before and 17:30 to the day itself. When the end is not before the
// start, the calendar day stands.
int CBaseData::TradingDayOfTime(FILETIME utc) const
{
    const int64_t day = int64_t(utc / kFileTimePerDay);
    const FILETIME minuteOfDay = utc % kFileTimePerDay / (60 * kFileTimePerSecond);
    // Hour in the upper part and minute in the lower, so comparing two keys compares times of day.
    auto key = [](int64_t hour, int64_t minute) { return hour * 65536 + minute; };
    const int64_t start = key(m_session.startHour, m_session.startMinute);
    if (key(m_session.endHour, m_session.endMinute) >= start)
        return int(day);
    return int(key(int64_t(minuteOfDay / 60), int64_t(minuteOfDay % 60)) < start ? day - 1 : day);
}

bool CBaseData::IsInHiddenSession(FILETIME utc) const
{
    // The same rule, from the same fields, that StyleParams hands to the build, so both agree on
    // which times are hidden.
    const sHiddenSession hidden{m_hideSession != 0, m_hiddenStart.wHour, m_hiddenStart.wMinute, m_hiddenEnd.wHour,
                                m_hiddenEnd.wMinute};
    return hidden.Hides(utc);
}

// Sets the values alone; the bars follow at the next build, which gets them through StyleParams.
void CBaseData::SetHiddenSession(bool hide, const SYSTEMTIME& start, const SYSTEMTIME& end)
{
    m_hideSession = hide ? 1 : 0;
    m_hiddenStart = start;
    m_hiddenEnd = end;
}

// --- Bars ---

const float* CBaseData::GetSeries(int line) const
{
    // A line number out of range gives the close. The pointer leads into the live array, which a
    // build may swap or shorten, so it holds only while the caller keeps the buffer lock.
    if (line < 0 || line >= kSeriesLines)
        line = kLineClose;
    return m_lines[size_t(line)].data();
}

std::span<const FILETIME> CBaseData::GetTimes() const
{
    // Cut to the bar count, because the array keeps one row even when there are no bars.
    return {m_times.data(), std::min(m_times.size(), size_t(std::max(BarCount(), 0)))};
}

FILETIME CBaseData::GetLastTime()
{
    std::lock_guard g(BufferLock());
    const int n = BarCount();
    return n > 0 ? m_times[size_t(n - 1)] : 0;
}

float CBaseData::GetLastBuiltPrice() const
{
    std::lock_guard g(BufferLock());
    return m_lastBuiltPrice;
}

float CBaseData::GetLastPrice() const
{
    // Taken by a build from the newest history bar, whereas GetLastBuiltPrice changes only when
    // the style's builder reports a price.
    std::lock_guard g(BufferLock());
    return m_lastPrice;
}

// Needs the buffer lock and times in ascending order. A time in a gap belongs to the bar before
// it: with bars at 10:00 and 10:20, 10:15 gives the first. Times before the first bar give -1.
int CBaseData::BarHolding(FILETIME time) const
{
    const int n = BarCount();
    if (n <= 0 || time < m_times[0])
        return -1;
    // The first bar after the time; the one before it holds the time.
    const auto end = m_times.begin() + n;
    const auto after = std::upper_bound(m_times.begin(), end, time);
    const int bar = int(after - m_times.begin()) - 1;
    if (bar < n - 1)
        return bar;
    // The last bar holds its own period.
    const int period = GetPeriod();
    // With a period of 5 and the last bar at 10:20, 10:24 is still held and 10:25 gives -1.
    // Without a period the span is 1, so only the bar's exact time matches.
    const FILETIME span = period > 0 ? FILETIME(period) * 60 * kFileTimePerSecond : 1;
    return time - m_times[size_t(bar)] < span ? bar : -1;
}

void CBaseData::AddDependent(CChartObject* dependent, int)
{
    if (!dependent)
        return;
    std::lock_guard g(m_dependentsLock);
    // Not checked for duplicates: an object added twice stands in the list twice.
    m_dependents.push_back(dependent);
}

// --- Ranges ---

void CBaseData::ResetVisibleRange()
{
    // -1 in both makes the next GetVisibleRange scan again. Until then it returns the range it
    // kept, whatever times it is given, so this has to run when the visible times change.
    m_firstVisible = -1;
    m_lastVisible = -1;
    m_largestVisibleVolume = 0;
}

// The first bar at or after each of the two times, so the bar that reaches or passes the end is
// included. With bars at 10, 20, 30 and 40, a range of 15 to 35 gives indices 1 and 3. An end past
// the last bar gives the last one; a start past it leaves both at -1.
void CBaseData::ScanRange(int& first, int& last, FILETIME from, FILETIME to) const
{
    first = last = -1;
    const int n = BarCount();
    int i = 0;
    while (i < n && m_times[size_t(i)] < from)
        ++i;
    if (i == n)
        return;
    first = i;
    if (m_times[size_t(n - 1)] < to) {
        last = n - 1;
        return;
    }
    for (int j = i; j < n; ++j)
        if (m_times[size_t(j)] >= to) {
            last = j;
            return;
        }
}

void CBaseData::GetVisibleRange(int& first, int& last, FILETIME firstTime, FILETIME lastTime)
{
    std::lock_guard g(BufferLock());
    // A scan that finds nothing leaves both at -1, so the next call tries again.
    if (m_firstVisible == -1 && m_lastVisible == -1)
        ScanRange(m_firstVisible, m_lastVisible, firstTime, lastTime);
    first = m_firstVisible;
    last = m_lastVisible;
}

// Scans afresh on each call and does not touch the kept visible range. When no bar is found, the
// caller's values stay as they were.
void CBaseData::FindIndexRange(int& first, int& last, FILETIME firstTime, FILETIME lastTime)
{
    std::lock_guard g(BufferLock());
    int f, l;
    ScanRange(f, l, firstTime, lastTime);
    if (f >= 0)
        first = f;
    if (l >= 0)
        last = l;
}

// Widens the limits passed in rather than setting them, so several objects can share one scale and
// the caller must give starting values. From 1.10 and 1.12, a bar of 1.09 to 1.11 makes 1.09 and
// 1.12. Without bars in the range only the digits are set.
void CBaseData::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits)
{
    digits = GetDigits();
    if (m_param.style == kStyleFootprint) {
        FootprintMinMax(first, last, min, max);
        return;
    }
    std::lock_guard g(BufferLock());
    int f, l;
    ScanRange(f, l, first, last);
    if (f < 0 || l < 0)
        return;
    for (int i = f; i <= l; ++i) {
        max = std::max(max, Value(kLineHigh, i));
        min = std::min(min, Value(kLineLow, i));
    }
}

// --- Hit test, snapping, markers ---

int CBaseData::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    if (!view || !view->GetPane())
        return 0;
    if (m_param.style == kStyleFootprint)
        return FootprintCheckPoint(bar, x, y, view);
    std::lock_guard g(BufferLock());
    if (bar < 0 || bar >= BarCount())
        return 0;
    // Y grows downwards, so the high has the smaller value. With the high at 100 and the low at
    // 140, a y from 96 to 144 hits. x plays no part here: the caller has already chosen the bar.
    return view->PriceToY(Value(kLineHigh, bar)) - 4 <= y && y <= view->PriceToY(Value(kLineLow, bar)) + 4 ? 1 : 0;
}

int CBaseData::SnapToPrice(CChartObjectView* view, QPoint& point, FILETIME barTime)
{
    if (!view)
        return 0;
    std::lock_guard g(BufferLock());
    // The scroll offset can move the index off either end, hence the check after it.
    const int bar = FindBar(barTime) + view->GetScrollOffset();
    if (bar < 0 || bar >= BarCount())
        return 0;
    // The first line within reach wins, not the nearest: with the high at y 100 and the close at
    // 104, a cursor at 105 snaps to the high.
    for (int line : {kLineHigh, kLineLow, kLineClose, kLineOpen}) {
        const int y = view->PriceToY(Value(line, bar));
        if (std::abs(y - point.y()) <= kSnapDistance) {
            point.setY(y);
            return 1;
        }
    }
    return 0;
}

// Looks around the cursor for the most extreme high or low to snap to. Returns 1 for a high, 2 for
// a low and -1 for none; time and price are changed only on success.
int CBaseData::SnapToHighLow(FILETIME& time, float& price, int x, int y)
{
    CChartObjectView* view = GetCurrentView();
    if (!view)
        return -1;
    std::lock_guard g(BufferLock());
    const int n = BarCount();
    const int c = BarHolding(time);
    if (c < 0)
        return -1;
    const int period = GetPeriod();
    auto barX = [&](int i) KH_REQUIRES(BufferLock()) { return BoundedInt(view->TimeToX(m_times[size_t(i)], period)); };
    // Walks left until a bar lies more than 6 pixels left of the cursor, or to the first bar; the
    // walk to the right mirrors it.
    int left = c;
    while (left > 0 && barX(left) >= x - kSnapDistance)
        --left;
    const bool leftFound = barX(left) < x - kSnapDistance;
    int right = c;
    while (right < n && barX(right) <= x + kSnapDistance)
        ++right;
    // No bar lies clear to the right. If none does to the left either, the search gives up;
    // otherwise it ends at the last bar.
    if (right == n) {
        if (!leftFound)
            return -1;
        right = n - 1;
    }
    // The bar under the cursor decides between highs and lows by whichever is nearer to y; a tie
    // takes the highs.
    const bool lows = std::abs(y - view->PriceToY(Value(kLineLow, c))) < std::abs(y - view->PriceToY(Value(kLineHigh, c)));
    const int line = lows ? kLineLow : kLineHigh;
    int best = -1;
    // Among the bars whose price is within 6 pixels of y, the lowest low or the highest high wins,
    // and of equal ones the earliest. The bars that ended the two walks take part too.
    for (int i = left; i <= right; ++i) {
        const float v = Value(line, i);
        if (std::abs(view->PriceToY(v) - y) > kSnapDistance)
            continue;
        if (best < 0 || (lows ? v < Value(line, best) : v > Value(line, best)))
            best = i;
    }
    if (best < 0)
        return -1;
    time = m_times[size_t(best)];
    price = Value(line, best);
    return lows ? 2 : 1;
}

void CBaseData::AddPriceMarkers(FILETIME time, std::vector<sPriceMarker>& markers)
{
    CChartObjectView* view = GetCurrentView();
    if (!view)
        return;
    std::lock_guard g(BufferLock());
    const int bar = BarHolding(time);
    if (bar < 0)
        return;
    markers.push_back({1, view->PriceToY(Value(kLineHigh, bar)), view->PriceToY(Value(kLineLow, bar)),
                       m_appearance.upColour});
}

COLORREF CBaseData::GetColor() const
{
    const CChartObjectView* view = GetCurrentView();
    return view ? ViewAppearance(view).shadowColour : kNoColor;
}

// --- Appearance ---

std::vector<uint8_t> CBaseData::NewAppearance(int) const
{
    // A raw copy of the structure, which ViewAppearance reads back in the same layout.
    std::vector<uint8_t> block(sizeof m_appearance);
    std::memcpy(block.data(), &m_appearance, sizeof m_appearance);
    return block;
}

sBaseDataAppearance CBaseData::ViewAppearance(const CChartObjectView* view) const
{
    // Starts from the object's own appearance, so a view's block that is shorter replaces only the
    // leading fields; a longer one is cut at the structure's size.
    sBaseDataAppearance a = m_appearance;
    if (view) {
        const std::vector<uint8_t>& block = view->Appearance();
        std::memcpy(&a, block.data(), std::min(block.size(), sizeof a));
    }
    return a;
}

// --- Class record ---

bool CBaseData::Save(QIODevice& file) const
{
    // Zeros pad a short name. One that fills the array has no terminator, which Load allows for by
    // searching no further than the array's end.
    char16_t name[kSymbolChars] = {};
    const QString symbol = GetSymbolName();
    std::copy_n(reinterpret_cast<const char16_t*>(symbol.utf16()), std::min<qsizetype>(symbol.size(), kSymbolChars),
                name);
    const int32_t period = GetPeriod();
    const int32_t continuous = GetContinuousMode();
    // Load reads the fields in this order, so a new one belongs at the end, with a version
    // constant of its own. The first write that fails stops the rest.
    return WriteExact(file, name, sizeof name) && chartio::Put(file, period) && chartio::Put(file, m_param) &&
           chartio::Put(file, m_displayPercent) && chartio::Put(file, m_hideSession) &&
           chartio::Put(file, m_hiddenStart) && chartio::Put(file, m_hiddenEnd) && chartio::Put(file, m_gradient) &&
           chartio::Put(file, m_bicolor) && chartio::Put(file, m_maxBars) && chartio::Put(file, continuous) &&
           chartio::Put(file, m_kagiAmount) && chartio::Put(file, m_delimiterColour) &&
           chartio::Put(file, m_showDelimiter) && chartio::Put(file, m_footprint) &&
           chartio::Put(file, m_showHighLow) && chartio::Put(file, m_autoShadow);
}

// Reads what Save wrote, each later field only if the record's version has it; an older record
// leaves the object's current value. A failed read returns false with the fields before it already
// set.
bool CBaseData::Load(QIODevice& file, int version)
{
    // Settings from a file are the user's.
    m_fitFootprintTick = false;
    char16_t name[kSymbolChars];
    int32_t period = 0;
    if (!ReadExact(file, name, sizeof name) || !chartio::Get(file, period))
        return false;
    const char16_t* end = std::find(std::begin(name), std::end(name), u'\0');
    const QString symbol = cp::Utf16Units(std::u16string_view(name, size_t(end - name)));
    SetSymbolAndTitle(symbol, GetTitle());
    m_period.store(period);
    SetPeriod(period);
    if (!chartio::Get(file, m_param))
        return false;
    if (version >= kVersionPercent && !chartio::Get(file, m_displayPercent))
        return false;
    if (version >= kVersionHiddenSession &&
        !(chartio::Get(file, m_hideSession) && chartio::Get(file, m_hiddenStart) && chartio::Get(file, m_hiddenEnd)))
        return false;
    if (version >= kVersionGradient && !chartio::Get(file, m_gradient))
        return false;
    if (version >= kVersionBicolor && !chartio::Get(file, m_bicolor))
        return false;
    if (version >= kVersionMaxBars && !chartio::Get(file, m_maxBars))
        return false;
    if (version >= kVersionContinuous) {
        int32_t continuous = 0;
        if (!chartio::Get(file, continuous))
            return false;
        SetContinuousMode(continuous);
    }
    if (version >= kVersionKagi) {
        float amount = 0;
        if (!chartio::Get(file, amount))
            return false;
        // Every Kagi build sets it again; a stored one is kept as it is unless it is no amount at
        // all, so that a page saves back what it held. 0 is what a Kagi break of 0 builds.
        if (std::isfinite(amount) && amount >= 0)
            m_kagiAmount = amount;
        else
            CLoadNotesScope::Add(GetName(), QStringLiteral("Kagi Amount %1 \u2192 %2").arg(NoteNumber(amount), NoteNumber(m_kagiAmount)));
    }
    if (version >= kVersionDelimiterColour && !chartio::Get(file, m_delimiterColour))
        return false;
    if (version >= kVersionShowDelimiter && !chartio::Get(file, m_showDelimiter))
        return false;
    if (version >= kVersionFootprint) {
        if (!chartio::Get(file, m_footprint))
            return false;
        // A size the Data Settings sheet never stores (none, 0 or below, past the largest) goes
        // back to the default, which the first prices then fit.
        const double tick = m_footprint.tickSize;
        if (!(std::isfinite(tick) && tick > 0 && tick <= kMaxFootprintTick)) {
            m_footprint.tickSize = sFootprintSettings{}.tickSize;
            m_fitFootprintTick = true;
            CLoadNotesScope::Add(GetName(), QStringLiteral("Tick Size %1 \u2192 %2").arg(NoteNumber(tick), NoteNumber(m_footprint.tickSize)));
        } else if (tick == sFootprintSettings{}.tickSize && m_param.style != kStyleFootprint) {
            // Every chart a page or template holds wrote the default it started with: one that
            // was never a footprint still fits it to its prices the first time it is one.
            m_fitFootprintTick = true;
        }
    }
    if (version >= kVersionHighLow && !chartio::Get(file, m_showHighLow))
        return false;
    if (version >= kVersionAutoShadow && !chartio::Get(file, m_autoShadow))
        return false;
    // Comes last because the title includes the continuous mode, which is read further up.
    SetSymbolAndPeriod(symbol, period);
    return true;
}

// --- MetaStock records ---

bool CBaseData::GetDailyRecord(int index, std::array<uint32_t, 6>& out) const
{
    std::lock_guard g(BufferLock());
    if (index < 0 || index >= BarCount())
        return false;
    const SYSTEMTIME t = FileTimeToSystemTime(ChartLocalTime(Host(), m_times[size_t(index)]));
    // 15 March 2024 becomes 124 * 10000 + 3 * 100 + 15 = 1240315, small enough for a float to hold
    // exactly.
    const float date = float((int(t.wYear) - 1900) * 10000 + t.wMonth * 100 + t.wDay);
    out = {ToMbfSingle(date), ToMbfSingle(Value(kLineOpen, index)), ToMbfSingle(Value(kLineHigh, index)),
           ToMbfSingle(Value(kLineLow, index)), ToMbfSingle(Value(kLineClose, index)),
           ToMbfSingle(Value(kLineVolume, index))};
    return true;
}

bool CBaseData::GetIntradayRecord(int index, std::array<uint32_t, 7>& out, bool forceTime) const
{
    std::lock_guard g(BufferLock());
    if (index < 0 || index >= BarCount())
        return false;
    const SYSTEMTIME t = FileTimeToSystemTime(ChartLocalTime(Host(), m_times[size_t(index)]));
    const float date = float((int(t.wYear) - 1900) * 10000 + t.wMonth * 100 + t.wDay);
    // Hours, minutes and two zeros for the seconds: 14:35 becomes 143500.
    int hhmm = t.wHour * 10000 + t.wMinute * 100;
    // Midnight reads as 00:01 unless the caller wants the bar's own time.
    if (hhmm == 0 && !forceTime)
        hhmm = 100;
    out = {ToMbfSingle(date), ToMbfSingle(float(hhmm)), ToMbfSingle(Value(kLineOpen, index)),
           ToMbfSingle(Value(kLineHigh, index)), ToMbfSingle(Value(kLineLow, index)),
           ToMbfSingle(Value(kLineClose, index)), ToMbfSingle(Value(kLineVolume, index))};
    return true;
}

KH_CHART_OBJECT_KIND(CBaseData, CBaseData::kTypeId);

} // namespace kh

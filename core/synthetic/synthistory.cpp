#include "core/synthetic/synthistory.h"

#include <algorithm>
#include <cmath>

#include "platform/codepage.h"

namespace kh {

namespace {

struct sOhlc {
    float open, high, low, close;
};

// A leg's prices with its value k. Dividing k by the prices turns the high into the low.
sOhlc LegPrices(const sBar& x, uint32_t op, double k)
{
    if (op == kSyntDivide) {
        // No guard: a zero price makes the bar's prices infinite, and the bar is left out.
        auto div = [k](float v) { return float(k / double(v)); };
        return {div(x.open1), div(x.low1), div(x.high1), div(x.close1)};
    }
    return {SyntComponent(op, k, x.open1), SyntComponent(op, k, x.high1), SyntComponent(op, k, x.low1),
            SyntComponent(op, k, x.close1)};
}

bool Finite(const sOhlc& p)
{
    return std::isfinite(p.open) && std::isfinite(p.high) && std::isfinite(p.low) && std::isfinite(p.close);
}

// The bars that are prices: the span itself when all are (as a rule), else a copy of them in
// `kept`.
std::span<const sBar> ValidBars(std::span<const sBar> bars, std::vector<sBar>& kept)
{
    if (std::all_of(bars.begin(), bars.end(), [](const sBar& b) { return b.IsValid(); }))
        return bars;
    kept.reserve(bars.size());
    for (const sBar& b : bars)
        if (b.IsValid())
            kept.push_back(b);
    return kept;
}

} // namespace

std::optional<sBar> CombineBars(const sSyntFormula& formula, const sBar& a, const sBar& b)
{
    const sSyntDefinition& d = formula.record;
    const sOhlc zero{0, 0, 0, 0};
    const sOhlc x = formula.useFirst ? LegPrices(a, d.action1, d.value1) : zero;
    const sOhlc y = formula.useSecond ? LegPrices(b, d.action2, d.value2) : zero;
    const double k = d.constant;
    auto plus = [k](float v) { return float(double(v) + k); };

    sOhlc r;
    switch (d.between) {
    case kSyntPlus:
        r = {plus(x.open + y.open), plus(x.high + y.high), plus(x.low + y.low), plus(x.close + y.close)};
        break;
    case kSyntMultiply:
        r = {plus(x.open * y.open), plus(x.high * y.high), plus(x.low * y.low), plus(x.close * y.close)};
        break;
    case kSyntDivide:
        r = {plus(x.open / y.open), plus(x.high / y.low), plus(x.low / y.high), plus(x.close / y.close)};
        break;
    case kSyntMinus: {
        const float open = plus(x.open - y.open), close = plus(x.close - y.close);
        const float d1 = plus(x.high - y.high), d2 = plus(x.low - y.low);
        if (!Finite({open, d1, d2, close}))
            return std::nullopt;
        r = {open, std::max({d2, open, close}), std::min({d1, d2, open, close}), close};
        break;
    }
    default:
        r = {float(k), float(k), float(k), float(k)};
        break;
    }
    if (!Finite(r))
        return std::nullopt;

    sBar out{};
    out.time = std::max(a.time, b.time);
    out.open1 = r.open;
    out.high1 = r.high;
    out.low1 = r.low;
    out.close1 = r.close;
    out.SetSecond(kOpen2, r.open);
    out.SetSecond(kHigh2, r.high);
    out.SetSecond(kLow2, r.low);
    out.SetSecond(kClose2, r.close);
    out.volume = a.volume + b.volume;
    out.flags = kBarValid;
    return out;
}

std::vector<sBar> BuildSyntheticBars(const sSyntFormula& formula, std::span<const sBar> legA, std::span<const sBar> legB)
{
    std::vector<sBar> out;
    BuildSyntheticBars(formula, legA, legB, out);
    return out;
}

void BuildSyntheticBars(const sSyntFormula& formula, std::span<const sBar> legA, std::span<const sBar> legB,
                        std::vector<sBar>& out)
{
    out.clear();
    const bool useA = formula.useFirst, useB = formula.useSecond;
    // Placeholders and zeroed bars of a snapshot are no prices.
    std::vector<sBar> keptA, keptB;
    const std::span<const sBar> a = useA ? ValidBars(legA, keptA) : std::span<const sBar>{};
    const std::span<const sBar> b = useB ? ValidBars(legB, keptB) : std::span<const sBar>{};
    if ((!useA && !useB) || (useA && a.empty()) || (useB && b.empty()))
        return;

    // As a rule the legs' times agree and one bar comes of each pair.
    out.reserve(std::max(a.size(), b.size()) + 1);
    auto emit = [&](const sBar& x, const sBar& y) {
        if (const std::optional<sBar> bar = CombineBars(formula, x, y)) {
            out.push_back(*bar);
            // As appending to a history does.
            if (out.size() > kHistoryMaxBars)
                out.erase(out.begin(), out.end() - ptrdiff_t(kHistoryKeptBars));
        }
    };
    const sBar none{};
    if (!useB) {
        for (const sBar& x : a)
            emit(x, none);
        return;
    }
    if (!useA) {
        for (const sBar& y : b)
            emit(none, y);
        return;
    }

    size_t ia = 0, ib = 0;
    // The later first bar starts both; a leg that ends before it gives its last bar.
    if (a[0].time < b[0].time) {
        while (ia < a.size() && a[ia].time < b[0].time)
            ++ia;
        ia = std::min(ia, a.size() - 1);
    } else if (b[0].time < a[0].time) {
        while (ib < b.size() && b[ib].time < a[0].time)
            ++ib;
        ib = std::min(ib, b.size() - 1);
    }
    emit(a[ia], b[ib]);
    for (;;) {
        const bool nextA = ia + 1 < a.size(), nextB = ib + 1 < b.size();
        if (!nextA && !nextB)
            break;
        if (nextA && nextB) {
            const FILETIME ta = a[ia + 1].time, tb = b[ib + 1].time;
            if (ta <= tb)
                ++ia;
            if (tb <= ta)
                ++ib;
        } else if (nextA) {
            ++ia;
        } else {
            ++ib;
        }
        emit(a[ia], b[ib]);
    }
}

void CSyntheticHistories::WriteRecord(CHistory& history, const sSyntFormula& formula, uint32_t id,
                                      const QString& description)
{
    sSymbolRecord r = history.GetSymbolRecord();
    r.id = id;
    r.decimals = formula.record.digits;
    cp::QStringToField(cp::CodePage::Cp1251, description, r.description, sizeof r.description);
    history.SetSymbolRecord(r);
}

void CSyntheticHistories::Attach(CHistory& history, const sSyntFormula& formula, uint32_t id, const QString& description)
{
    std::lock_guard lock(m_bank.HistoryLock());
    history.SetSyntheticFlag(true);
    WriteRecord(history, formula, id, description);
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const sEntry& e) { return e.history == &history; });
    if (it != m_entries.end())
        *it = sEntry{&history, formula};
    else
        m_entries.push_back(sEntry{&history, formula});
}

bool CSyntheticHistories::IsAttached(const CHistory& history) const
{
    std::lock_guard lock(m_bank.HistoryLock());
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const sEntry& e) { return e.history == &history; });
}

void CSyntheticHistories::Redefine(uint32_t id, const QString& name, const sSyntFormula& formula,
                                   const QString& description)
{
    std::lock_guard lock(m_bank.HistoryLock());
    std::vector<sEntry> kept;
    for (sEntry& e : m_entries) {
        if (e.history->GetSymbolId() != id) {
            kept.push_back(e);
            continue;
        }
        if (e.history->GetName() != name) {
            // Renamed: the history of the old name keeps its bars; trades of the id go elsewhere.
            WriteRecord(*e.history, e.formula, 0, description);
            continue;
        }
        // Built at once; a leg of another name must be seen before the next build.
        sEntry updated{e.history, formula};
        updated.seenFirst = e.seenFirst && formula.first == e.formula.first;
        updated.seenSecond = e.seenSecond && formula.second == e.formula.second;
        e = updated;
        WriteRecord(*e.history, formula, id, description);
        RebuildEntry(e);
        kept.push_back(e);
    }
    m_entries = std::move(kept);
}

void CSyntheticHistories::Detach(uint32_t id)
{
    std::lock_guard lock(m_bank.HistoryLock());
    std::erase_if(m_entries, [&](const sEntry& e) {
        if (e.history->GetSymbolId() != id)
            return false;
        sSymbolRecord r = e.history->GetSymbolRecord();
        r.id = 0;
        e.history->SetSymbolRecord(r);
        return true;
    });
}

bool CSyntheticHistories::Rebuild(CHistory& history)
{
    std::lock_guard lock(m_bank.HistoryLock());
    for (const sEntry& e : m_entries)
        if (e.history == &history)
            return RebuildEntry(e);
    return false;
}

bool CSyntheticHistories::RebuildEntry(const sEntry& e)
{
    const int32_t period = e.history->GetPeriod();
    // The legs are always the plain histories, whatever source the synthetic one has.
    CHistory* a = e.formula.useFirst ? m_bank.Find(e.formula.first, period, 0) : nullptr;
    CHistory* b = e.formula.useSecond ? m_bank.Find(e.formula.second, period, 0) : nullptr;
    const bool legsThere = (!e.formula.useFirst || a) && (!e.formula.useSecond || b);
    // Each leg's bars are copied under its own lock, the result stored under the synthetic's.
    m_legA.clear();
    m_legB.clear();
    if (a)
        a->CopyBarsInto(m_legA);
    if (b)
        b->CopyBarsInto(m_legB);
    if (legsThere)
        BuildSyntheticBars(e.formula, m_legA, m_legB, m_built);
    else
        m_built.clear();
    e.history->ReplaceBuiltBars(m_built);
    return legsThere;
}

bool CSyntheticHistories::UsesLeg(sEntry& e, const QString& name, int32_t period)
{
    if (period != e.history->GetPeriod())
        return false;
    bool uses = false;
    if (e.formula.useFirst && name == e.formula.first) {
        e.seenFirst = true;
        uses = true;
    }
    if (e.formula.useSecond && name == e.formula.second) {
        e.seenSecond = true;
        uses = true;
    }
    // A leg the formula does not use needs no sight of it.
    return uses && (e.seenFirst || !e.formula.useFirst) && (e.seenSecond || !e.formula.useSecond);
}

void CSyntheticHistories::UpdateFromLeg(CHistory& leg, bool /*rebuild*/)
{
    std::lock_guard lock(m_bank.HistoryLock());
    if (leg.GetSource() != 0 || m_entries.empty())
        return;
    const QString name = leg.GetName();
    const int32_t period = leg.GetPeriod();
    // Every synthetic history on this leg, not only the first.
    for (sEntry& e : m_entries)
        if (e.history != &leg && UsesLeg(e, name, period))
            RebuildEntry(e);
}

} // namespace kh

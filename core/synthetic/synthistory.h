#pragma once
// Synthetic histories: the bar history of a synthetic symbol is never asked of the server; it is
// computed afresh from the histories of its legs (same period, source 0) whenever a leg is
// quoted or has been synchronised.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/history/historybank.h"
#include "core/synthetic/syntsymbol.h"
#include "platform/threadsafety.h"

namespace kh {

// One synthetic bar from a bar of each leg, on the first price's open, high, low and close; an
// unused leg counts as 0. None when a price would not be a number (a division by zero).
std::optional<sBar> CombineBars(const sSyntFormula& formula, const sBar& a, const sBar& b);

// The bars of a synthetic history from the legs' bars (time order). Both legs start together at
// the later first bar; then each step takes the next bar of the leg that comes first (of both
// at equal times), a leg without a bar at that time giving its latest. A leg the formula does
// not use is left out and its side is empty. Nothing when a used leg has no bars.
std::vector<sBar> BuildSyntheticBars(const sSyntFormula& formula, std::span<const sBar> a, std::span<const sBar> b);
// The same into `out`, whose storage is reused: a build on every leg quote allocates nothing.
void BuildSyntheticBars(const sSyntFormula& formula, std::span<const sBar> a, std::span<const sBar> b,
                        std::vector<sBar>& out);

// The synthetic histories of one history bank and what they are built from. Every call takes the
// bank's HistoryLock, which guards them, so a leg synchronised on the feed's reader thread may
// rebuild them there.
class CSyntheticHistories final : public ISyntheticHistories {
public:
    // The bank need not be made yet: it is only used once calls come.
    explicit CSyntheticHistories(CHistoryBank& bank) : m_bank(bank) {}

    // Makes `history` the history of a synthetic symbol: marked synthetic (never requested),
    // the symbol's digits as decimals, its id and description in the record.
    void Attach(CHistory& history, const sSyntFormula& formula, uint32_t id, const QString& description);
    bool IsAttached(const CHistory& history) const;
    // The symbol of `id` was edited: its histories of the same name take the new formula and are
    // built again; those of another name (it was renamed) are no longer built.
    void Redefine(uint32_t id, const QString& name, const sSyntFormula& formula, const QString& description);
    // The symbol of `id` was deleted: its histories keep their bars and are no longer built,
    // nor reached by trades.
    void Detach(uint32_t id);
    // Built again from the legs now; false when a used leg has no history.
    bool Rebuild(CHistory& history);

    // Every synthetic history that uses `leg` (its name and period) and whose legs have both
    // been seen is built again.
    void UpdateFromLeg(CHistory& leg, bool rebuild) override;

private:
    struct sEntry {
        CHistory* history;
        sSyntFormula formula;
        bool seenFirst = false;
        bool seenSecond = false;
    };
    // Whether `leg` is one of the entry's; marks it seen. True when both have been seen.
    static bool UsesLeg(sEntry& e, const QString& name, int32_t period);
    bool RebuildEntry(const sEntry& e) KH_REQUIRES(m_bank.HistoryLock());
    static void WriteRecord(CHistory& history, const sSyntFormula& formula, uint32_t id, const QString& description);

    CHistoryBank& m_bank;
    std::vector<sEntry> m_entries KH_GUARDED_BY(m_bank.HistoryLock());
    // Working storage of the builds, kept between them.
    std::vector<sBar> m_legA KH_GUARDED_BY(m_bank.HistoryLock());
    std::vector<sBar> m_legB KH_GUARDED_BY(m_bank.HistoryLock());
    std::vector<sBar> m_built KH_GUARDED_BY(m_bank.HistoryLock());
};

} // namespace kh

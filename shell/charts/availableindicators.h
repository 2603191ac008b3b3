#pragma once
// The indicator catalogue: the indicators the add dialog and the indicator toolbar offer, by
// category, with how often and when each was last added. The counts live from one run to the
// next in "AvailableIndicators.DAT"; the ten most used of the previous runs are kept apart
// ("Recent/Useful"). UI thread only.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include <QString>
#include <QStringList>

#include "chart/model/kinds.h"
#include "platform/filetime.h"
#include "platform/record.h"

namespace kh {

// One catalogue entry, and the 528-byte record of the file.
struct KH_PACKED sIndicatorUsage {
    static constexpr size_t kNameChars = 256;
    int32_t uses = 0;
    FILETIME lastUse = 0;
    uint32_t id = 0;  // category in bits 20-31, chart-object type id in bits 0-19
    char16_t name[kNameChars] = {};

    uint32_t Kind() const { return id & 0xFFFFF; }
    uint32_t Category() const { return id >> 20; }
    // The name up to its terminator, never past the field.
    QString Name() const;
};
static_assert(sizeof(sIndicatorUsage) == 528);
static_assert(offsetof(sIndicatorUsage, lastUse) == 4);
static_assert(offsetof(sIndicatorUsage, id) == 12);
static_assert(offsetof(sIndicatorUsage, name) == 16);

class AvailableIndicators {
public:
    static constexpr int kTopCount = 10;
    static constexpr const char* kFileName = "AvailableIndicators.DAT";
    // Categories of the id's high bits (the kinds state theirs in their descriptors).
    enum { kTrend = kCatalogueTrend, kOscillators = kCatalogueOscillators, kNamed = kCatalogueNamed,
           kGeneral = kCatalogueGeneral, kPatterns = kCataloguePatterns, kHidden = kCatalogueHidden,
           kBrisko = kCatalogueBrisko, kBillWilliams = kCatalogueBillWilliams, kPit = kCataloguePit,
           kElliott = kCatalogueElliott };
    // The id keeps 12 bits for the category.
    static constexpr uint32_t kMaxCategory = 0xFFF;
    // How the usage file was read.
    enum class Load { Read, Missing, Damaged };

    AvailableIndicators() = default;
    AvailableIndicators(const AvailableIndicators&) = delete;
    AvailableIndicators& operator=(const AvailableIndicators&) = delete;

    // An entry for every kind of `kinds` that names a catalogue place, in catalogue order
    // (category, then place, then id), then the usage file of `dataFolder`.
    Load Build(const QString& dataFolder, const CChartObjectKinds& kinds = BuiltInObjectKinds());
    // A new entry with no uses; `format` is a printf-style literal ("%%" gives "%"); the short
    // names a search finds it by, separated by blanks; the settings of it with names of their own.
    void Add(uint32_t id, const char16_t* format, const char16_t* shortNames = nullptr,
             std::span<const sCatalogueAlias> aliases = {});
    // The short names of the entry of that type id; empty when it has none.
    QStringList ShortNames(uint32_t kind) const;
    // The named settings of the entry of that type id; empty when it has none.
    std::span<const sCatalogueAlias> Aliases(uint32_t kind) const;
    // The first entry whose id has that type id in its low 20 bits; null when none.
    const sIndicatorUsage* FindById(uint32_t kind) const;
    // One use more, now (or at `when`), when the entry exists.
    void CountUse(uint32_t kind);
    void CountUse(uint32_t kind, FILETIME when);

    // Reads the counts of the file. A file that is not whole (its count does not match its
    // size) is damaged: nothing of it is taken, and the next save replaces it.
    Load LoadUsage();
    // Replaces the file atomically; false when it could not be written (the counts stay).
    bool SaveUsage() const;
    QString FilePath() const { return m_path; }

    int Count() const { return int(m_entries.size()); }
    const sIndicatorUsage& At(int index) const { return *m_entries[size_t(index)]; }
    // The most used indicators of the file, most used first; unused places are zero records.
    const std::array<sIndicatorUsage, kTopCount>& TopUsed() const { return m_top; }

private:
    void PlaceInTop(const sIndicatorUsage& record);

    QString m_path;
    std::vector<std::unique_ptr<sIndicatorUsage>> m_entries;
    std::map<uint32_t, QStringList> m_shortNames;  // by type id
    std::map<uint32_t, std::span<const sCatalogueAlias>> m_aliases;  // by type id; the kinds' own tables
    std::array<sIndicatorUsage, kTopCount> m_top{};
};

} // namespace kh

#pragma once
// The day profile of one symbol for one price step: the volume traded at each price level
// during the current trading day, split up and down, the levels ranked by volume and the value
// area (the band around the largest level that holds 68% of the day's volume). Fed with every
// quote and trade of the symbol, replaced by the server's profile (message 84), kept between
// runs in a ".DPD" file.
//
// Fed, replaced and read on the UI thread only (the footprint drawing); it has no lock.

#include <cstdint>
#include <span>
#include <vector>

#include <QString>

#include "core/profiles/intradayrecords.h"
#include "platform/filetime.h"

namespace kh {

class CSymbol;

class CDayProfile {
public:
    static constexpr int kMaxNameLength = 31;
    static constexpr float kStepTolerance = 0.00005f;
    static constexpr float kValueAreaShare = 0.68f;

    enum class LoadResult { Missing, Loaded, Damaged };

    // An empty profile (reset flag set). The name is cut to 31 characters.
    CDayProfile(const QString& name, float step);
    CDayProfile(const CDayProfile&) = delete;
    CDayProfile& operator=(const CDayProfile&) = delete;

    // The same name (exact) and a step less than 0.00005 away.
    bool Matches(const QString& name, float step) const;

    // One quote (volume 1) or trade; side 1 is up. A tick of another trading day than the
    // profile's starts a new profile. A tick whose level lies too far from the profile's
    // levels (kMaxProfileLevels) or that has no level is not counted.
    void AddTick(float price, int32_t volume, int32_t side, FILETIME time);
    // Message 84, the whole payload: replaces everything. False (nothing changed) when the
    // payload does not hold a consistent profile.
    bool ApplyServerProfile(std::span<const uint8_t> payload, QString* error = nullptr);

    // The ".DPD" file: where Load reads and Save writes (empty: none).
    void SetFilePath(const QString& path) { m_path = path; }
    QString FilePath() const { return m_path; }
    // A missing file leaves the profile empty; a damaged one too, with the reason in `error`.
    LoadResult Load(QString* error = nullptr);
    // The bytes of a ".DPD" file; false (the profile unchanged) when they are damaged.
    bool LoadBytes(std::span<const uint8_t> bytes, QString* error = nullptr);
    // Replaces the file whole; false when it cannot be written (the old file stays).
    bool Save(QString* error = nullptr) const;
    QByteArray FileBytes() const;

    // The symbol whose trading days the profile follows (none: UTC days).
    void SetSymbol(const CSymbol* symbol) { m_symbol = symbol; }
    void SetSymbolId(uint32_t id) { m_symbolId = id; }

    // --- Readers (the footprint drawing) ---
    QString Name() const { return m_name; }
    uint32_t SymbolId() const { return m_symbolId; }
    float Step() const { return m_step; }
    bool IsReset() const { return m_reset; }
    int32_t LowestLevel() const { return m_data.lowest; }
    int32_t HighestLevel() const { return m_data.highest; }
    float TotalVolume() const { return m_data.totalVolume; }
    float LargestLevelVolume() const { return m_data.largest; }
    float Open() const { return m_data.open; }
    float Last() const { return m_data.last; }
    float Low() const { return m_data.low; }
    float High() const { return m_data.high; }
    FILETIME Time() const { return m_data.time; }
    const std::vector<sPriceLevelVolume>& Levels() const { return m_data.levels; }
    int LevelCount() const { return int(m_data.levels.size()); }
    // Positions into Levels(), largest volume first.
    const std::vector<int32_t>& Ranking() const { return m_data.ranking; }
    // Positions into Levels(); worked out when read after a change, so a tick costs the same
    // however many levels the day spans.
    int32_t ValueAreaLow() const
    {
        UpdateValueArea();
        return m_valueLow;
    }
    int32_t ValueAreaHigh() const
    {
        UpdateValueArea();
        return m_valueHigh;
    }
    const sDayProfileData& Data() const { return m_data; }

private:
    int64_t TradingDay(FILETIME t) const;
    void StartNew(float price, int32_t level, int32_t volume, int32_t side, FILETIME time);
    // A profile from a file or the server: an empty one waits for its first tick.
    void Replace(sDayProfileData&& data);
    void RebuildRankIndex();
    void Rerank(int32_t position);
    void UpdateValueArea() const;

    QString m_name;
    uint32_t m_symbolId = 0;
    float m_step;
    bool m_reset = true;
    sDayProfileData m_data;
    // Where each level stands in the ranking: a tick moves its level up without a search.
    std::vector<int32_t> m_rankOf;
    mutable int32_t m_valueLow = 0;
    mutable int32_t m_valueHigh = 0;
    mutable bool m_valueAreaStale = false;
    const CSymbol* m_symbol = nullptr;
    QString m_path;
};

} // namespace kh

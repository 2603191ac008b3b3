#pragma once
// The settings store: the application settings under the program's registry key, the per-kind
// default blocks of indicators and tools ("Default"), the editors' dialog values ("Dialogs") and
// the few values directly under the key. Registry failures are never reported: defaults are set
// first, and a missing key or value, or one of another type or size, leaves them in place.
// Widget-free; the main frame applies what concerns its windows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <QString>

namespace kh {

// A window placement as the placement values keep it.
using PlacementBlock = std::array<uint8_t, 44>;

struct sMainSettings {
    uint32_t ShowLayers = 0;
    uint32_t ShowAlerts = 0;
    uint32_t ShowTrafficLight = 0;
    // Rebar bands and the status bar.
    uint32_t TBMain = 1, TBActions = 1, TBCharts = 1, TBTools = 1, TBTime = 1, TBStatus = 1;
    uint32_t EnableTrade = 1;
    uint32_t TradeCompany = 1;
    uint32_t LastVersion = 0;
    QString TradeFolder = QStringLiteral("C:/Program Files/SmartTrade");
    int32_t ActivePage = 0;
    uint32_t UseProcessors = 0;
    uint32_t ShowToasts = 1;
    int32_t ChartMaxBars = 2500;
    uint32_t Magnet = 1;
    uint32_t SyncCrossHairs = 1;
    uint32_t EnableD2D = 1;
    uint32_t LastMessage = 0;
    uint32_t LastNewsID = 0;
    uint32_t IndicatorsTB = 1;
    QString DefChartTemplate;
    // The MetaStock export; no folder: the export's own default.
    uint32_t EnableExport = 0;
    uint32_t EachQuotes = 0;
    std::optional<QString> MSFolder;
    // Placements of the layers and the symbols-and-exchanges windows, when stored.
    std::optional<PlacementBlock> LayersPlacement;
    std::optional<PlacementBlock> ExchangesPlacement;

    bool operator==(const sMainSettings&) const = default;
};

class CSettingsStore {
public:
    static constexpr int32_t kMinChartBars = 100;
    static constexpr int32_t kMaxChartBars = 15000;
    // Loaded news ids step back this far, so the last headlines come again after a restart.
    static constexpr uint32_t kNewsIdRewind = 50;
    // Longest texts the editors take, in characters; the stores read what they can write.
    static constexpr int kDefChartTemplateChars = 1023;
    static constexpr int kTradeFolderChars = 1024;
    static constexpr int kMSFolderChars = 255;

    // `rootKey`: the program's key, "Software\Kavel Group\Corvane4".
    explicit CSettingsStore(QString rootKey);

    sMainSettings& Settings() { return m_settings; }
    const sMainSettings& Settings() const { return m_settings; }

    // Fills the settings from the registry once, at start.
    void Load();
    // Writes them back when the main window closes, and whenever they changed while it runs;
    // LastVersion becomes the program's build.
    void Save();
    // Whether they differ from what was last read or written, or this build is not the stored
    // last version yet (its guide has been shown).
    bool HasUnsavedChanges() const;
    // After the workspace index is read: an ActivePage outside [0, count) becomes 0.
    void ClampActivePage(int workspaceCount);

    // Per-kind default blocks under "Default": read only a value of exactly `size` bytes (a block
    // of another size is another layout); the buffer is untouched otherwise.
    // The stored bytes of a default block, whatever their size; empty when none is stored.
    std::vector<uint8_t> ReadDefaultBlock(const QString& name) const;
    void WriteDefaultValue(const QString& name, const void* data, size_t size);
    // The editors' DWORDs under "Dialogs": 0 when missing or of another type. Writing makes
    // "Dialogs" but never the root.
    uint32_t ReadDialogValue(const QString& name) const;
    void WriteDialogValue(const QString& name, uint32_t value);
    // DWORDs directly under the root ("DefPeriod"): 60 when missing.
    uint32_t ReadRegistryDword(const QString& name) const;
    void WriteRegistryDword(const QString& name, uint32_t value);

private:
    QString m_root;
    sMainSettings m_settings;
    // As last read or written.
    sMainSettings m_stored;
};

} // namespace kh

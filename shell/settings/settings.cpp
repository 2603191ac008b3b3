/*
 * Moves the application settings between the registry and one in-memory struct, and reads or
 * writes a few other values straight through. Load fills the struct over its defaults and takes a
 * second copy as the baseline; HasUnsavedChanges compares the two, and Save makes them equal again
 * before it writes. The default blocks, dialog values and root DWORDs are not cached: each call
 * opens its key anew, so they play no part in that comparison.
 */
#include "shell/settings/settings.h"

#include <algorithm>
#include <cstring>

#include "platform/registry.h"

#include <QScopeGuard>

namespace kh {

namespace {

const QString kPopupWindows = QStringLiteral("PopupWindows");
const QString kMetaStock = QStringLiteral("MetaStock");
const QString kDefault = QStringLiteral("Default");
const QString kDialogs = QStringLiteral("Dialogs");

// A UTF-16 text and its terminating zero in a buffer of that many characters.
constexpr uint32_t BytesFor(int chars) { return uint32_t(chars + 1) * 2; }

void ReadDword(const reg::Key& key, const QString& name, uint32_t& field)
{
    if (auto v = key.QueryDword(name))
        field = *v;
}

// Signed fields share the DWORD type: a stored 0xFFFFFFFF reads as -1, which the range checks in
// Load and ClampActivePage then catch.
void ReadDword(const reg::Key& key, const QString& name, int32_t& field)
{
    if (auto v = key.QueryDword(name))
        field = int32_t(*v);
}

std::optional<PlacementBlock> ReadPlacement(const reg::Key& key, const QString& name)
{
    auto v = key.QueryBinary(name);
    // The exact size keeps the copy below inside the 44-byte array.
    if (!v || v->size() != sizeof(PlacementBlock))
        return std::nullopt;
    PlacementBlock b;
    std::copy(v->begin(), v->end(), b.begin());
    return b;
}

} // namespace

CSettingsStore::CSettingsStore(QString rootKey) : m_root(std::move(rootKey)) {}

void CSettingsStore::Load()
{
    sMainSettings& s = m_settings;
    // Runs on every return, the early ones too, so defaults left by a missing key do not count as
    // unsaved changes. The baseline holds the values as adjusted here, such as a clamped
    // ChartMaxBars.
    const auto read = qScopeGuard([this] { m_stored = m_settings; });
    auto root = reg::Key::Open(m_root);
    if (!root)
        return;
    // The limit is in bytes with the terminating zero: 1023 characters make 2048.
    if (auto t = root->QueryString(QStringLiteral("DefChartTemplate"), BytesFor(kDefChartTemplateChars)))
        s.DefChartTemplate = *t;

    if (auto popup = root->OpenSub(kPopupWindows)) {
        const reg::Key& k = *popup;
        if (auto p = ReadPlacement(k, QStringLiteral("Layers")))
            s.LayersPlacement = p;
        if (auto p = ReadPlacement(k, QStringLiteral("Exchanges")))
            s.ExchangesPlacement = p;
        ReadDword(k, QStringLiteral("ShowLayers"), s.ShowLayers);
        ReadDword(k, QStringLiteral("ShowAlerts"), s.ShowAlerts);
        ReadDword(k, QStringLiteral("ShowTrafficLight"), s.ShowTrafficLight);
        ReadDword(k, QStringLiteral("TBMain"), s.TBMain);
        ReadDword(k, QStringLiteral("TBActions"), s.TBActions);
        ReadDword(k, QStringLiteral("TBCharts"), s.TBCharts);
        ReadDword(k, QStringLiteral("TBTools"), s.TBTools);
        ReadDword(k, QStringLiteral("TBTime"), s.TBTime);
        ReadDword(k, QStringLiteral("TBStatus"), s.TBStatus);
        ReadDword(k, QStringLiteral("EnableTrade"), s.EnableTrade);
        ReadDword(k, QStringLiteral("TradeCompany"), s.TradeCompany);
        ReadDword(k, QStringLiteral("LastVersion"), s.LastVersion);
        if (auto t = k.QueryString(QStringLiteral("TradeFolder"), BytesFor(kTradeFolderChars)))
            s.TradeFolder = *t;
        s.ActivePage = 0;
        ReadDword(k, QStringLiteral("ActivePage"), s.ActivePage);
        ReadDword(k, QStringLiteral("UseProcessors"), s.UseProcessors);
        ReadDword(k, QStringLiteral("ShowToasts"), s.ShowToasts);
        ReadDword(k, QStringLiteral("ChartMaxBars"), s.ChartMaxBars);
        // A stored 20 becomes 100 and a stored 20000 becomes 15000.
        s.ChartMaxBars = std::clamp(s.ChartMaxBars, kMinChartBars, kMaxChartBars);
        ReadDword(k, QStringLiteral("Magnet"), s.Magnet);
        ReadDword(k, QStringLiteral("SyncCrossHairs"), s.SyncCrossHairs);
        ReadDword(k, QStringLiteral("EnableD2D"), s.EnableD2D);
        ReadDword(k, QStringLiteral("LastMessage"), s.LastMessage);
        // Never below 0: an id that wrapped round would ask the server for no news at all.
        if (auto v = k.QueryDword(QStringLiteral("LastNewsID")))
            s.LastNewsID = *v > kNewsIdRewind ? *v - kNewsIdRewind : 0;
        // Only a stored 0 turns it off; any other number leaves the default 1.
        if (auto v = k.QueryDword(QStringLiteral("IndicatorsTB")); v && *v == 0)
            s.IndicatorsTB = 0;
    } else {
        // Without this subkey the MetaStock values keep their defaults as well. Save makes this
        // subkey before the MetaStock one.
        return;
    }

    if (auto ms = root->OpenSub(kMetaStock)) {
        ReadDword(*ms, QStringLiteral("EnableExport"), s.EnableExport);
        ReadDword(*ms, QStringLiteral("EachQuotes"), s.EachQuotes);
        if (auto t = ms->QueryString(QStringLiteral("MSFolder"), BytesFor(kMSFolderChars)))
            s.MSFolder = *t;
    }
}

// The second test makes a new build save once even if no setting was touched.
bool CSettingsStore::HasUnsavedChanges() const
{
    return m_settings != m_stored || m_settings.LastVersion != KH_BUILD_NUMBER;
}

void CSettingsStore::Save()
{
    sMainSettings& s = m_settings;
    // Tried once per change: a registry that refuses is not written again every tick.
    s.LastVersion = KH_BUILD_NUMBER;
    // Copied after LastVersion is set, so both tests in HasUnsavedChanges turn false, and before
    // the keys are opened, so they do so even when the early return is taken.
    m_stored = s;
    auto root = reg::Key::Create(m_root);
    auto popup = root ? root->CreateSub(kPopupWindows) : std::nullopt;
    if (!popup)
        return;
    const reg::Key& k = *popup;
    // A placement that was never set is not written, which leaves any value already in the
    // registry alone.
    if (s.LayersPlacement)
        k.SetBinary(QStringLiteral("Layers"), s.LayersPlacement->data(), uint32_t(s.LayersPlacement->size()));
    if (s.ExchangesPlacement)
        k.SetBinary(QStringLiteral("Exchanges"), s.ExchangesPlacement->data(), uint32_t(s.ExchangesPlacement->size()));
    // Signed fields are cast bit for bit and come back unchanged through the int32_t ReadDword.
    const std::pair<const char*, uint32_t> dwords[] = {
        {"ShowLayers", s.ShowLayers},
        {"ShowAlerts", s.ShowAlerts},
        {"ShowTrafficLight", s.ShowTrafficLight},
        {"TBMain", s.TBMain},
        {"TBActions", s.TBActions},
        {"TBCharts", s.TBCharts},
        {"TBTools", s.TBTools},
        {"TBTime", s.TBTime},
        {"TBStatus", s.TBStatus},
        {"ActivePage", uint32_t(s.ActivePage)},
        {"UseProcessors", s.UseProcessors},
        {"ShowToasts", s.ShowToasts},
        {"ChartMaxBars", uint32_t(s.ChartMaxBars)},
        {"Magnet", s.Magnet},
        {"SyncCrossHairs", s.SyncCrossHairs},
        {"EnableD2D", s.EnableD2D},
        {"LastMessage", s.LastMessage},
        {"LastNewsID", s.LastNewsID},
        {"IndicatorsTB", s.IndicatorsTB},
        {"EnableTrade", s.EnableTrade},
        {"TradeCompany", s.TradeCompany},
    };
    for (const auto& [name, value] : dwords)
        k.SetDword(QLatin1String(name), value);
    k.SetString(QStringLiteral("TradeFolder"), s.TradeFolder);
    k.SetDword(QStringLiteral("LastVersion"), s.LastVersion);

    if (auto ms = root->CreateSub(kMetaStock)) {
        ms->SetDword(QStringLiteral("EnableExport"), s.EnableExport);
        ms->SetDword(QStringLiteral("EachQuotes"), s.EachQuotes);
        // Writing an empty text instead would lose the difference between no folder and an empty
        // one.
        if (s.MSFolder)
            ms->SetString(QStringLiteral("MSFolder"), *s.MSFolder);
    }
}

// With 3 workspaces, 0 to 2 stay and 3 becomes 0; a count of 0 also gives 0. Only the live
// settings change, so a corrected page counts as an unsaved change.
void CSettingsStore::ClampActivePage(int workspaceCount)
{
    if (m_settings.ActivePage < 0 || m_settings.ActivePage >= workspaceCount)
        m_settings.ActivePage = 0;
}

std::vector<uint8_t> CSettingsStore::ReadDefaultBlock(const QString& name) const
{
    auto key = reg::Key::Open(m_root + u'\\' + kDefault);
    if (!key)
        return {};
    uint32_t stored = 0;
    reg::Type type;
    // The first query passes no buffer and only learns the size, which then sizes the vector for
    // the second.
    if (key->Query(name, &type, nullptr, &stored) != reg::Status::Success || stored == 0)
        return {};
    std::vector<uint8_t> block(stored);
    uint32_t n = stored;
    if (key->Query(name, &type, block.data(), &n) != reg::Status::Success)
        return {};
    // The value may have changed between the two queries. A shorter one trims the block, and the
    // minimum keeps it from growing past the bytes that were asked for.
    block.resize(std::min(n, stored));
    return block;
}

void CSettingsStore::WriteDefaultValue(const QString& name, const void* data, size_t size)
{
    if (auto key = reg::Key::Create(m_root + u'\\' + kDefault))
        key->SetBinary(name, data, uint32_t(size));
}

uint32_t CSettingsStore::ReadDialogValue(const QString& name) const
{
    auto key = reg::Key::Open(m_root + u'\\' + kDialogs);
    // A stored 0 and a missing value look the same to the caller.
    return key ? key->QueryDword(name).value_or(0) : 0;
}

void CSettingsStore::WriteDialogValue(const QString& name, uint32_t value)
{
    // Opened, not created, so with no root key the value is dropped.
    auto root = reg::Key::Open(m_root);
    if (!root)
        return;
    if (auto key = root->CreateSub(kDialogs))
        key->SetDword(name, value);
}

uint32_t CSettingsStore::ReadRegistryDword(const QString& name) const
{
    auto root = reg::Key::Open(m_root);
    uint32_t value = 60;
    if (!root)
        return value;
    // The stored type is not looked at; four bytes are.
    uint32_t size = sizeof value;
    // Read into a variable of its own, so a failed query or a value of another size cannot disturb
    // the 60. The size goes in as the room available and comes back as the bytes stored: a 2-byte
    // value succeeds but fails the size test.
    uint32_t v = 0;
    reg::Type type;
    if (root->Query(name, &type, &v, &size) == reg::Status::Success && size == sizeof v)
        value = v;
    return value;
}

void CSettingsStore::WriteRegistryDword(const QString& name, uint32_t value)
{
    // Creates the root if needed, unlike WriteDialogValue.
    if (auto root = reg::Key::Create(m_root))
        root->SetDword(name, value);
}

} // namespace kh

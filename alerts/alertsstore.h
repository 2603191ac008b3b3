#pragma once
// "KALERTS.DAT", the alerts window's store of its price and time alerts: version, a reserved
// word, the three column widths, a count and each alert as its kind and its record. Written
// whole and atomically. A file that does not read whole keeps every alert read before the
// damage and is set aside as ".bad", so the next save never writes over the only copy of the
// alerts that were not read.

#include <array>
#include <memory>
#include <vector>

#include <QString>

#include "alerts/basealert.h"

namespace kh::alerts {

inline constexpr uint32_t kStoreVersion = 93;
inline constexpr char kStoreFile[] = "KALERTS.DAT";
// No store the window writes comes near this; a larger file is not one.
inline constexpr qint64 kMaxStoreBytes = 256ll << 20;

using ColumnWidths = std::array<uint32_t, 3>;
inline constexpr ColumnWidths kDefaultWidths = {80, 80, 180};

struct sAlertsStore {
    ColumnWidths widths = kDefaultWidths;
    std::vector<std::unique_ptr<CBaseAlert>> alerts;
    // How many alerts the file says it holds (0 when its header is cut).
    uint32_t counted = 0;
    // A damaged file that could not be set aside: nothing may be written in its place.
    bool keepFile = false;
};

enum class StoreLoad {
    Missing,
    Loaded,
    // Damaged: `store` holds the alerts read before the damage, the file is set aside (`error`
    // says why, how many were read and where the file went; `store.keepFile` when it could not
    // be moved).
    Damaged,
};

StoreLoad LoadAlertsStore(const QString& path, IAlertServices& services, sAlertsStore& store, QString* error = nullptr);
// The store from bytes; false when they are not a whole store, with `store` holding the header
// and the alerts read before the damage.
bool ParseAlertsStore(const QByteArray& bytes, IAlertServices& services, sAlertsStore& store, QString* error = nullptr);

// Price and time alerts of `alerts` in their order; the others travel with their chart objects.
QByteArray AlertsStoreBytes(const ColumnWidths& widths, const std::vector<CBaseAlert*>& alerts);
bool SaveAlertsStore(const QString& path, const ColumnWidths& widths, const std::vector<CBaseAlert*>& alerts,
                     QString* error = nullptr);

} // namespace kh::alerts

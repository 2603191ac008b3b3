#pragma once
// What the chart model uses of the application shell: the settings store's default blocks, the
// alerts window and the traffic light, the makers of the kinds that later layers build (alerts,
// pane levels), the one glyph strip, and what the main series asks of the main frame (the chart
// bar limit, symbols, the display time zone). The shell's main frame implements it; tests use a
// small test host. Every chart object is given it by its constructor (the factory passes its
// own) and keeps it for its life: the host outlives every object made with it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <QString>

#include "platform/filetime.h"

namespace kh {

class CBaseAlert;
class CChartObject;
class CDHistory;
class CSymbol;
class ILinkedLevel;
class sGlyphStrip;

class IChartHost {
public:
    virtual ~IChartHost() = default;

    // Settings store: binary values under the "Default" sub-key of the configuration. Read gives
    // the stored bytes whatever their size (empty: none stored); what a value of another size
    // means is the caller's rule (ReadDefaultExact, ReadDefaultLeading below).
    virtual std::vector<uint8_t> ReadDefaultBlock(const QString& name) = 0;
    virtual void WriteDefaultValue(const QString& name, const void* data, size_t size) = 0;

    // Alerts window and traffic light. AddAlert runs the alert's dialog first when `ask` is set.
    virtual void AddAlert(CBaseAlert* alert, bool ask) = 0;
    virtual void ForgetAlert(CBaseAlert* alert) = 0;
    // The alert's row in the alerts window shows its texts again (a tool moved under it).
    virtual void UpdateAlertRow(CBaseAlert* alert) = 0;
    virtual void RemoveFromTrafficLight(CChartObject* object) = 0;

    // Kinds of later layers that an object record holds: the alert owned by `owner` (a KPaint
    // alert for a fiber, a tool alert for a drawing tool, else an indicator alert) and a pane
    // level with its defaults. Null when they cannot be made.
    virtual std::unique_ptr<CBaseAlert> CreateObjectAlert(CChartObject* owner) = 0;
    virtual std::shared_ptr<ILinkedLevel> CreateLevel() = 0;

    // The glyph strip of the KPaint bar marks; null before the main window made it.
    virtual const sGlyphStrip* GlyphStrip() const = 0;

    // What the main series asks of the main frame.
    // The "ChartMaxBars" setting: the most bars a main series keeps (100 to 15000).
    virtual int ChartMaxBars() const = 0;
    // The live symbol of that name, made when there is none yet; null without a symbol list.
    virtual CSymbol* FindOrCreateSymbol(const QString& name) = 0;
    // A UTC time in the display time zone of the charts (the system's unless the host says).
    virtual FILETIME FileTimeToLocalTime(FILETIME utc) const;
    // The footprint history of (symbol, period, price step, volume filter) with its tick
    // recorder and day profile, made when new; null without an intraday store.
    virtual CDHistory* GetRecorderSeries(const QString& name, int32_t period, float step, int32_t filter) = 0;
};

// The main series' rule: only a stored block of exactly `size` bytes is taken; true when taken.
inline bool ReadDefaultExact(IChartHost& host, const QString& name, void* buffer, size_t size)
{
    const std::vector<uint8_t> stored = host.ReadDefaultBlock(name);
    if (stored.empty() || stored.size() != size)
        return false;
    std::memcpy(buffer, stored.data(), size);
    return true;
}

// The indicators' and tools' rule: a shorter stored block fills the leading bytes (the rest keeps
// what the buffer holds), a longer one is ignored; true when something was taken.
inline bool ReadDefaultLeading(IChartHost& host, const QString& name, void* buffer, size_t size)
{
    const std::vector<uint8_t> stored = host.ReadDefaultBlock(name);
    if (stored.empty() || stored.size() > size)
        return false;
    std::memcpy(buffer, stored.data(), stored.size());
    return true;
}

} // namespace kh

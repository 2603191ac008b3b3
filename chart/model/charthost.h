#pragma once
// What the chart model uses of the application shell: the settings store's default blocks, the
// alerts window and the traffic light, the makers of the kinds that later layers build (alerts,
// pane levels), the one glyph strip, and what the main series asks of the main frame (the chart
// bar limit, symbols, the display time zone). The shell's main frame implements it; tests use a
// small test host. Every chart object is given it by its constructor (the factory passes its
// own) and keeps it for its life: the host outlives every object made with it.

#include <cstddef>
#include <memory>

#include <QString>

#include "platform/filetime.h"

namespace kh {

class CBaseAlert;
class CChartObject;
class CBaseData;
class CChartObjectView;
class CDHistory;
class CSymbol;
class ILinkedLevel;
class sGlyphStrip;

class IChartHost {
public:
    virtual ~IChartHost() = default;

    // Settings store: binary values under the "Default" sub-key of the configuration. Read fills
    // the buffer and returns true only when a value of that name and exactly that size exists.
    virtual bool ReadDefaultValue(const QString& name, void* buffer, size_t size) = 0;
    virtual void WriteDefaultValue(const QString& name, const void* data, size_t size) = 0;

    // Alerts window and traffic light. AddAlert runs the alert's dialog first when `ask` is set.
    virtual void AddAlert(CBaseAlert* alert, bool ask) = 0;
    virtual void ForgetAlert(CBaseAlert* alert) = 0;
    virtual void RemoveFromTrafficLight(CChartObject* object) = 0;

    // Kinds of later layers that an object record holds: the indicator alert owned by `owner`
    // and a pane level with its defaults. Null when they cannot be made.
    virtual std::unique_ptr<CBaseAlert> CreateIndicatorAlert(CChartObject* owner) = 0;
    virtual std::shared_ptr<ILinkedLevel> CreateLevel() = 0;

    // The glyph strip of the KPaint bar marks; null before the main window made it.
    virtual const sGlyphStrip* GlyphStrip() const = 0;

    // What the main series asks of the main frame. Each has a stand-in body until the shell
    // provides it: the default chart bar limit, no symbols, the system time zone.
    // The "ChartMaxBars" setting: the most bars a main series keeps (100 to 15000).
    virtual int ChartMaxBars() const { return 2500; }
    // The live symbol of that name, made when there is none yet; null without a symbol list.
    virtual CSymbol* FindOrCreateSymbol(const QString& name) { return nullptr; }
    // A UTC time in the display time zone of the charts.
    virtual FILETIME FileTimeToLocalTime(FILETIME utc) const;
    // The footprint history of (symbol, period, price step, volume filter) with its tick
    // recorder and day profile, made when new; null without an intraday store.
    virtual CDHistory* GetRecorderSeries(const QString& name, int32_t period, float step, int32_t filter)
    {
        return nullptr;
    }
    // The main series' "Data Settings" sheet, modal, opened at `page` for `view`; true when it
    // ended with OK. False without a window to show it in.
    virtual bool ShowDataSettings(CBaseData& series, CChartObjectView* view, int page) { return false; }
};

} // namespace kh

#pragma once
// Fixtures of the main-series suites: hand-made 64-byte bars, a real in-memory history holding
// them, and a host that pins the chart bar limit, the symbols and the display time zone.

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "chart/model/basedata.h"
#include "chartfixtures.h"
#include "core/history/history.h"
#include "core/symbols/symbol.h"
#include "tests/support/bars.h"

namespace kh::test {

// A one-sided bar: the first price only, flags 1.
inline sBar Bar(FILETIME t, float o, float h, float l, float c, uint32_t volume = 0, uint32_t ticks = 0)
{
    return OneSidedBar(t, o, h, l, c, volume, ticks);
}

// A two-sided bar: bid as the first price, ask as the second.
inline sBar Quote(FILETIME t, std::array<float, 4> bid, std::array<float, 4> ask)
{
    sBar b = Bar(t, bid[0], bid[1], bid[2], bid[3]);
    for (int i = 0; i < 4; ++i)
        b.SetSecond(i, ask[size_t(i)]);
    return b;
}

// A flat bar at one close.
inline sBar Close(FILETIME t, float c, uint32_t volume = 1) { return Bar(t, c, c, c, c, volume, volume); }

// A UTC time of a fixed day plus hours and minutes.
inline FILETIME Utc(int day, int hour, int minute, int second = 0)
{
    return Minute(0) + FILETIME(day) * kFileTimePerDay + FILETIME(hour * 3600 + minute * 60 + second) * kFileTimePerSecond;
}

inline sSymbolRecord SymbolRecord(uint32_t quoteKind, uint32_t decimals, int startHour = 0, int endHour = 0)
{
    sSymbolRecord r{};
    std::memcpy(r.code, "TEST", 4);
    r.quoteKind = quoteKind;
    r.decimals = decimals;
    r.startHour = uint16_t(startHour);
    r.endHour = uint16_t(endHour);
    return r;
}

// An in-memory history holding `bars` in time order, with data; active (synchronised) unless
// it is to wait for its data still.
inline std::unique_ptr<CHistory> MakeHistory(const std::vector<sBar>& bars, const sSymbolRecord& record,
                                             int period = 1, bool active = true, uint32_t source = 0)
{
    auto h = std::make_unique<CHistory>(QStringLiteral("TEST"), period, source, QString());
    h->SetSymbolRecord(record);
    h->BeginSync();
    h->AddPending();
    h->AddHistoryPart(bars);
    if (active) {
        sHistoryBlockHead end{};
        h->CompareBlock(end, 0);
    }
    return h;
}

// The test host with what the main series asks of the main frame.
class SeriesHost : public TestHost {
public:
    int ChartMaxBars() const override { return chartMaxBars; }
    CSymbol* FindOrCreateSymbol(const QString& name) override
    {
        if (!symbol)
            symbol = std::make_unique<CSymbol>(name);
        return symbol.get();
    }
    FILETIME FileTimeToLocalTime(FILETIME utc) const override { return utc + FILETIME(offsetHours * 3600) * kFileTimePerSecond; }

    int chartMaxBars = 2500;
    int offsetHours = 0;
    std::unique_ptr<CSymbol> symbol;
};

} // namespace kh::test

#pragma once
// Builders of the server's day profiles (84) and footprint bars (85), and the small world the
// intraday store runs in: symbols found or made by name, and its requests recorded.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "core/symbols/symbolrecord.h"
#include "core/feed/feedrequests.h"
#include "core/profiles/dhistorystore.h"
#include "core/symbols/symbol.h"
#include "platform/record.h"

namespace kh::test {

inline void PutName(RecordWriter& w, const std::string& name)
{
    char field[32] = {};
    std::memcpy(field, name.data(), std::min<size_t>(name.size(), 31));
    w.Bytes(field, 32);
}

// Message 84 of a profile: each level with its ranking entry at the same index.
inline std::vector<uint8_t> DayProfileMessage(const std::string& name, float step, const sDayProfileData& p)
{
    RecordWriter w;
    PutName(w, name);
    w.F32(step).Zeros(8).F32(p.totalVolume).I32(p.lowest).I32(p.highest).U32(p.kept1).U32(p.kept2);
    w.F32(p.open).F32(p.last).F32(p.low).F32(p.high).F32(p.largest).U32(p.kept3).U64(p.time);
    w.U32(uint32_t(p.levels.size()));
    for (size_t i = 0; i < p.levels.size(); ++i)
        w.I32(p.levels[i].up).I32(p.levels[i].down).I32(i < p.ranking.size() ? p.ranking[i] : 0);
    return w.Data();
}

// Message 85 of bars.
inline std::vector<uint8_t> RecorderMessage(const std::string& name, uint32_t period, float step, uint32_t filter,
                                            const std::vector<sDHistoryBar>& bars)
{
    RecordWriter w;
    PutName(w, name);
    w.U32(period).F32(step).Zeros(8).U32(filter).Zeros(16).U32(uint32_t(bars.size()));
    std::vector<uint8_t> out = w.Data();
    QByteArray records;
    for (const sDHistoryBar& b : bars)
        AppendBarRecord(records, b);
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

// A bar of whole levels from `lowest` up.
inline sDHistoryBar Bar(FILETIME time, int32_t lowest, std::vector<sPriceLevelVolume> levels, float close)
{
    sDHistoryBar b;
    b.time = time;
    b.lowest = lowest;
    b.highest = lowest + int32_t(levels.size()) - 1;
    b.levels = std::move(levels);
    b.largest = 1;
    for (const auto& l : b.levels)
        b.largest = std::max<int32_t>(b.largest, int32_t(l.Volume()));
    b.open = b.low = b.high = b.close = close;
    b.reserved = 7;
    b.volume = 3;
    b.delta = -1;
    return b;
}

// Gives a symbol its record: id, session (UTC) and every day a trading day.
inline void Inform(CSymbol& s, uint32_t id, uint16_t startHour = 0, uint16_t endHour = 23, uint16_t endMinute = 59)
{
    sSymbolInfoHead h{};
    h.record.id = id;
    const QByteArray code = s.GetName().toLatin1();
    std::memcpy(h.record.code, code.constData(), std::min<size_t>(size_t(code.size()), 31));
    h.record.decimals = 4;
    h.record.quoteKind = 1;
    h.record.startHour = startHour;
    h.record.endHour = endHour;
    h.record.endMinute = endMinute;
    std::memset(h.record.tradingDays, 1, 7);
    s.SetFromFeed(h);
}

// Symbols by name, made on first use; damaged-file reports kept.
struct IntradayHost : IIntradayHost {
    CSymbol* FindOrCreateSymbol(const QString& name) override
    {
        if (CSymbol* s = symbols.FindByName(name))
            return s;
        return symbols.Add(std::make_unique<CSymbol>(name));
    }
    void ReportDamagedIntradayFile(const QString& text) override { reports.push_back(text); }
    CSymbolList symbols;
    std::vector<QString> reports;
};

// Requests 63 and 64 as "63 NAME STEP" and "64 NAME PERIOD STEP LASTBAR FILTER".
struct IntradayRequests : IFeedRequests {
    bool SendRecorderSubscribe(const QString& symbol, float step) override
    {
        sent.push_back("63 " + symbol.toStdString() + " " + QString::number(step).toStdString());
        return true;
    }
    bool SendRecorderRequest(const QString& symbol, uint32_t period, float step, FILETIME last, uint32_t filter) override
    {
        sent.push_back("64 " + symbol.toStdString() + " " + std::to_string(period) + " " + QString::number(step).toStdString()
                       + " " + std::to_string(last) + " " + std::to_string(filter));
        return true;
    }
    std::vector<std::string> sent;
};

} // namespace kh::test

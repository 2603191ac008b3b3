#pragma once
// What the three-anchor kinds with attached anchors share (channel, Fibonacci extension): a
// parameter block that starts with three anchors, the chart period and snap code of each anchor,
// three creation clicks, re-fitting attached anchors, and the periods and snap codes in the
// class record.

#include <algorithm>
#include <array>
#include <cstdint>

#include <QIODevice>

#include "chart/model/chartio.h"
#include "chart/model/chartwindow.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "tools/kit/anchors.h"
#include "tools/kit/kittool.h"

namespace kh {

#pragma pack(push, 4)
struct sAnchorTrio {
    FILETIME time1 = 0;
    float price1 = 0;
    FILETIME time2 = 0;
    float price2 = 0;
    FILETIME time3 = 0;
    float price3 = 0;
};
#pragma pack(pop)
static_assert(sizeof(sAnchorTrio) == 36);

class CAnchorTrioTool : public CKitTool {
public:
    FILETIME Time(int n) const { return n == 1 ? m_trio.time1 : n == 2 ? m_trio.time2 : m_trio.time3; }
    float Price(int n) const { return n == 1 ? m_trio.price1 : n == 2 ? m_trio.price2 : m_trio.price3; }
    uint32_t Period(int n) const { return m_period[size_t(Index(n))]; }
    int Attach(int n) const { return m_attach[size_t(Index(n))]; }
    void SetAttach(int n, int code) { m_attach[size_t(Index(n))] = code; }

    FILETIME GetLastTime() override { return std::min({m_trio.time1, m_trio.time2, m_trio.time3}); }
    void UpdateCaption() override {}

    // Anchor 1, 2, 3 in click order, each with the click's snap code.
    bool AddPoint(FILETIME time, float value, int snap) override
    {
        const int n = CreationStage() + 1;
        SetAnchor(n, time, SafePrice(value));
        SetAttach(n, snap);
        if (n < 3) {
            SetStage(n);
            return false;
        }
        SetStage(0);
        return true;
    }

    // All three periods become that of the series the tool is drawn on.
    void BindPeriods()
    {
        if (const auto p = AnchorPeriod(GetCurrentView(), GetScaleAtom()))
            m_period = {*p, *p, *p};
    }

    // The Parameters page placed the anchors anew: their periods are the chart's, then re-fit.
    void ParamsApplied() override
    {
        BindPeriods();
        FinishCreation();
    }

    void FinishCreation() override
    {
        std::array<sAnchorFit, 3> fits;
        for (int n = 1; n <= 3; ++n)
            fits[size_t(n - 1)] = {Time(n), Price(n), Period(n), Attach(n)};
        RefitAnchors(GetCurrentView(), GetScaleAtom(), fits);
        for (int n = 1; n <= 3; ++n) {
            const sAnchorFit& f = fits[size_t(n - 1)];
            SetAnchor(n, f.time, SafePrice(f.price));
            m_period[size_t(n - 1)] = f.period;
        }
    }

protected:
    CAnchorTrioTool(IChartHost& host, const sToolDescriptor& descriptor, sAnchorTrio& trio, void* param, void* appearance)
        : CKitTool(host, descriptor, param, appearance), m_trio(trio)
    {
    }

    static int Index(int n) { return std::clamp(n, 1, 3) - 1; }
    // A drop on anchor `part` (1..3): it takes the time, price and snap code, unless dropped off
    // the bars. False for any other part.
    bool DropAnchor(int part, FILETIME time, float value, int snap)
    {
        if (part < 1 || part > 3)
            return false;
        if (time != 0) {
            SetAnchor(part, time, value);
            SetAttach(part, snap);
        }
        return true;
    }
    void SetAnchor(int n, FILETIME time, float price)
    {
        if (n == 1) {
            m_trio.time1 = time;
            m_trio.price1 = price;
        } else if (n == 2) {
            m_trio.time2 = time;
            m_trio.price2 = price;
        } else {
            m_trio.time3 = time;
            m_trio.price3 = price;
        }
    }
    static void FixTrio(CParamFix& fix, sAnchorTrio& t)
    {
        t.price1 = FixedPrice(fix, t.price1, "Price 1");
        t.price2 = FixedPrice(fix, t.price2, "Price 2");
        t.price3 = FixedPrice(fix, t.price3, "Price 3");
    }
    // Every anchor's time lies at or after the chart's first bar.
    bool AnchorsOnChart(const IChartWindow* chart) const
    {
        const FILETIME first = chart ? chart->GetVisibleBarTime(0) : 0;
        return first != 0 && m_trio.time1 >= first && m_trio.time2 >= first && m_trio.time3 >= first;
    }

    bool SavePeriods(QIODevice& file) const
    {
        using chartio::Put;
        for (uint32_t p : m_period)
            if (!Put(file, p))
                return false;
        for (int a : m_attach)
            if (!Put(file, int32_t(a)))
                return false;
        return true;
    }
    bool LoadPeriods(QIODevice& file)
    {
        std::array<uint32_t, 3> period;
        std::array<int32_t, 3> attach;
        for (uint32_t& p : period)
            if (!chartio::Get(file, p))
                return false;
        for (int32_t& a : attach)
            if (!chartio::Get(file, a))
                return false;
        m_period = period;
        for (size_t i = 0; i < 3; ++i)
            m_attach[i] = attach[i];
        return true;
    }

    sAnchorTrio& m_trio;
    std::array<uint32_t, 3> m_period = {kUnknownAnchorPeriod, kUnknownAnchorPeriod, kUnknownAnchorPeriod};
    std::array<int, 3> m_attach = {-1, -1, -1};
};

} // namespace kh

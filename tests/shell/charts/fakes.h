#pragma once
// Chart objects that record what the pool and the registries do with them: main series of a
// symbol and period, indicators over a source, a KPaint fiber and a drawing tool. A shared log
// keeps the order of calculations across the workers.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "chart/model/charthost.h"
#include "chart/model/chartservices.h"
#include "chart/model/indicator.h"
#include "chart/model/objectparts.h"
#include "tests/shell/charts/quiet.h"
#include "platform/threadsafety.h"

namespace kh::test {

// The objects calculated, in the order their calculations ended. Thread-safe.
class CalcLog {
public:
    void Add(const CChartObject* o)
    {
        std::lock_guard g(m_lock);
        m_order.push_back(o);
    }
    void Fault(const char* what)
    {
        std::lock_guard g(m_lock);
        m_faults.push_back(what);
    }
    std::vector<const CChartObject*> Order() const
    {
        std::lock_guard g(m_lock);
        return m_order;
    }
    std::vector<const char*> Faults() const
    {
        std::lock_guard g(m_lock);
        return m_faults;
    }
    int Count(const CChartObject* o) const;
    // Position of the object's calculation; -1 when it was not calculated.
    int Position(const CChartObject* o) const;
    void Clear()
    {
        std::lock_guard g(m_lock);
        m_order.clear();
        m_faults.clear();
    }

private:
    mutable kh::Mutex m_lock;
    std::vector<const CChartObject*> m_order;
    std::vector<const char*> m_faults;
};

// An alert that counts its checks.
class CountingAlert : public CBaseAlert {
public:
    bool Write(QIODevice&) const override { return true; }
    bool Read(QIODevice&, int) override { return true; }
    int Check(int) override { return ++checks, 0; }
    void Fire() override {}
    bool EditSettings() override { return true; }
    std::atomic<int> checks{0};
};

// An indicator over `source` (none for a main series). Calculate records into the log and
// notes a fault when the source is not calculated yet or the object runs twice at once.
class FakeObject : public QuietIndicator {
public:
    FakeObject(IChartHost& host, CalcLog* log, CChartObject* source = nullptr);
    ~FakeObject() override;

    void Calculate() override;
    void SyncWithSource() override { ++syncs; }
    const float* GetSeries(int) const override { return nullptr; }

    void SetFakeSymbol(const QString& symbol, int period)
    {
        SetSymbolAndTitle(symbol, symbol);
        SetPeriod(period);
    }

    // Spins this many microseconds inside Calculate (lets other workers run meanwhile).
    int workMicros = 0;
    bool throws = false;
    std::atomic<int> syncs{0};
    // Set when the object is destroyed.
    std::shared_ptr<bool> destroyed = std::make_shared<bool>(false);

private:
    CalcLog* m_log;
    std::atomic<int> m_running{0};
};

// A main series of a symbol and period that records what the registries hand it.
class FakeSeries : public FakeObject, public IMainSeries {
public:
    FakeSeries(IChartHost& host, CalcLog* log, const QString& symbol, int period);
    bool IsBaseData() const override { return true; }
    int GetChartStyle() const override { return style; }

    void SetDataSource(CHistory* h) override { history = h; }
    void SetChartStyle(int s) override { style = s; }
    void SetSymbolAndPeriod(const QString& symbol, int period) override;
    void LoadBars() override { ++loads; }
    void BuildStyleBars() override { ++builds; }

    CHistory* history = nullptr;
    int style = 0;
    int loads = 0;
    int builds = 0;
};

// A KPaint fiber: reads objects by their registry indices and hears of every removal.
class FakeFiber : public FakeObject, public IFiberLinks {
public:
    using FakeObject::FakeObject;
    bool IsFiber() const override { return true; }
    bool IsIndicator() const override { return false; }
    void ReleaseSourceRefs() override { ++releases; }
    void OnObjectRemoved(int index) override { removed.push_back(index); }

    int releases = 0;
    std::vector<int> removed;
};

// A drawing tool with a counting alert.
class FakeTool : public FakeObject, public IToolLinks {
public:
    FakeTool(IChartHost& host, CalcLog* log);
    bool IsTool() const override { return true; }
    bool IsIndicator() const override { return false; }
    void FinishCreation() override { ++finished; }

    CountingAlert* alert = nullptr;
    int finished = 0;
};

} // namespace kh::test

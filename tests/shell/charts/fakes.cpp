/*
 * Calculate turns the pool's scheduling into evidence: it checks for overlapping runs and
 * uncalculated sources, may spin, then throws or logs itself. The log's methods share one mutex,
 * so several workers can write to one log. Without a log, objects still calculate but record
 * nothing.
 */
#include "fakes.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace kh::test {

int CalcLog::Count(const CChartObject* o) const
{
    std::lock_guard g(m_lock);
    return int(std::count(m_order.begin(), m_order.end(), o));
}

int CalcLog::Position(const CChartObject* o) const
{
    std::lock_guard g(m_lock);
    auto it = std::find(m_order.begin(), m_order.end(), o);
    return it == m_order.end() ? -1 : int(it - m_order.begin());
}

FakeObject::FakeObject(IChartHost& host, CalcLog* log, CChartObject* source) : QuietIndicator(host), m_log(log)
{
    m_source = source;
    SetKind(2, QStringLiteral("Fake"));
    SetTexts(QStringLiteral("Fake"), {});
    SetScaleKey(QStringLiteral("FakeScale"));
}

FakeObject::~FakeObject()
{
    *destroyed = true;
}

void FakeObject::Calculate()
{
    // fetch_add returns the value before the increment: 0 for a lone run, 1 for a second one that
    // enters meanwhile.
    if (m_running.fetch_add(1) != 0 && m_log)
        m_log->Fault("calculated twice at once");
    if (m_source && m_source != this && !m_source->IsCalculated() && m_log)
        m_log->Fault("calculated before its source");
    if (workMicros > 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(workMicros);
        while (std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
    }
    // Lowered before the throw, or the next pass over a failed object would report a false
    // overlap. A failed run never reaches the log.
    m_running.fetch_sub(1);
    if (throws)
        throw std::runtime_error("no bars");
    if (m_log)
        m_log->Add(this);
}

FakeSeries::FakeSeries(IChartHost& host, CalcLog* log, const QString& symbol, int period) : FakeObject(host, log)
{
    SetKind(1, QStringLiteral("Base Data"));
    SetFakeSymbol(symbol, period);
}

void FakeSeries::SetSymbolAndPeriod(const QString& symbol, int period)
{
    SetFakeSymbol(symbol, period);
}

FakeTool::FakeTool(IChartHost& host, CalcLog* log) : FakeObject(host, log)
{
    auto a = std::make_unique<CountingAlert>();
    alert = a.get();
    AttachAlert(std::move(a));
}

} // namespace kh::test

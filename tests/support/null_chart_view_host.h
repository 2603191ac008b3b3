#pragma once
// A chart view's host that offers nothing beyond what a test gives it: no histories, lock levels
// 0, no magnet, no other charts, windows or dialogs, the period 60 for overlays. Tests derive
// from it and give the chart host, factory, registry and history lock.

#include <cstdlib>

#include <QString>

#include "chart/view/chartview.h"

namespace kh::test {

class NullChartViewHost : public IChartViewHost {
public:
    CHistory* FindHistory(const QString&, int, int) override { return nullptr; }
    uint32_t OwnLockLevel() const override { return 0; }
    uint32_t UsableLockLevel() const override { return 0; }
    bool MagnetOn() const override { return false; }
    void SyncCursor(FILETIME, const CChartView*) override {}
    bool LinkedQuotesColour(const CChartView*, COLORREF&) const override { return false; }
    const QImage* PaperImage() const override { return nullptr; }
    QString DataFolder() const override { return {}; }
    CChartView* OpenFloatingChart(const QString&, int, int) override { return nullptr; }
    void ShowHelpContext(int, int) override {}
    bool HitTestQuotesWindow(const QPoint&) const override { return false; }
    void LinkChartToQuotesWindowAt(CChartView*, const QPoint&) override {}
    void SetLayersView(CChartView*) override {}
    IChartDialogs* Dialogs() override { return nullptr; }
    void AddToTrafficLight(CChartObject*) override {}
    bool IsLinkedToQuotesWindow(const CChartView*) const override { return false; }
    void UnlinkFromQuotesWindow(CChartView*) override {}
    bool CopyChartToNewFrame(CChartView&, bool) override { return false; }
    int DefaultPeriod() const override { return 60; }
};

// The host of a chart view that never reaches a series (an empty chart, a link's target): what
// only series ask for ends the test.
class SeriesFreeChartViewHost final : public NullChartViewHost {
public:
    IChartHost& ChartHost() override { std::abort(); }
    IChartObjectFactory& Factory() override { std::abort(); }
    IChartRegistry& Registry() override { std::abort(); }
    kh::RecursiveMutex* HistoryLock() override { return nullptr; }
};

} // namespace kh::test

#pragma once
// The charts of a page that has none: for tests of the registries, which override what they
// record.

#include "shell/charts/registries.h"

namespace kh::test {

class NullChartWindows : public IChartWindows {
public:
    void DropObject(CChartObject*) override {}
    bool ShowsObject(const CChartObject*) const override { return false; }
    void RefreshCharts(const QString&, int) override {}
    void OnHistoryUpdated(const CHistory&) override {}
    void OnHistorySnapshot(const CHistory&) override {}
    void* MessageBoxOwner() override { return nullptr; }
};

} // namespace kh::test

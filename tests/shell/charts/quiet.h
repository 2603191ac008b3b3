#pragma once
// A chart host that keeps nothing, and an indicator with no face (no cursor text, range,
// painting, hit test, appearance, sheet or file contents), for the recording fakes and the
// chart benchmarks: they give it only what they calculate.

#include <memory>
#include <vector>

#include "chart/model/charthost.h"
#include "chart/model/indicator.h"
#include "chart/model/level.h"

namespace kh::test {

class QuietHost : public IChartHost {
public:
    std::vector<uint8_t> ReadDefaultBlock(const QString&) override { return {}; }
    void WriteDefaultValue(const QString&, const void*, size_t) override {}
    void AddAlert(CBaseAlert*, bool) override {}
    void ForgetAlert(CBaseAlert*) override {}
    void UpdateAlertRow(CBaseAlert*) override {}
    void RemoveFromTrafficLight(CChartObject*) override {}
    std::unique_ptr<CBaseAlert> CreateObjectAlert(CChartObject*) override { return nullptr; }
    std::shared_ptr<ILinkedLevel> CreateLevel() override { return std::make_shared<CLevel>(); }
    const sGlyphStrip* GlyphStrip() const override { return nullptr; }
    int ChartMaxBars() const override { return 2500; }
    CSymbol* FindOrCreateSymbol(const QString&) override { return nullptr; }
    CDHistory* GetRecorderSeries(const QString&, int32_t, float, int32_t) override { return nullptr; }
};

class QuietIndicator : public CIndicator {
public:
    using CIndicator::CIndicator;
    QString GetCursorValueAsText(const QString&, FILETIME, CChartObjectView*) override { return {}; }
    void SetSource(CChartObject* source, int) override { m_source = source; }
    int GetSourceSeries(int) const override { return 0; }
    void GetMinMax(FILETIME, FILETIME, float&, float&, int&) override {}
    void Paint(Gdi&, FILETIME, FILETIME, CChartObjectView*) override {}
    int CheckPoint(int, int, int, CChartObjectView*) override { return 0; }
    std::vector<uint8_t> NewAppearance(int) const override { return {}; }
    uint32_t GetAppearanceSize(int) const override { return 0; }
    bool Save(QIODevice&) const override { return true; }
    bool Load(QIODevice&, int) override { return true; }
};

} // namespace kh::test

#pragma once
// Fixtures of the chart-model suite: a test host (settings store, alerts window and traffic
// light in memory) that every object is made with, a factory over a kinds table of the suite, alert and pane-level records, a chart window and a pane with a plain
// minute-per-bar geometry, a main series of its own bars, and the registration of the kinds.

#include <map>
#include <memory>
#include <span>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

#include "chart/model/charthost.h"
#include "chart/model/chartservices.h"
#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/glyphstrip.h"
#include "chart/model/indicator.h"
#include "chart/model/kinds.h"
#include "chart/model/objectparts.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"

namespace kh::test {

// An alert record: u32 length, then that many bytes.
class FakeAlert : public CBaseAlert {
public:
    explicit FakeAlert(QByteArray payload = {}) : payload(std::move(payload)) {}
    bool Write(QIODevice& file) const override;
    bool Read(QIODevice& file, int version) override;
    int Check(int) override { return fires ? 1 : 0; }
    void Fire() override { ++fired; }
    bool EditSettings() override { return confirm; }

    QByteArray payload;
    bool fires = false;
    bool confirm = true;
    int fired = 0;
};

// A pane level record: f32 value and u32 colour.
class FakeLevel : public ILinkedLevel {
public:
    bool Write(QIODevice& file) const override;
    bool Read(QIODevice& file, int version) override;
    void Draw(Gdi& dc, CChartObjectView*) override { ++draws; }

    float value = 0;
    uint32_t colour = 0;
    int draws = 0;
};

class TestHost : public IChartHost {
public:
    TestHost();

    std::vector<uint8_t> ReadDefaultBlock(const QString& name) override;
    void WriteDefaultValue(const QString& name, const void* data, size_t size) override;
    void AddAlert(CBaseAlert* alert, bool ask) override { alertsWindow.push_back(alert); }
    void ForgetAlert(CBaseAlert* alert) override;
    void UpdateAlertRow(CBaseAlert* alert) override { updatedRows.push_back(alert); }
    void RemoveFromTrafficLight(CChartObject* object) override { trafficLightRemoved.push_back(object); }
    std::unique_ptr<CBaseAlert> CreateObjectAlert(CChartObject*) override;
    std::shared_ptr<ILinkedLevel> CreateLevel() override { return std::make_shared<FakeLevel>(); }
    int ChartMaxBars() const override { return 2500; }
    CSymbol* FindOrCreateSymbol(const QString&) override { return nullptr; }
    CDHistory* GetRecorderSeries(const QString&, int32_t, float, int32_t) override { return nullptr; }
    const sGlyphStrip* GlyphStrip() const override { return &strip; }

    std::map<QString, QByteArray> defaults;
    std::vector<CBaseAlert*> alertsWindow;
    std::vector<CBaseAlert*> forgotten;
    std::vector<CBaseAlert*> updatedRows;
    std::vector<CChartObject*> trafficLightRemoved;
    bool confirmNewAlerts = true;
    sGlyphStrip strip;
};

// A chart of one-minute bars: bar i of the visible range sits at x = left + (i + 0.5) * width.
class FakeChart : public IChartWindow {
public:
    float TimeToBarCentreX(FILETIME time, int period) const override;
    float BarToXForPeriod(int period, int n) const override;
    float GetPixelsPerMinute() const override { return barWidth; }
    int XToBarIndex(int x) const override;
    FILETIME GetVisibleBarTime(int index) const override;
    FILETIME GetLastBarTime() const override { return times.empty() ? 0 : times.back(); }
    int GetVisibleBarCount() const override { return int(times.size()); }
    int GetBarCapacity() const override { return capacity; }
    int GetExtraLeftBars() const override { return 0; }
    int GetScrollOffset() const override { return 0; }
    int GetPlotRight() const override { return 400; }
    int GetClientHeight() const override { return clientHeight; }
    CPriceScale* FindPriceScaleInArea(const IChartPane* pane, ATOM key, const CChartObjectView* asking) const override;
    uint32_t GetLockStamp() const override { return lockStamp; }
    CChartObject* FindSeriesOfScale(ATOM) const override { return scaleSeries; }

    std::vector<FILETIME> times;  // the chart's bars, one minute apart
    CChartObject* scaleSeries = nullptr;  // the series every scale's tools are drawn on; none by default
    float barWidth = 10;
    int left = 0;
    int capacity = 100;
    int clientHeight = 200;
    uint32_t lockStamp = 0;
    std::vector<CChartObjectView*> views;  // for scale sharing
};

class FakePane : public IChartPane {
public:
    QRect GetRect() const override { return rect; }
    int GetPlotEndX() const override { return rect.right(); }
    int GetRightLimit() const override { return rect.right() + 1; }
    void ClipToArea(Gdi&) const override { ++clips; }
    void ClipToPlot(Gdi&) const override {}
    QRect GetPlotRect() const override { return rect.adjusted(1, 1, -68, -1); }
    int GetPriceScaleWidth() override { return 65; }
    void SetValueRange(float, float, double) override {}
    CPriceScale* GetPriceScale() const override { return nullptr; }

    QRect rect{0, 0, 400, 200};
    mutable int clips = 0;
};

// Puts `view` in `pane` over 400 x 200 pixels with its price range fixed at `low` to `high`.
inline void FixInPane(CChartObjectView& view, FakePane& pane, float low, float high)
{
    view.SetPane(&pane, 2);
    view.GetScale()->SetRect(GdiRect{0, 0, 400, 200});
    view.ResetRange();
    view.UpdateScaleRange();
    view.GetScale()->MinAccumulator() = low;
    view.GetScale()->MaxAccumulator() = high;
    view.ApplyScaleToPane();
}

// A main series of its own: owns the times and one close line.
class CTestSeries : public CIndicator {
public:
    static constexpr uint32_t kTypeId = 0x7E50;

    explicit CTestSeries(IChartHost& host);
    void SetBars(std::vector<FILETIME> times, std::vector<float> close, int period = 1);

    QString GetCursorValueAsText(const QString&, FILETIME, CChartObjectView*) override { return {}; }
    void Calculate() override {}
    void SyncWithSource() override {}
    void SetSource(CChartObject*, int) override {}
    int GetSourceSeries(int) const override { return 0; }
    const float* GetSeries(int line) const override { return line == 0 ? m_close.data() : nullptr; }
    void GetMinMax(FILETIME, FILETIME, float&, float&, int&) override {}
    void Paint(Gdi&, FILETIME, FILETIME, CChartObjectView*) override { ++paints; }
    void DrawStatusBox(Gdi&, CChartObjectView*) override { ++statusBoxes; }
    int CheckPoint(int, int, int, CChartObjectView*) override { return 0; }
    std::vector<uint8_t> NewAppearance(int) const override { return std::vector<uint8_t>(8, 0); }
    uint32_t GetAppearanceSize(int) const override { return 8; }
    bool Save(QIODevice&) const override { return true; }
    bool Load(QIODevice&, int) override { return true; }
    bool IsBaseData() const override { return true; }
    int GetPeriod() const override { return m_period; }
    std::span<const FILETIME> GetTimes() const override { return m_times; }
    void GetVisibleRange(int& first, int& last, FILETIME firstTime, FILETIME lastTime) override;
    // Shrinks the times below the bar count, as a rebuild in progress would.
    void TruncateTimes(size_t n) { m_times.resize(n); }

    int paints = 0;
    int statusBoxes = 0;

private:
    std::vector<FILETIME> m_times;
    std::vector<float> m_close;
    int m_period = 1;
};

// The kinds of this suite: one line per kind.
void RegisterTestKinds(CChartObjectKinds& kinds);

// Makes objects of a kinds table with a host; tools come from the same table. The tools' commands
// come from `toolCommands` when given (entries that state a command and a cursor), else from it.
class TestFactory : public IChartObjectFactory {
public:
    TestFactory(const CChartObjectKinds& kinds, IChartHost& host, const CChartObjectKinds* toolCommands = nullptr)
        : m_kinds(kinds), m_host(host), m_toolCommands(toolCommands ? *toolCommands : kinds)
    {
    }
    std::unique_ptr<CChartObject> CreateChartObject(uint32_t kind) override { return m_kinds.Create(kind, m_host); }
    std::unique_ptr<CChartObject> CreateTool(uint32_t kind) override { return m_kinds.Create(kind, m_host); }
    std::unique_ptr<CChartObject> CreateMainSeries() override { return OfFlag(kKindMainSeries); }
    std::unique_ptr<CChartObject> CreateFiber() override { return OfFlag(kKindFiber); }
    uint32_t KindFlags(const CChartObject& object) const override { return m_kinds.Flags(object.GetTypeId()); }
    std::optional<sToolCommand> ToolOfCommand(uint32_t command) const override
    {
        const uint32_t kind = m_toolCommands.KindOfCommand(command);
        return kind ? std::optional(sToolCommand{kind, m_toolCommands.IdentityOf(kind).cursor}) : std::nullopt;
    }
    std::vector<res::sCommand> ToolCommands() const override { return m_toolCommands.Commands(); }
    uint32_t ToolCommandWithFlag(uint32_t flag) const override
    {
        const uint32_t kind = m_kinds.KindWithFlag(flag);
        return kind ? m_toolCommands.IdentityOf(kind).command : 0;
    }

private:
    std::unique_ptr<CChartObject> OfFlag(uint32_t flag)
    {
        const uint32_t kind = m_kinds.KindWithFlag(flag);
        return kind ? m_kinds.Create(kind, m_host) : nullptr;
    }

    const CChartObjectKinds& m_kinds;
    IChartHost& m_host;
    const CChartObjectKinds& m_toolCommands;
};

// Entries that only state a tool's command and cursor, for a factory's tool commands: the
// trend line (kind 1, command 32838), the retracement (2, 32870, its own cursor) and the
// horizontal line (4, 32876).
void RegisterTestToolCommands(CChartObjectKinds& tools);

// Minutes from a fixed day.
FILETIME Minute(int m);

// A white RGB32 image, the chart back buffer.
QImage Canvas(int w = 400, int h = 200);
COLORREF PixelAt(const QImage& img, int x, int y);

// Bytes written by `write` into a fresh buffer.
template <class F>
QByteArray Written(F write)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    write(buf);
    return buf.data();
}

} // namespace kh::test

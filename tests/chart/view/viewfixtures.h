/*
 * Gives a chart view its surroundings in memory, so that tests can drive it without a frame
 * window. TestViewHost owns the parts and hands them out by reference or pointer, so it must
 * outlive a view built on it. Requests to the registry or for a new frame are recorded or ignored,
 * not carried out. RecordingDialogs does the same for dialogs, once a test points the host's
 * dialogs field at one. RisingBars and WalkBars supply repeatable prices.
 */
#pragma once
// Fixtures of the chart-window suite: a registry of chart objects in memory, a view host with the
// series host, a factory over the series and test kinds, a history lock and lock levels, and
// series with hand-made bars.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/null_chart_view_host.h"
#include "../model/seriesfixtures.h"
#include "chart/model/basedata.h"
#include "chart/model/chartservices.h"
#include "chart/view/dialoginterface.h"
#include "chart/view/chartview.h"

namespace kh::test {

// Objects and tools live here until the registry is destroyed. The plain pointers handed out stay
// valid while the lists grow, since only the shared pointers move.
class MemoryRegistry : public IChartRegistry {
public:
    CChartObject* RegisterChartObject(std::shared_ptr<CChartObject> object) override
    {
        objects.push_back(std::move(object));
        return objects.back().get();
    }
    CChartObject* RegisterTool(std::shared_ptr<CChartObject> tool) override
    {
        tools.push_back(std::move(tool));
        return tools.back().get();
    }
    // Only counted: the object stays in the list and keeps its index.
    void ReleaseChartObject(CChartObject* object) override { ++releases; (void)object; }
    void UnregisterObject(CChartObject*) override {}
    int GetChartObjectCount() const override { return int(objects.size()); }
    CChartObject* GetChartObjectAt(int i) const override
    {
        return i >= 0 && i < int(objects.size()) ? objects[size_t(i)].get() : nullptr;
    }
    int IndexOfChartObject(const CChartObject* o) const override { return IndexIn(objects, o); }
    int GetToolCount() const override { return int(tools.size()); }
    CChartObject* GetToolAt(int i) const override
    {
        return i >= 0 && i < int(tools.size()) ? tools[size_t(i)].get() : nullptr;
    }
    int IndexOfTool(const CChartObject* t) const override { return IndexIn(tools, t); }
    // Compares addresses and returns the first match, or -1 for an object that was not registered.
    static int IndexIn(const std::vector<std::shared_ptr<CChartObject>>& list, const CChartObject* o)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == o)
                return int(i);
        return -1;
    }
    CChartObject* FindChartObjectByAtom(ATOM) const override { return nullptr; }
    int GetDigitsByAtom(ATOM) const override { return 4; }
    int IndexOfViewObject(const IChartWindow*) const override { return 0; }
    void RecalcSymbol(const QString&, int) override { ++recalcs; }
    void SyncAllIndicators() override {}
    void FinishAllTools() override {}
    // Both lists grow by one per call, so the same index in attached and styles belongs to the
    // same request.
    void AttachHistory(CChartObject* series, CChartObjectView*, int style) override
    {
        attached.push_back(series);
        styles.push_back(style);
    }
    struct sSymbolChange {
        CChartObject* series;
        QString symbol;
        int period;
        int source;
    };
    void ChangeDataSymbol(CChartObject* series, CChartObjectView*, const QString& symbol, int period, int source) override
    {
        symbolChanges.push_back({series, symbol, period, source});
    }

    std::vector<std::shared_ptr<CChartObject>> objects;
    std::vector<std::shared_ptr<CChartObject>> tools;
    std::vector<CChartObject*> attached;
    std::vector<int> styles;
    std::vector<sSymbolChange> symbolChanges;
    int releases = 0;
    int recalcs = 0;
};

class TestViewHost : public NullChartViewHost {
public:
    // The factory is built from host, kinds and tools, so they must stay declared above it:
    // members are initialised in declaration order. The lists are filled only afterwards, in the
    // body.
    TestViewHost() : factory(kinds, host, &tools)
    {
        kinds.Add<CBaseData>(CBaseData::kTypeId);
        RegisterTestKinds(kinds);
        RegisterTestToolCommands(tools);
    }
    IChartHost& ChartHost() override { return host; }
    IChartObjectFactory& Factory() override { return factory; }
    IChartRegistry& Registry() override { return registry; }
    kh::RecursiveMutex* HistoryLock() override { return &historyLock; }
    uint32_t OwnLockLevel() const override { return ownLevel; }
    uint32_t UsableLockLevel() const override { return usableLevel; }
    IChartDialogs* Dialogs() override { return dialogs; }
    QString DataFolder() const override { return dataFolder; }
    // Without a linkColour the caller's colour is left as it was and the answer is false.
    bool LinkedQuotesColour(const CChartView*, COLORREF& colour) const override
    {
        if (linkColour)
            colour = *linkColour;
        return linkColour.has_value();
    }
    bool CopyChartToNewFrame(CChartView&, bool floating) override
    {
        copies.push_back(floating);
        return true;
    }

    SeriesHost host;
    CChartObjectKinds kinds;
    CChartObjectKinds tools;
    TestFactory factory;
    // Declared after host, so the registry lets go of its objects while the host they were made
    // with still exists.
    MemoryRegistry registry;
    kh::RecursiveMutex historyLock;
    uint32_t ownLevel = 0;
    uint32_t usableLevel = 0;
    IChartDialogs* dialogs = nullptr;
    QString dataFolder;
    std::vector<bool> copies;
    // The colour of the quotes window the chart is linked to; none: not linked.
    std::optional<COLORREF> linkColour;
};

// `count` one-minute-spaced bars of `period` minutes rising from 1.0.
inline std::vector<sBar> RisingBars(int count, int period = 1, int day = 0)
{
    std::vector<sBar> bars;
    for (int i = 0; i < count; ++i) {
        // The close climbs by 0.001 for 200 bars and then starts over: bar 199 closes at 1.199,
        // bar 200 at 1.0 again.
        const float c = 1.0f + 0.001f * float(i % 200);
        bars.push_back(Bar(Utc(day, 0, 0) + FILETIME(i) * FILETIME(period) * 60 * kFileTimePerSecond, c - 0.0005f,
                           c + 0.001f, c - 0.001f, c, 10, 10));
    }
    return bars;
}

// A random walk of `n` one-minute bars from 1.1, the same for the same `seed` every run.
inline std::vector<sBar> WalkBars(int n, uint32_t seed)
{
    std::vector<sBar> bars;
    auto next = [&] {
        // Unsigned arithmetic wraps, and the upper 24 bits divided by 2^24 give a value from 0 to
        // just below 1, which a float holds exactly. seed is the function's own copy, so each call
        // starts the walk afresh.
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    float price = 1.1f;
    for (int i = 0; i < n; ++i) {
        const float open = price;
        // Moves the price by -0.001 up to just under 0.001; a draw of 0.75 adds 0.0005.
        price += (next() - 0.5f) * 0.002f;
        bars.push_back(Bar(Utc(0, 0, 0) + FILETIME(i) * 60 * kFileTimePerSecond, open,
                           std::max(open, price) + next() * 0.0005f, std::min(open, price) - next() * 0.0005f, price, 10, 10));
    }
    return bars;
}

// Dialogs that count their calls and answer as told.
struct RecordingDialogs : IChartDialogs {
    bool ChartSettings(CChartView&) override { return Seen("settings"); }
    void ObjectsManager(CChartView&, bool locked) override
    {
        managerLocked = locked;
        Seen("manager");
    }
    bool RenameArea(CChartView&, QString& name) override
    {
        // Written whatever the answer, so a caller that is refused still finds newName in its
        // string. GoToDate, LinkPriceScale and PictureFile fill their outputs the same way.
        name = newName;
        return Seen("rename");
    }
    bool GoToDate(CChartView&, FILETIME& t) override
    {
        t = goTo;
        return Seen("goto");
    }
    bool LinkPriceScale(CChartView&, CChartObjectView*, CPriceScale*& partner) override
    {
        partner = linkTo;
        return Seen("link");
    }
    bool ChooseData(CChartView&, const std::vector<CChartObjectView*>& c, CChartObjectView*& chosen) override
    {
        // An index past the end chooses nothing, so the default 0 gives null on an empty list; it
        // must not be negative.
        chosen = chooseIndex < int(c.size()) ? c[size_t(chooseIndex)] : nullptr;
        return Seen("choose");
    }
    void Fibers(CChartView&) override { Seen("fibers"); }
    void AddIndicator(CChartView&) override { Seen("add"); }
    bool KPaintSheet(CChartView&, CChartObject*, int, std::vector<uint8_t>&) override { return Seen("kpaint"); }
    bool SymbolAndPeriod(CChartView&, QString& symbol, int& period, int&) override
    {
        symbol = newSymbol;
        period = newPeriod;
        return Seen("symbol");
    }
    bool DropSymbol(CChartView&, const QString&, bool& newSeries) override
    {
        newSeries = dropAsNew;
        return Seen("drop");
    }
    bool PictureFile(CChartView&, QString& path) override
    {
        // path carries a proposal in and the choice out, so it is saved before it is overwritten.
        suggested = path;
        path = picturePath;
        return Seen("picture");
    }

    bool ObjectProperties(CChartView&, CChartObjectView& view, bool canChooseSource, int startPage) override
    {
        properties.push_back({view.GetObject(), canChooseSource, startPage});
        return Seen("properties");
    }

    // Logs the calls in order and returns the one answer shared by all dialogs; a refused call is
    // logged too.
    bool Seen(const char* what)
    {
        seen.push_back(what);
        return answer;
    }

    struct sProperties {
        CChartObject* object;
        bool canChooseSource;
        int startPage;
    };
    std::vector<std::string> seen;
    std::vector<sProperties> properties;
    // While this is false, every dialog that returns a result behaves as cancelled.
    bool answer = false;
    bool managerLocked = false;
    QString newName, newSymbol, picturePath, suggested;
    int newPeriod = 0;
    int chooseIndex = 0;
    bool dropAsNew = false;
    FILETIME goTo = 0;
    CPriceScale* linkTo = nullptr;
};

} // namespace kh::test

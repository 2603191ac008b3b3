#pragma once
// The base of everything drawn on a chart: the main series, every indicator, the KPaint fiber
// and every drawing tool. It holds the texts, the scale key, the source link, the flags of the
// recalculation pool, the alert, marker and level lists, the pane levels, and it writes and
// reads the pieces of the object record that every kind shares.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include "chart/model/atoms.h"
namespace kh { class Gdi; }
#include "core/kit/kvobject.h"
#include "core/kit/ptrlist.h"
#include "platform/filetime.h"
#include "platform/threadsafety.h"

class QIODevice;

namespace kh {

class CBaseAlert;
class CChartObjectView;
class IBarMarker;
class IChartHost;
class IChartWindow;
class ILinkedLevel;

using COLORREF = uint32_t;
inline constexpr COLORREF kNoColor = 0xFFFFFFFF;

// The 20-byte line appearance: the line part of a level and the building block of the
// indicators' appearance blocks. The width is an f32 in some kinds and an i32 in others.
struct sLineAppearance {
    int32_t showMarker = 1;
    COLORREF markerTextColor = 0xF2F2F2;
    int32_t penStyle = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 invisible
    uint32_t width = 0x3F800000;  // bit pattern; WidthF or WidthI by kind
    COLORREF lineColor = 0x800080;

    float WidthF() const;
    void SetWidthF(float w);
    int32_t WidthI() const { return int32_t(width); }
    void SetWidthI(int32_t w) { width = uint32_t(w); }
};
static_assert(sizeof(sLineAppearance) == 20);

// One Fibonacci-style level of an object's level list (value as a fraction of a range). In a
// file: the f32 value, then the 20-byte line part.
struct sLevelLine {
    float value = 0;
    sLineAppearance line;

    // The value and the default line: shown, text colour 0xF2F2F2, solid, width 1, 0x800080.
    void Init(float v);
    void SetLine(const sLineAppearance& l) { line = l; }
    bool Write(QIODevice& file) const;
    bool Read(QIODevice& file);
};
static_assert(sizeof(sLevelLine) == 24);

// A cursor marker on the price scale: kind 1 spans the bar from its high to its low.
struct sPriceMarker {
    int32_t kind = 0;
    int32_t yHigh = 0;
    int32_t yLow = 0;
    COLORREF colour = 0;
};
static_assert(sizeof(sPriceMarker) == 16);

// Sections of a page or template file that hold object records; they differ in which trailing
// pieces they carry.
enum class eObjectSection {
    PageIndicators,  // digits, alerts, pane levels
    PageTools,       // alerts
    Chart,           // alerts, pane levels
};

// While one lives on this thread, the alerts that chart objects read come from a file made
// elsewhere (a chart template, an imported page): their e-mail and trade actions are switched
// off as they are read, before any can fire, and Message() tells the user which.
class COutsideAlertsScope {
public:
    COutsideAlertsScope();
    ~COutsideAlertsScope();
    COutsideAlertsScope(const COutsideAlertsScope&) = delete;
    COutsideAlertsScope& operator=(const COutsideAlertsScope&) = delete;

    // Called by the reader of each alert; switches its actions off when a scope is open.
    static void Take(CBaseAlert& alert);
    // Empty when no alert lost an action.
    QString Message() const;

private:
    COutsideAlertsScope* m_outer;
    QStringList m_lines;
    int m_count = 0;
};

class CChartObject : public CKVObject {
public:
    // Continuous-contract modes.
    enum { kContNone = 0, kCont = 1, kAdjCont = 2, kActCont = 3, kAdjActCont = 4 };
    static constexpr size_t kKindNameChars = 256;
    // Default levels: at most this many are read back.
    static constexpr int kMaxDefaultLevels = 1000;

    explicit CChartObject(IChartHost& host);
    ~CChartObject() override;

    // --- Texts ---
    virtual QString GetName() const;
    virtual QString GetLabel() const;
    virtual QString GetSymbolName() const;
    virtual bool IsSymbol(const QString& symbol) const;
    virtual QString GetDescription() const { return {}; }
    virtual QString GetLongDescription() const { return {}; }
    virtual QString GetSourceText() const = 0;
    virtual QString GetDisplayName() const = 0;
    // Under the buffer lock, as the view calls it.
    virtual QString GetCursorValueAsText(const QString& timeText, FILETIME barTime, CChartObjectView* view)
        KH_REQUIRES(BufferLock()) = 0;
    virtual QString GetValueText(int line, int bar, int arg) const { return {}; }
    virtual QString GetLastValueText(int line, int arg) { return {}; }

    // --- Kind ---
    virtual CChartObject* GetSource() const = 0;
    virtual bool IsBaseData() const { return false; }
    // Whole days since 1601 of a bar time; the main series counts a session over midnight as
    // the day it began on.
    virtual int TradingDayOfTime(FILETIME utc) const { return int(utc / 864'000'000'000ull); }
    virtual bool IsIndicator() const { return false; }
    virtual bool IsFiber() const { return false; }
    virtual bool IsTool() const { return false; }
    virtual void CopyFrom(const CChartObject& other) = 0;

    // --- Calculation ---
    virtual void Calculate() = 0;
    virtual bool IsSourceCalculated() const;
    virtual void SetCalculated() { m_calculated = 1; }
    virtual bool IsDataLoaded() const { return true; }
    virtual int GetContinuousMode() const { return m_continuousMode; }
    virtual void SyncWithSource() = 0;
    virtual int GetBarCount() const = 0;
    virtual int GetDigits() const { return m_digits; }
    // The output line other objects read by default, and the source line this kind prefers
    // (-1: its source's default line).
    virtual int GetDefaultLine() const { return 0; }
    virtual int GetPreferredSourceLine() const { return -1; }
    virtual bool CanCalculate() const;
    virtual void SetSource(CChartObject* source, int inputSeries) = 0;
    // The output line, bar-count values (plus the forward shift); null when there is none.
    virtual const float* GetSeries(int line) const = 0;
    virtual FILETIME GetLastTime() = 0;
    virtual void AddDependent(CChartObject* dependent, int arg);
    virtual bool DependsOn(const CChartObject* other) const { return other && GetSource() == other; }

    // --- Views and painting ---
    // A view of this object for that chart, made the current view and counted as one use.
    virtual std::unique_ptr<CChartObjectView> CreateView(IChartWindow* chart) = 0;
    virtual void ResetVisibleRange() {}
    // The view calls GetMinMax, Paint, CheckPoint and SnapToPrice under the buffer lock (an
    // override that reads guarded buffers declares the lock again: it is not inherited).
    // Widens min and max by the output values of the bars between the two times.
    virtual void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits)
        KH_REQUIRES(BufferLock()) = 0;
    virtual void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) KH_REQUIRES(BufferLock()) = 0;
    // How this object paints in that view when a live price may be drawn again over what lies left
    // of the newest bars: each bar's pixels come from its own values and its neighbours' alone
    // (lines joining neighbouring bars, a bar at its own place), within `reach` pixels of them, and
    // every other pixel from `state` alone. `lines`: those values, bar-count each (none: a paint
    // that reads no bars, as a drawing tool's). False when it paints otherwise.
    struct sBarwisePaint {
        std::vector<const float*> lines;
        int reach = 0;
        std::vector<uint8_t> state;
    };
    virtual bool GetBarwisePaint(const CChartObjectView& view, sBarwisePaint& paint) const KH_REQUIRES(BufferLock())
    {
        return false;
    }
    // Hit test at chart bar `bar`; nonzero names the part hit.
    virtual int CheckPoint(int bar, int x, int y, CChartObjectView* view) KH_REQUIRES(BufferLock()) = 0;
    virtual int GetPlotStyle(int line, CChartObjectView* view) const { return 0; }
    virtual COLORREF GetColor() const { return kNoColor; }
    virtual int SnapToPrice(CChartObjectView* view, QPoint& point, FILETIME barTime) KH_REQUIRES(BufferLock())
    {
        return 0;
    }
    // The main series' magnet for tools: a nearby high (1) or low (2) moves the time and price
    // to that bar's; -1, and nothing changed, when none lies near (x, y).
    virtual int SnapToHighLow(FILETIME& time, float& price, int x, int y) { return -1; }
    // The main series' cursor markers of the bar at that time (the chart draws them on the scale).
    virtual void AddPriceMarkers(FILETIME time, std::vector<sPriceMarker>& markers) {}
    // The main series' status box, drawn while the chart shows no bars.
    virtual void DrawStatusBox(Gdi& dc, CChartObjectView* view) {}
    // The box this object draws over the time axis (a vertical line's date), which the axis's own
    // labels keep clear of; empty when none. `dc` holds the font the object paints in.
    virtual QRect AxisLabelBox(const Gdi& dc, CChartObjectView* view) const { return {}; }
    // The main series' chart style (footprint bars keep room for their volume row).
    virtual int GetChartStyle() const { return -1; }
    // Whether the view draws selection marks at the cursor bar (KPaint fibers only when asked).
    virtual bool DrawsSelectionMarks() const { return true; }
    virtual void BeginDrag(int x, int y) {}
    virtual int DragTo(int part, FILETIME time, float price, int bar, CChartObjectView* view, int arg, int arg2)
    {
        return 0;
    }

    // --- Appearance (per view) ---
    // A new block with the defaults of the layout of that file version.
    virtual std::vector<uint8_t> NewAppearance(int version) const = 0;
    virtual uint32_t GetAppearanceSize(int version) const = 0;
    virtual void UpgradeAppearance(int version, std::vector<uint8_t>& block) {}
    // A view's appearance block read from a file (after UpgradeAppearance): what the kind cannot
    // draw with (a width that is not a number) mended; one line per change.
    virtual QStringList FixAppearance(std::vector<uint8_t>& block) const { return {}; }
    virtual void ApplyAppearance(const std::vector<uint8_t>& block) {}

    // --- Properties (the sheets are the UI layer's: ui/sheetmakers.h) ---
    virtual void SetPropertiesBlock(const void* block, size_t size) {}
    virtual void SaveAsDefault() {}

    // --- Class record ---
    virtual bool Save(QIODevice& file) const = 0;
    virtual bool Load(QIODevice& file, int version) = 0;
    virtual bool LoadAlerts(QIODevice& file, int version);

    // --- Alerts ---
    // Makes an indicator alert, runs its dialog and attaches it on OK.
    virtual void CreateAlert();
    // Every alert's row in the alerts window shows its texts again, in list order.
    void UpdateAlertRows();
    virtual bool HasSourceConditions() const { return true; }
    int GetAlertCount() const;
    CBaseAlert* GetAlert(int index) const;
    // Takes an attached alert off the alerts window and deletes it.
    void RemoveAlert(CBaseAlert* alert);
    // Attaches an alert (the object owns it from now on).
    void AttachAlert(std::unique_ptr<CBaseAlert> alert);
    void CheckAlerts();
    bool SaveAlerts(QIODevice& file) const;

    // --- KPaint markers (not owned) ---
    void AddMarker(IBarMarker* fiber);
    void RemoveMarker(IBarMarker* fiber);
    int GetMarkerCount() const { return m_markers.GetCount(); }
    IBarMarker* GetMarker(int index) const { return static_cast<IBarMarker*>(m_markers.GetAt(index)); }

    // --- Level list (owned) ---
    void AddLevel(std::unique_ptr<sLevelLine> level);
    // Takes the level out of the list and hands it back; null when it is not in the list.
    std::unique_ptr<sLevelLine> RemoveLevel(const sLevelLine* level);
    sLevelLine* GetLevel(int index) const;
    int GetLevelCount() const;
    void LoadDefaultLevels(const QString& key);
    void SaveDefaultLevels(const QString& key) const;

    // --- Pane levels ---
    void AddLinkedObject(std::shared_ptr<ILinkedLevel> level);
    void RemoveLinkedObject(const ILinkedLevel* level);
    std::shared_ptr<ILinkedLevel> GetLinkedObject(int index) const;
    int GetLinkedObjectCount() const { return int(m_linked.size()); }
    bool LoadLinkedObjects(QIODevice& file, int version);
    bool SaveLinkedObjects(QIODevice& file) const;
    void DrawLinkedObjects(Gdi& dc, CChartObjectView* view);

    // --- Output lines ---
    QString GetLineName(int index) const;
    int GetLineCount() const { return int(m_lineNames.size()); }

    // --- Object record pieces ---
    bool SaveHeader(QIODevice& file) const;
    bool SaveDigits(QIODevice& file) const;
    bool LoadDigits(QIODevice& file, int version);


    // --- Fields the chart window and the shell use ---
    uint32_t GetTypeId() const { return m_typeId; }
    QString GetKindName() const;
    ATOM GetScaleAtom() const { return m_scaleAtom; }
    ATOM GetShortNameAtom() const { return m_shortNameAtom; }
    bool HasOwnPane() const { return m_ownPane != 0; }
    // Tools drawn against another object's scale take its digits.
    void SetDigits(int digits) { m_digits = digits; }
    CChartObjectView* GetCurrentView() const { return m_currentView; }
    // The shell services this object was made with.
    IChartHost& Host() const { return m_host; }
    void SetCurrentView(CChartObjectView* view) { m_currentView = view; }
    // The view whose paint the object's pixel caches (a tool's hit positions) come from.
    const CChartObjectView* GetPaintedView() const { return m_paintedView; }
    void SetPaintedView(const CChartObjectView* view) { m_paintedView = view; }

    // Use count: each view, each registered dependant, each KPaint fiber. Returns the new count.
    int AddUse() { return ++m_useCount; }
    int ReleaseUse() { return --m_useCount; }
    int GetUseCount() const { return m_useCount; }
    // The registries' lost-object sweep releases an object from one use, whatever it had.
    void SetUseCount(int n) { m_useCount = n; }

    // Recalculation flags of the shell's pool.
    bool IsCalculated() const { return m_calculated != 0; }
    bool IsValid() const { return m_valid != 0; }
    bool IsQueued() const { return m_queued != 0; }
    void SetValid(bool v) { m_valid = v; }
    void SetQueued(bool v) { m_queued = v; }
    void ClearCalculated() { m_calculated = 0; }

    // Guards the output buffers, the bar count and the bar times while they are resized, read or
    // drawn. Re-entrant: painting holds it while the drawing code finds bars by time. The kinds
    // declare what it guards (KH_GUARDED_BY(BufferLock())); the calculation a pass runs alone
    // on an object writes the values in place without it.
    kh::RecursiveMutex& BufferLock() const KH_RETURN_CAPABILITY(m_bufferLock) { return m_bufferLock; }

protected:
    // Set by the concrete constructor.
    void SetKind(uint32_t typeId, const QString& kindName);
    void SetShortName(const QString& shortName);  // adds the atom; the destructor deletes it
    void SetScaleKey(const QString& key);          // adds the atom; the destructor deletes it
    void SetScaleAtom(ATOM atom);                  // takes a reference on another object's atom
    void SetLineNames(std::vector<QString> names) { m_lineNames = std::move(names); }
    void SetTexts(const QString& name, const QString& label);
    void SetSymbolAndTitle(const QString& symbol, const QString& title);
    QString Title() const;
    void SetOwnPane(bool own) { m_ownPane = own; }
    void SetContinuousMode(int mode) { m_continuousMode = mode; }

    CChartObject* m_source = nullptr;

private:
    IChartHost& m_host;
    mutable kh::Mutex m_objectLock;  // symbol name and title; a leaf
    QString m_symbolName KH_GUARDED_BY(m_objectLock);
    QString m_name, m_label;
    QString m_title KH_GUARDED_BY(m_objectLock);
    ATOM m_scaleAtom = 0;
    ATOM m_shortNameAtom = 0;
    std::vector<QString> m_lineNames;
    int m_digits = 0;
    std::atomic<int> m_useCount{0};
    int m_ownPane = 0;
    uint32_t m_typeId = 0;
    char16_t m_kindName[kKindNameChars] = {};
    CChartObjectView* m_currentView = nullptr;
    const CChartObjectView* m_paintedView = nullptr;  // UI thread only
    std::atomic<int> m_calculated{0};
    CPtrList m_markers;
    // Held across the checks of the alerts (CheckAlerts).
    mutable kh::RecursiveMutex m_alertLock;
    std::vector<std::unique_ptr<CBaseAlert>> m_alerts KH_GUARDED_BY(m_alertLock);
    // Taken before the registry's locks (default levels are written under it).
    mutable kh::Mutex m_levelLock;
    std::vector<std::unique_ptr<sLevelLine>> m_levels KH_GUARDED_BY(m_levelLock);
    int m_continuousMode = 0;
    std::vector<std::shared_ptr<ILinkedLevel>> m_linked;  // UI thread only
    mutable kh::RecursiveMutex m_bufferLock;
    std::atomic<int> m_queued{0};
    std::atomic<int> m_valid{0};
};

} // namespace kh

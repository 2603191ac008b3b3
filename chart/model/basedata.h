#pragma once
// The main price series of a chart (kind 1): one bar history of a symbol and period turned into
// the bars of the chosen chart style and kept as sixteen output lines that indicators read. It
// draws itself, answers hit tests, snaps, cursor and value texts, gives the MetaStock records and
// keeps its class record in page and template files.
//
// Every build starts again from a copy of the history's bars and makes the new series apart
// (chartstyles.h); the finished lines, times and codes replace the old ones in one step under the
// buffer lock, so painting and indicators never see lines of different lengths.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QFont>
#include <QString>

#include "chart/model/chartstyles.h"
#include "chart/model/chartservices.h"
#include "chart/model/indicator.h"
#include "chart/model/kinds.h"
#include "core/history/historyrecords.h"
#include "platform/threadsafety.h"

namespace kh {

class CDHistory;
class CHistory;
class CSymbol;

// The style parameters (48 bytes, in files and as the default "BaseDataParam").
struct sBaseDataParam {
    int32_t style = kStyleCandles;
    int32_t forexMode = kModeIndex;
    int32_t kagiBreak = 50;      // points
    float reserved12 = 3.0f;
    int32_t reserved16 = 0;
    int32_t renkoBrick = 50;     // points
    int32_t lineBreakLines = 3;
    int32_t pfBox = 50;          // points
    int32_t pfReversal = 2;      // boxes
    int32_t reserved36 = 0;
    int32_t reserved40 = 0;
    int32_t inverted = 0;        // prices shown as 1/price
};
static_assert(sizeof(sBaseDataParam) == 48);

// The colours and flags of one view (52 bytes, in view parts and as "BaseDataAppearance").
struct sBaseDataAppearance {
    COLORREF pfXColour = 0xC80000;
    COLORREF pfOColour = 0x0000C8;
    COLORREF shadowColour = 0xE67300;  // wicks, outlines, the price label and the high/low caption
    COLORREF upColour = 0xFFE7CE;
    COLORREF downColour = 0xE67300;
    COLORREF labelTextColour = 0xFFFFFF;
    int32_t showPriceLine = 1;
    int32_t showPriceLabel = 1;
    uint8_t reserved32[16] = {};
    COLORREF priceLineColour = 0x323232;
};
static_assert(sizeof(sBaseDataAppearance) == 52);

// Footprint bars (32 bytes, in files).
struct sFootprintSettings {
    int32_t reserved0 = 0;
    int32_t barWidth = 0;  // pixels, 0 automatic
    double tickSize = 10.0;
    int32_t type = 0;
    int32_t showComposite = 1;
    int32_t filterVolume = 0;
    int32_t showProfileValues = 0;
};
static_assert(sizeof(sFootprintSettings) == 32);
// The largest tick size a footprint takes: past it a price level has no meaning, and the tick
// recorder keeps the size as a float.
inline constexpr double kMaxFootprintTick = 1e30;

// The trading session of the symbol record (UTC), with the 8 bytes after it kept as they are.
struct sSessionTimes {
    uint16_t startHour = 0, startMinute = 0, endHour = 0, endMinute = 0;
    uint8_t rest[8] = {};
};
static_assert(sizeof(sSessionTimes) == 16);

// A value as a Microsoft Binary Format single: the sign moves to bit 23, the exponent to bits
// 24..31 raised by 2; all-zero bits stay 0.
uint32_t ToMbfSingle(float value);
// A UTC time in the charts' display time zone (the host's).
FILETIME ChartLocalTime(const IChartHost& host, FILETIME utc);

class CBaseData : public CIndicator, public IMainSeries {
public:
    static constexpr uint32_t kTypeId = 1;
    static constexpr sKindIdentity kIdentity{u"CBaseData", u"Base Data", {}};
    static constexpr uint32_t kKindFlags = kKindMainSeries;
    static constexpr size_t kClassRecordSize = 218;
    static constexpr int kSymbolChars = 32;
    static constexpr int kDefaultMaxBars = 50000;

    explicit CBaseData(IChartHost& host);
    ~CBaseData() override;

    // --- CChartObject ---
    bool IsSymbol(const QString& name) const override;
    QString GetDescription() const override;
    QString GetLongDescription() const override;
    QString GetSourceText() const override;
    QString GetDisplayName() const override { return GetTitle(); }
    QString GetCursorValueAsText(const QString& timeText, FILETIME time, CChartObjectView* view) override;
    QString GetValueText(int line, int bar, int withLabel) const override;
    CChartObject* GetSource() const override { return nullptr; }
    bool IsBaseData() const override { return true; }
    // Indicators applied to the series read its close unless they ask for another line.
    int GetDefaultLine() const override { return 3; }
    bool IsIndicator() const override { return true; }
    void CopyFrom(const CChartObject&) override {}
    void Calculate() override;
    bool IsSourceCalculated() const override { return true; }
    bool IsDataLoaded() const override { return m_dataReady.load(); }
    int GetContinuousMode() const override;
    void SyncWithSource() override {}
    int GetDigits() const override;
    bool CanCalculate() const override { return false; }
    void SetSource(CChartObject*, int) override {}
    // Hands out the line as it stands: its reader holds the buffer lock, or is the calculation
    // of a dependant, which a pass runs after this series' and never beside its build.
    const float* GetSeries(int line) const override KH_NO_THREAD_SAFETY_ANALYSIS;
    FILETIME GetLastTime() override;
    void AddDependent(CChartObject* dependent, int arg) override;
    void ResetVisibleRange() override;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());
    // Candles or bars without marks or levels, the price line drawn apart or not shown.
    bool GetBarwisePaint(const CChartObjectView& view, sBarwisePaint& paint) const override KH_REQUIRES(BufferLock());
    // While set, Paint leaves the price line out and PaintPriceLine draws it, with what Paint
    // draws over it, on its row alone: a chart that keeps the series' bars without the line moves
    // the line by drawing one row. Taken only for candles or bars without marks; whether it was.
    bool SetPriceLineApart(bool apart);
    void PaintPriceLine(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) KH_REQUIRES(BufferLock());
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    COLORREF GetColor() const override;
    int SnapToPrice(CChartObjectView* view, QPoint& point, FILETIME barTime) override;
    int SnapToHighLow(FILETIME& time, float& price, int x, int y) override;
    void AddPriceMarkers(FILETIME time, std::vector<sPriceMarker>& markers) override;
    void DrawStatusBox(Gdi& dc, CChartObjectView* view) override;
    // Why the history's bars build nothing in the chosen style ("Box size 0": a Point & Figure
    // box of 0 or less); empty while they build bars or there are none yet.
    QString EmptyBuildReason() const;
    int GetChartStyle() const override { return m_param.style; }
    std::vector<uint8_t> NewAppearance(int version) const override;
    uint32_t GetAppearanceSize(int) const override { return sizeof(sBaseDataAppearance); }
    bool HasSourceConditions() const override { return true; }
    bool Save(QIODevice& file) const override;
    bool Load(QIODevice& file, int version) override;

    // --- CIndicator: the series' own bars ---
    int GetPeriod() const override { return m_period.load(); }
    void GetVisibleRange(int& first, int& last, FILETIME firstTime, FILETIME lastTime) override;
    void FindIndexRange(int& first, int& last, FILETIME firstTime, FILETIME lastTime) override;
    // Hands out the times as GetSeries the lines.
    std::span<const FILETIME> GetTimes() const override KH_NO_THREAD_SAFETY_ANALYSIS;
    int GetSourceSeries(int) const override { return 0; }

    // --- The main series ---
    void SetDataSource(CHistory* history) override { m_history.store(history); }
    CHistory* GetDataSource() const { return m_history.load(); }
    // Stores the code; the caller rebuilds.
    void SetChartStyle(int style) override { m_param.style = style; }
    // History data arrived: takes the history's record and rebuilds.
    void LoadBars(const sHistoryInfo& info);
    // The same with the record of the data source; nothing without one.
    void LoadBars() override;
    void BuildStyleBars() override;
    // Puts bars built elsewhere in place, as a build does (the footprint bars of the intraday
    // recorder come this way); trimmed to the chart's bar limit.
    void TakeStyledSeries(sStyledSeries s);
    void SetSymbolAndPeriod(const QString& name, int period) override;
    // Whole days since 1601; before the start of a session over midnight, the day before.
    int TradingDayOfTime(FILETIME utc) const override;
    bool IsInHiddenSession(FILETIME utc) const;
    // MetaStock records of bar i: date, O, H, L, C, volume (daily) and date, time, O, H, L, C,
    // volume (intraday), each a MBF single. False for an index outside the bars.
    bool GetDailyRecord(int index, std::array<uint32_t, 6>& out) const;
    bool GetIntradayRecord(int index, std::array<uint32_t, 7>& out, bool forceTime) const;
    void DrawHighLowCaption(Gdi& dc, const GdiRect& rect);

    // --- Settings (the data settings sheet edits them; a rebuild follows) ---
    const sBaseDataParam& Param() const { return m_param; }
    void SetParam(const sBaseDataParam& p) { m_param = p; }
    const sBaseDataAppearance& ObjectAppearance() const { return m_appearance; }
    void SetObjectAppearance(const sBaseDataAppearance& a) { m_appearance = a; }
    const sFootprintSettings& FootprintSettings() const { return m_footprint; }
    void SetFootprintSettings(const sFootprintSettings& f)
    {
        m_footprint = f;
        m_fitFootprintTick = false;
    }

    // --- Footprint bars (style 13): built from a footprint history instead of the bar history ---
    void SetTickProfile(CDHistory* history) { m_tickProfile.store(history); }
    CDHistory* GetTickProfile() const { return m_tickProfile.load(); }
    // Fits a new footprint's tick size (FitFootprintTick), then asks the main frame for the
    // footprint history of the symbol, period and footprint settings.
    void ReattachTickProfile() override;
    // A footprint whose default tick size is larger than every price the symbol has shows one
    // level per bar: it starts from the symbol's own price step instead. Decided once, the first
    // time the series is a footprint and a price is known; settings the user made, or a file
    // brought other than the default of a series that was never a footprint, are never changed.
    void FitFootprintTick();
    // Builds the series from the footprint history's bars and puts it in place; the number of
    // bars, 0 without a history.
    int LoadFootprintBars();
    void DrawFootprint(Gdi& dc, CChartObjectView* view);
    // The price level under y: floor(price / tick size + 0.001).
    int32_t PriceLevelAtY(int y, const CChartObjectView* view) const;
    float FootprintBarWidth() const;
    float FootprintColumnWidth() const;
    int GetMaxBars() const { return m_maxBars; }
    void SetMaxBars(int n) { m_maxBars = n; }
    bool GetHideSession() const { return m_hideSession != 0; }
    void SetHiddenSession(bool hide, const SYSTEMTIME& start, const SYSTEMTIME& end);
    SYSTEMTIME HiddenSessionStart() const { return m_hiddenStart; }
    SYSTEMTIME HiddenSessionEnd() const { return m_hiddenEnd; }
    float GetKagiAmount() const { return m_kagiAmount; }
    bool ShowHighLow() const { return m_showHighLow != 0; }
    void SetShowHighLow(bool on) { m_showHighLow = on ? 1 : 0; }
    bool AutoShadowColour() const { return m_autoShadow != 0; }
    void SetAutoShadowColour(bool on) { m_autoShadow = on ? 1 : 0; }
    bool GradientFill() const { return m_gradient != 0; }
    void SetGradientFill(bool on) { m_gradient = on ? 1 : 0; }
    bool Bicolor() const { return m_bicolor != 0; }
    void SetBicolor(bool on) { m_bicolor = on ? 1 : 0; }
    bool DisplayPercentChange() const { return m_displayPercent != 0; }
    void SetDisplayPercentChange(bool on) { m_displayPercent = on ? 1 : 0; }
    bool ShowSessionDelimiter() const { return m_showDelimiter != 0; }
    void SetShowSessionDelimiter(bool on) { m_showDelimiter = on ? 1 : 0; }
    COLORREF SessionDelimiterColour() const { return m_delimiterColour; }
    void SetSessionDelimiterColour(COLORREF c) { m_delimiterColour = c; }
    // --- State of the last build ---
    int GetBuiltCount() const;
    bool IsTooManyBars() const { return m_tooMany.load(); }
    float GetLastBuiltPrice() const;
    float GetLastPrice() const;
    float GetChangePercent() const { return m_changePercent.load(); }
    bool IsTwoSided() const;
    CSymbol* GetSymbol() const { return m_symbol.load(); }
    int GetLargestVisibleVolume() const { return m_largestVisibleVolume; }

private:
    struct sPaintTools;

    // Takes what the history's record tells, when the symbol's record has come (`known`);
    // before that the series keeps its digits and builds without rounding to them.
    void TakeInfo(const sHistoryInfo& info, bool known);
    void LoadBars(const sHistoryInfo& info, bool known);
    // The built series replaces the old one in one step; the old one's storage is kept for the
    // next build. Under the build lock.
    void PutInPlace(sStyledSeries& s, int chartMax) KH_REQUIRES(m_buildLock);
    // A quote that changed only the newest bar (or added bars) rewrites only the rows it changes,
    // when the series was built from the same history with the same settings. False: build it
    // whole. Under the build lock.
    bool UpdateNewestRows(CHistory& history, const sStyleParams& p, int chartMax) KH_REQUIRES(m_buildLock);
    sStyleParams StyleParams() const;
    // The bar of the series that holds the time, or -1. Under the buffer lock.
    int BarHolding(FILETIME time) const KH_REQUIRES(BufferLock());
    // The visible scan: first bar at or after `from`, last at or after `to`.
    void ScanRange(int& first, int& last, FILETIME from, FILETIME to) const KH_REQUIRES(BufferLock());
    int BarCount() const { return GetBarCount(); }
    float Value(int line, int bar) const KH_REQUIRES(BufferLock()) { return m_lines[size_t(line)][size_t(bar)]; }
    sBaseDataAppearance ViewAppearance(const CChartObjectView* view) const;
    // The message and caption faces, each made when first drawn with: a plain chart draws with
    // none of them, and making one loads the face to measure it.
    const QFont& FontLarge();
    const QFont& FontMedium();
    const QFont& FontSmall();
    // The style drawings, over the visible bars [firstBar, lastBar].
    void FillPaintTools(sPaintTools& t, const CChartObjectView* view, const sBaseDataAppearance& a) const;
    void PaintBars(Gdi& dc, CChartObjectView* view, const sPaintTools& t, int firstBar, int lastBar) KH_REQUIRES(BufferLock());
    void PaintPointFigure(Gdi& dc, CChartObjectView* view, const sBaseDataAppearance& a, int h, int firstBar,
                          int lastBar) KH_REQUIRES(BufferLock());
    void PaintKagi(Gdi& dc, CChartObjectView* view, const sPaintTools& t, int firstBar, int lastBar) KH_REQUIRES(BufferLock());
    void PaintPitBars(Gdi& dc, CChartObjectView* view, const sBaseDataAppearance& a, int h, int firstBar,
                      int lastBar) KH_REQUIRES(BufferLock());
    void PaintSessionDelimiters(Gdi& dc, CChartObjectView* view, int firstBar, int lastBar) KH_REQUIRES(BufferLock());
    void PaintMessages(Gdi& dc, CChartObjectView* view, bool tooMany, bool loading, int received,
                       const QString& emptyReason);
    // The footprint branches of the extent, the hit test and the cursor text.
    void FootprintMinMax(FILETIME first, FILETIME last, float& min, float& max);
    int FootprintCheckPoint(int bar, int x, int y, CChartObjectView* view);
    QString FootprintCursorText(FILETIME time, CChartObjectView* view);
    // Whether the history still waits for requested bars, and how many it holds.
    bool HistoryLoading(int& received) const;

    // Settings.
    sBaseDataParam m_param;
    sBaseDataAppearance m_appearance;
    sFootprintSettings m_footprint;
    bool m_fitFootprintTick = true;  // the footprint settings are still the defaults, undecided
    int32_t m_maxBars = kDefaultMaxBars;
    int32_t m_hideSession = 0;
    SYSTEMTIME m_hiddenStart, m_hiddenEnd;
    uint8_t m_showHighLow = 1;
    uint8_t m_autoShadow = 0;
    int32_t m_gradient = 0;
    int32_t m_bicolor = 0;
    int32_t m_displayPercent = 1;
    int32_t m_showDelimiter = 1;
    COLORREF m_delimiterColour = 0xAABBA2;
    bool m_priceLineApart = false;  // UI thread only
    float m_kagiAmount = 0.005f;

    // From the history's record.
    std::atomic<CHistory*> m_history{nullptr};
    // The footprint history (owned by the intraday store, which keeps it for its life).
    std::atomic<CDHistory*> m_tickProfile{nullptr};
    std::atomic<CSymbol*> m_symbol{nullptr};
    std::atomic<int> m_period{0};
    mutable kh::Mutex m_textLock;
    QString m_description KH_GUARDED_BY(m_textLock);
    int32_t m_quoteKind = 2;        // the record's quote kind + 1
    bool m_twoSided = false;        // bars carry ask prices beside the bid prices
    sSessionTimes m_session;
    bool m_roundToDigits = true;    // the digits came with the symbol's record

    // The build. Builds never overlap; each takes the buffer lock only to put its result in place.
    kh::Mutex m_buildLock KH_ACQUIRED_BEFORE(BufferLock());
    sStyledSeries m_spare KH_GUARDED_BY(m_buildLock);  // the next build's storage
    // What the series in place was built from.
    struct sBuiltFrom {
        bool valid = false;
        const CHistory* history = nullptr;
        sBarsStamp stamp;
        sStyleParams params;
        int chartMax = 0;
        sStyledTail tail;
    };
    sBuiltFrom m_builtFrom KH_GUARDED_BY(m_buildLock);
    std::vector<sBar> m_newest KH_GUARDED_BY(m_buildLock);  // the newest bars of an update
    // The series in place, replaced under the buffer lock.
    std::array<std::vector<float>, kSeriesLines> m_lines KH_GUARDED_BY(BufferLock());
    std::vector<FILETIME> m_times KH_GUARDED_BY(BufferLock());
    std::vector<int32_t> m_codes KH_GUARDED_BY(BufferLock());
    float m_lastPrice KH_GUARDED_BY(BufferLock()) = 0;
    float m_lastBuiltPrice KH_GUARDED_BY(BufferLock()) = 0;
    float m_pfBox KH_GUARDED_BY(BufferLock()) = 0;
    std::atomic<bool> m_tooMany{false};
    std::atomic<bool> m_dataReady{false};
    std::atomic<float> m_changePercent{0};

    ATOM m_keyAtom = 0;
    mutable kh::Mutex m_dependentsLock;
    std::vector<CChartObject*> m_dependents KH_GUARDED_BY(m_dependentsLock);
    int m_largestVisibleVolume = 0;
    std::optional<QFont> m_fontLarge, m_fontMedium, m_fontSmall;
};

} // namespace kh

#pragma once
// The base of the main series, every indicator and the KPaint fiber: the link to the source's
// bars (count, period, bar times), the cached visible range, the output buffers, and the drawing
// and hit tests every indicator shares.
//
// A new indicator kind is one small file: its parameter block, its maths as a pure function
// over spans (testable without painting), and a class over CIndicator that keeps the block in
// its class record (checked on Load: shifts with IsShiftAllowed), calls the function from
// Calculate and draws with DrawSeries. Its property
// sheet lives apart and edits the block through SetPropertiesBlock. SyncWithSource changes the
// bar count and resizes the buffers under BufferLock in one go.

#include <cstdint>
#include <span>
#include <vector>

#include "chart/model/chartobject.h"
#include "chart/model/gdi.h"

namespace kh {

class CIndicator : public CChartObject {
public:
    // Plot styles of DrawSeries.
    enum ePlotStyle { kLine = 0, kHistogram = 1, kDots = 2, kSteps = 3, kStepsNoZero = 4 };
    // Distance in pixels within which a line is hit.
    static constexpr double kHitDistance = 6.0;
    // The furthest an output line may be shifted either way, in bars: far past what a chart
    // holds (15,000 bars at most). Class records and stored blocks asking more are refused
    // whole: their shift sizes the output buffers.
    static constexpr int kMaxShift = 100000;
    static constexpr bool IsShiftAllowed(int64_t shift) { return shift >= -kMaxShift && shift <= kMaxShift; }

    explicit CIndicator(IChartHost& host);

    // --- CChartObject ---
    QString GetSourceText() const override;
    CChartObject* GetSource() const override { return m_source; }
    bool IsIndicator() const override { return true; }
    void CopyFrom(const CChartObject&) override {}
    std::unique_ptr<CChartObjectView> CreateView(IChartWindow* chart) override;
    void ResetVisibleRange() override;
    int GetBarCount() const override { return m_barCount; }
    QString GetDisplayName() const override;
    FILETIME GetLastTime() override;
    QString GetLastValueText(int line, int arg) override;

    // --- Added by the indicator base ---
    virtual bool IsSymbolAndPeriod(const QString& symbol, int period) const;
    virtual int GetPeriod() const;
    virtual void GetVisibleRange(int& first, int& last, FILETIME firstTime, FILETIME lastTime);
    virtual void FindIndexRange(int& first, int& last, FILETIME firstTime, FILETIME lastTime);
    // One time per bar; the main series owns them, everyone else asks its source.
    virtual std::span<const FILETIME> GetTimes() const;
    // The source's output line that parameter `index` selects.
    virtual int GetSourceSeries(int index) const = 0;

    // Under this object's lock: the source's symbol name and title.
    void RefreshSourceTexts();
    QString GetTitle() const { return Title(); }

    // The bar at that time: an exact time gives its bar, a time inside a bar's interval that bar,
    // a time before the first bar or after the last bar's time 0.
    int FindBar(FILETIME time) const;
    bool IsNearLine(int index, const float* series, int x, int y) const;
    bool IsInHistogramBar(int index, int barY, int ignored, int y, CChartObjectView* view) const;

    // Draws one output line over the visible range. `shift` is the line's forward shift.
    void DrawSeries(Gdi& dc, const float* series, CChartObjectView* view, int plotStyle, const GdiPen& linePen,
                    int paintWidth, COLORREF colour, COLORREF secondColour, int line, int shift);
    // DrawSeries of a line without KPaint marks.
    void DrawPlainLine(Gdi& dc, const float* series, CChartObjectView* view, const GdiPen& linePen, int shift);
    // KPaint glyph `style` at x; `position` is the running y of that side and moves on by 14.
    void DrawGlyph(Gdi& dc, int style, int x, int& position, COLORREF brush, COLORREF pen);
    void DrawPointMarkers(Gdi& dc, const float* series, CChartObjectView* view, COLORREF colour);

    int FirstVisible() const { return m_firstVisible; }
    int LastVisible() const { return m_lastVisible; }

protected:
    CIndicator* SourceIndicator() const;
    // Bar count and period taken over from the source by SyncWithSource. The count changes only
    // under the buffer lock, with the buffers it sizes; the calculation reads it without.
    void SetBarCount(int n) KH_REQUIRES(BufferLock()) { m_barCount = n; }
    void SetPeriod(int minutes) { m_period = minutes; }

    int m_firstVisible = -1;
    int m_lastVisible = -1;

private:
    int m_barCount = 0;
    int m_period = 0;
};

} // namespace kh

#pragma once
// The value scale of one object view in one pane: values to y pixels and back (linear or by the
// natural logarithm), the visible value range rounded to readable steps, dragging on the strip,
// links between two scales, and the strip with its ticks, numbers and value labels.
//
// Views in one pane that share a scale key chain their scales to the first one (the master); the
// root of a chain does the mapping for all of them. Scales never own each other: a scale that
// goes away unhooks itself from its partner and from the scales chained to it.
//
// y is an int everywhere, kept within +-16,777,216 whatever the value: huge ranges, values <= 0
// on a log scale and damaged records never become undefined conversions.

#include <cstdint>
#include <utility>
#include <vector>

#include <QFont>
#include <QString>

#include "chart/model/gdi.h"
#include "core/kit/vectorwidth.h"

class QIODevice;

namespace kh {

class RecordReader;
class RecordWriter;

// What the scale needs of the pane that shows it (the pane is built later, in chart/view).
class IScalePane {
public:
    // The font of the value labels.
    virtual QFont LabelFont() const = 0;

protected:
    ~IScalePane() = default;
};

// One entry of the strip's context menu (menu 370): a chart command with its text
// (resources/chartcommandlist.h). Menus need widgets, so the scale only says what the menu
// holds; the chart window turns the list into a menu tracked with the right button at the
// cursor, kept on the monitor that holds the point.
struct sScaleMenuItem {
    int command;
    QString text;
    bool checked;
    bool enabled;
};

class CPriceScale {
public:
    static constexpr int kStateRecordSize = 28;
    static constexpr int kReferenceRecordSize = 24;

    // `master` null: this scale is a root.
    CPriceScale(int digits, CPriceScale* master);
    ~CPriceScale();
    CPriceScale(const CPriceScale&) = delete;
    CPriceScale& operator=(const CPriceScale&) = delete;

    // --- Mapping, through the root of the master chain.
    int ValueToY(double value) const;
    // The point (x[i], ValueToY(values[i])) of each value, x[i] bounded to an int as BoundedInt
    // does: a series line's points in one pass.
    void ValuesToPoints(std::span<const float> values, const float* x, QPoint* points) const;
    // The same on the vector path of `width` at most; every width places the same points.
    void ValuesToPoints(std::span<const float> values, const float* x, QPoint* points, eVectorCap width) const;
    float ValueToYF(double value) const;
    float YToValue(int y) const;
    CPriceScale* GetRoot();
    const CPriceScale* GetRoot() const;

    // --- Queries.
    bool IsLogarithmic() const;   // of the root
    bool GetRangeLocked() const;  // the root's fed flag
    // This scale or one of its masters has a partner.
    bool HasDependentScale() const;

    // --- Range. Objects widen the accumulators through the references below between
    // ResetRange and UpdateRange.
    void ResetRange();
    // Marks this scale and all its masters as fed, the farthest master first.
    void LockRange();
    void UpdateRange();
    float& MinAccumulator() { return m_minAcc; }
    float& MaxAccumulator() { return m_maxAcc; }
    int& Digits() { return m_digits; }
    int GetDigits() const { return m_digits; }

    // --- Settings.
    void ToggleAutoScale() { m_autoScale = !m_autoScale; }
    void ToggleLogarithmic() { m_logarithmic = !m_logarithmic; }
    void SetVerticalShift(int pixels) { m_verticalShift = pixels; }
    void SetGradient(bool on) { m_gradient = on; }
    void SetColors(COLORREF c1, COLORREF c2)
    {
        m_gradientColour1 = c1;
        m_gradientColour2 = c2;
    }
    // Only when none is set, and never one that would close a loop.
    void SetMaster(CPriceScale* master);
    void SetScaleAtom(uint16_t atom) { m_scaleAtom = atom; }
    uint16_t GetScaleAtom() const { return m_scaleAtom; }
    // A pane takes the scale: its label font and its plot rectangle.
    void SetPane(IScalePane* pane, const GdiRect& rect)
    {
        m_pane = pane;
        m_rect = rect;
    }
    void SetRect(const GdiRect& rect) { m_rect = rect; }
    void SetStripWidth(int width) { m_stripWidth = width; }

    // --- Dragging on the strip.
    void BeginDrag(int x, int y);
    void ZoomDrag(int x, int y);
    void ScrollDrag(int x, int y);

    // --- Links between two roots.
    void SetPartner(CPriceScale* other);
    void ResetZoom();
    void ComputeZoom();
    void MatchDependentZoom();
    void BalanceDependentOffset();
    void FitDependent();
    void SyncDependent();

    // --- Drawing.
    void DrawStripTicks(Gdi& gdi, int right, COLORREF colour) const;
    // The numbers of the major ticks, right of the ticks' ends and clear of them (in a smaller
    // size of the font when the strip is too narrow for the widest), each only where the pane
    // holds it whole and, with a text room, where no text or value label is: a chart draws them
    // after its objects.
    void DrawStripNumbers(Gdi& gdi, int right, COLORREF colour) const;
    // arrow 1 up, 2 down; a placement value other than 0 places the label there. With a text
    // room the room places it (CTextRoom::AddLabel): on its level, stepped aside, or left out;
    // `onLevel` for a drawn line's price, which stays on its line.
    void DrawValueLabel(Gdi& gdi, COLORREF boxColour, COLORREF textColour, double value, int digits, int arrow,
                        bool percent, double percentValue, double placement, bool onLevel = false) const;
    void DrawValueLabelPair(Gdi& gdi, COLORREF box1, COLORREF text1, COLORREF box2, COLORREF text2, double value1,
                            double value2, int digits) const;
    // Where the value label of `value` (no percent) begins: a text beside its line ends there.
    int ValueLabelLeft(Gdi& gdi, double value, int digits) const;
    // The items of the context menu as they stand now.
    std::vector<sScaleMenuItem> ContextMenuItems() const;

    // --- Records of page files: the scale state (28 bytes) and the link reference (24 bytes).
    // A short transfer fails and, on reading, leaves the scale as it was.
    void WriteRange(RecordWriter& w) const;
    bool ReadRange(RecordReader& r);
    void WriteReference(RecordWriter& w) const;
    bool ReadReference(RecordReader& r);
    bool WriteRange(QIODevice& dev) const;
    bool ReadRange(QIODevice& dev);
    bool WriteReference(QIODevice& dev) const;
    bool ReadReference(QIODevice& dev);

    // --- State, for the pane, the views and tests.
    CPriceScale* Master() const { return m_master; }
    CPriceScale* Partner() const { return m_partner; }
    bool AutoScale() const { return m_autoScale; }
    bool Logarithmic() const { return m_logarithmic; }
    bool Fed() const { return m_fed; }
    bool Gradient() const { return m_gradient; }
    COLORREF GradientColour1() const { return m_gradientColour1; }
    COLORREF GradientColour2() const { return m_gradientColour2; }
    int VerticalShift() const { return m_verticalShift; }
    int StripWidth() const { return m_stripWidth; }
    const GdiRect& Rect() const { return m_rect; }
    IScalePane* Pane() const { return m_pane; }
    int64_t LowBound() const { return m_lowBound; }
    int64_t HighBound() const { return m_highBound; }
    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    double MajorStep() const { return m_majorStep; }
    double MinorStep() const { return m_minorStep; }
    float MajorStepF() const { return m_majorStepF; }
    double PixelsPerUnit() const { return m_pixelsPerUnit; }
    double Zoom() const { return m_zoom; }
    double Offset() const { return m_offset; }
    double LinkOffset() const { return m_linkOffset; }
    double FitFactor() const { return m_fitFactor; }
    double NaturalHeight() const { return m_naturalHeight; }
    double BottomValue() const { return m_bottomValue; }
    double TopValue() const { return m_topValue; }
    float DataMinimum() const { return m_dataMin; }
    float DataMaximum() const { return m_dataMax; }
    double ReferenceMaximum() const { return m_refMax; }
    double ReferenceMinimum() const { return m_refMin; }
    double ReferencePixelsPerUnit() const { return m_refPixelsPerUnit; }

private:
    int LinearY(double value) const;
    int LogY(double value) const;
    static void Remove(std::vector<CPriceScale*>& list, CPriceScale* gone);
    // A value label as measured, to be drawn where it is placed.
    struct sValueLabel {
        COLORREF boxColour = 0, textColour = 0;
        int arrow = 0;
        bool percent = false;
        // The percent's box above the value's instead of below it.
        bool percentAbove = false;
        QFont font;
        QString text, percentText;
        int blanks = 0, left = 0, grow = 0;
    };
    void PaintValueLabel(Gdi& gdi, const sValueLabel& label, int y) const;
    // With the label font selected: the blanks after the number and the box's left end.
    std::pair<int, int> LabelBlanksAndLeft(const Gdi& gdi, const QString& text) const;
    // The kept pixels of a value label's box and number for this paint.
    GdiFramedText& KeptLabel(const Gdi& gdi, const GdiRect& frame, const QString& text, const GdiRect& box,
                             unsigned format) const;

    uint16_t m_scaleAtom = 0;
    int64_t m_lowBound = 0, m_highBound = 1;
    float m_majorStepF = 1.0f, m_minorStepF = 1.0f;
    IScalePane* m_pane = nullptr;
    bool m_logarithmic = false;
    bool m_dragPending = false;
    bool m_autoScale = true;
    bool m_fed = false;
    float m_dataMin = 0.0f, m_dataMax = 0.0f;
    GdiRect m_rect;
    int m_stripWidth = 65;
    double m_refMax = 0.0, m_refMin = 0.0, m_refPixelsPerUnit = 0.0;
    float m_dragMin = 0.0f, m_dragMax = 0.0f, m_dragPixelsPerUnit = 0.0f;
    int m_dragX = 0, m_dragY = 0;
    COLORREF m_gradientColour1 = 0xD5D9E5, m_gradientColour2 = 0xBBC7C9;
    bool m_gradient = true;
    int m_verticalShift = 8;
    CPriceScale* m_master = nullptr;
    CPriceScale* m_partner = nullptr;
    std::vector<CPriceScale*> m_dependants;  // scales whose master this is
    std::vector<CPriceScale*> m_linkedFrom;  // scales whose partner this is
    double m_minimum = 0.0;
    double m_minorStep = 1.0, m_majorStep = 1.0;
    double m_maximum = 0.0;
    double m_pixelsPerUnit = 1.0;
    double m_zoom = 1.0;
    double m_offset = 0.0;
    double m_linkOffset = 0.0, m_fitFactor = 1.0, m_naturalHeight = 0.0;
    double m_bottomValue = 0.0, m_topValue = 0.0;
    float m_minAcc = 1e6f, m_maxAcc = -1e6f;
    int m_digits;
    // Value labels drawn by the last paint and by this one, copied while they show the same:
    // laying out and shaping a number costs more than copying its box. A paint drops what the
    // one before it did not draw.
    struct LabelPixels {
        GdiFramedText pixels;
        uint64_t paint = 0;
    };
    mutable std::vector<LabelPixels> m_labelPixels;
    mutable uint64_t m_labelPaint = 0;
};

} // namespace kh

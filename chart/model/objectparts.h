#pragma once
// What a chart object holds of kinds that later layers build: the alerts attached to it, the
// horizontal levels of its pane and the KPaint fibers that mark its bars. Those layers derive
// from these; the chart model only stores, saves, draws and asks them.

#include <cstdint>

namespace kh { class Gdi; }
#include "platform/filetime.h"

#include <QString>
#include <QStringList>

class QIODevice;

namespace kh {

class CChartObject;
class CChartObjectView;

// An alert attached to a chart object (the alerts subsystem's base).
class CBaseAlert {
public:
    virtual ~CBaseAlert() = default;
    // The alert's own record; false on a short transfer.
    virtual bool Write(QIODevice& file) const = 0;
    virtual bool Read(QIODevice& file, int version) = 0;
    // Nonzero when the alert's condition holds.
    virtual int Check(int arg) = 0;
    virtual void Fire() = 0;
    // Runs the settings dialog; true on OK.
    virtual bool EditSettings() = 0;
    // The texts of lists that show alerts of an object (the traffic light's row dialog).
    virtual QString GetName() const { return {}; }
    virtual QString GetConditionText() const { return {}; }
    // For an alert read from a file made elsewhere: switches off the actions that reach past this
    // machine (e-mail, trade orders) and names them; empty when it had none.
    virtual QString SwitchOffOutsideActions() { return {}; }
};

// A horizontal level of an indicator pane, drawn before the object.
class ILinkedLevel {
public:
    virtual ~ILinkedLevel() = default;
    virtual bool Write(QIODevice& file) const = 0;
    virtual bool Read(QIODevice& file, int version) = 0;
    // After a read: false when the level holds nothing that can be drawn (it is left out); a
    // value it can mend is mended, and each change added to `notes` ("Width NaN → 1").
    virtual bool FixLoaded(QStringList& notes) { return true; }
    virtual void Draw(Gdi& dc, CChartObjectView* view) = 0;
};

// A KPaint fiber as the series drawing sees it.
class IBarMarker {
public:
    // Condition flags.
    static constexpr uint32_t kPaint = 0x01;
    static constexpr uint32_t kGlyph = 0x08;
    static constexpr uint32_t kSelectionMarks = 0x10;
    // With kPaint: only the outline and wick take the paint colour, the body keeps its own.
    static constexpr uint32_t kPaintOutlineOnly = 0x20;

    virtual ~IBarMarker() = default;
    virtual bool IsTrueAtTime(FILETIME barTime) = 0;
    virtual uint32_t Flags() const = 0;
    // Even styles are drawn above the bar, odd ones below; style / 2 picks the glyph.
    virtual int GlyphStyle() const = 0;
    // The object and output line the fiber marks.
    virtual const CChartObject* TargetObject() const = 0;
    virtual int TargetLine() const = 0;
    // COLORREFs of the glyph (brush and pen) and of the painted bar.
    virtual uint32_t MarkBrushColor() const = 0;
    virtual uint32_t MarkPenColor() const = 0;
    virtual uint32_t PaintColor() const = 0;
};

} // namespace kh

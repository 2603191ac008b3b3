#pragma once
// What the oscillator kinds share beyond the kit: value texts as the bare value (behind the
// line's prefix when asked), the three cursor-text layouts these kinds use, whether the alert
// dialog offers source conditions, and the range checks of their lengths.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "indicators/kit/kitindicator.h"

namespace kh {

// The levels 75, 50 and 25 of the stochastic-type kinds.
inline constexpr sDefaultLevel kQuarterLevels[] = {{75.0, 1.0f, 2, 0xC80000}, {50.0, 1.0f, 2, 0x323232}, {25.0, 1.0f, 2, 0x0000C8}};

enum class eCursorLayout {
    HeadingValues,       // heading, separator, values
    HeadingLabelValues,  // heading, "\n", label ("Locked" on a locked chart), "\n\n", values
    LabelHeadingValues,  // label ("Locked" on a locked chart), "\n", heading, "\n\n", values
};

struct sCursorForm {
    eCursorLayout layout = eCursorLayout::HeadingLabelValues;
    const char* separator = "\n";  // of HeadingValues
};

class COscillatorKind : public CKitIndicator {
public:
    // The value at the bar with the object's digits, behind the line's prefix when asked; empty
    // outside the bars. An unknown line reads the first.
    QString GetValueText(int line, int bar, int withPrefix) const override;
    // Values of the outputs with a cursor name, one a line: "name: value", or the bare value for
    // an empty name.
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    bool HasSourceConditions() const override { return m_sourceConditions; }

protected:
    COscillatorKind(IChartHost& host, const sIndicatorDescriptor& descriptor, void* param, void* appearance,
                    sCursorForm cursor, bool sourceConditions = false)
        : CKitIndicator(host, descriptor, param, appearance), m_cursor(cursor), m_sourceConditions(sourceConditions)
    {
    }
    // The kit's painting over a horizontal line of the kind's own block, drawn when `shown`.
    void PaintOverLine(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView& view, bool shown, int style,
                       float width, COLORREF colour, float value) KH_REQUIRES(BufferLock());

private:
    sCursorForm m_cursor;
    bool m_sourceConditions;
};

} // namespace kh

/*
 * Draws a level line beneath the kit's own painting and turns output values into text for the
 * shared oscillator base. Both text methods take BufferLock() themselves, while PaintOverLine
 * expects its caller to hold it. The cursor text follows the layout each kind hands to the
 * constructor.
 */
#include "indicators/oscillators/oscillatorbase.h"

#include <cmath>

#include "chart/model/gdi.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"

namespace kh {

void COscillatorKind::PaintOverLine(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView& view, bool shown,
                                    int style, float width, COLORREF colour, float value)
{
    if (GetBarCount() <= 0)
        return;
    // The level line goes first so the kit's painting lies over it; the clip returns to the pane
    // before that painting starts.
    if (shown) {
        view.ClipToPlotArea(dc);
        DrawLevelLine(dc, view, style, width, colour, value);
        view.ClipToPane(dc);
    }
    CKitIndicator::Paint(dc, first, last, &view);
}

QString COscillatorKind::GetValueText(int line, int bar, int withPrefix) const
{
    std::lock_guard g(BufferLock());
    if (bar < 0 || bar >= GetBarCount() || OutputCount() == 0)
        return {};
    if (line < 0 || line >= OutputCount())
        line = 0;
    // The output is measured separately from the bar count, so a buffer shorter than the bars
    // gives empty text instead of a read past its end.
    const std::span<const float> out = OutputValues(line);
    if (size_t(bar) >= out.size())
        return {};
    QString text = FormatNumber(out[size_t(bar)], GetDigits());
    const char16_t* prefix = Descriptor().outputs[size_t(line)].valuePrefix;
    if (withPrefix && prefix)
        text.prepend(QString::fromUtf16(prefix));
    return text;
}

QString COscillatorKind::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view)
{
    const int bar = FindBar(barTime);
    const bool withLabel = m_cursor.layout != eCursorLayout::HeadingValues;
    // Must precede the switch, where both label layouts read GetLabel().
    if (withLabel && view && view->IsChartLocked())
        SetTexts(GetName(), QStringLiteral("Locked"));
    QString text;
    switch (m_cursor.layout) {
    case eCursorLayout::HeadingValues:
        text = heading + QLatin1String(m_cursor.separator);
        break;
    case eCursorLayout::HeadingLabelValues:
        text = heading + QLatin1Char('\n') + GetLabel() + QLatin1String("\n\n");
        break;
    case eCursorLayout::LabelHeadingValues:
        text = GetLabel() + QLatin1Char('\n') + heading + QLatin1String("\n\n");
        break;
    }
    std::lock_guard g(BufferLock());
    bool first = true;
    for (int l = 0; l < OutputCount(); ++l) {
        const char16_t* name = Descriptor().outputs[size_t(l)].cursorName;
        if (!name)
            continue;
        const std::span<const float> out = OutputValues(l);
        // A bar index outside the bars or the buffer reads as 0, so each output with a cursor name
        // still gets its line.
        const float v = bar >= 0 && bar < GetBarCount() && size_t(bar) < out.size() ? out[size_t(bar)] : 0.0f;
        if (!first)
            text += QLatin1Char('\n');
        if (*name)
            text += QString::fromUtf16(name) + QLatin1String(": ");
        text += FormatNumber(v, GetDigits());
        first = false;
    }
    return text;
}

} // namespace kh

#include "indicators/volume/volumefamily.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/model/gdi.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/volume/volumecalc.h"

namespace kh {

// A null prefix gives the bare number even when one is asked for.
QString PrefixedValue(const char16_t* prefix, float value, int digits, int withPrefix)
{
    const QString text = FormatNumber(value, digits);
    return withPrefix && prefix ? QString::fromUtf16(prefix) + text : text;
}

float CVolumeFamily::ValueAt(int line, int bar) const
{
    // The span's size is tested besides the bar count: with 100 bars and 98 values, bars 98 and 99
    // read 0 instead of running past the end.
    const std::span<const float> out = OutputValues(line);
    return bar >= 0 && bar < GetBarCount() && size_t(bar) < out.size() ? out[size_t(bar)] : 0.0f;
}

QString CVolumeFamily::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView*)
{
    const int bar = FindBar(barTime);
    std::lock_guard g(BufferLock());
    QString text = heading + QLatin1Char('\n');
    // An output without a cursor name gets no row, yet `l` stays the output index, so the rows
    // after it still read their own values. A bar that ValueAt rejects shows as 0.
    for (size_t l = 0; l < Descriptor().outputs.size(); ++l)
        if (const char16_t* name = Descriptor().outputs[l].cursorName)
            text += QLatin1Char('\n') + QString::fromUtf16(name) + QLatin1String(": ") +
                    FormatNumber(ValueAt(int(l), bar), GetDigits());
    return text;
}

QString CVolumeFamily::GetValueText(int line, int bar, int withPrefix) const
{
    std::lock_guard g(BufferLock());
    if (bar < 0 || bar >= GetBarCount())
        return {};
    // Prefix and value both use the corrected index, so they cannot come from different lines.
    const int l = line >= 0 && line < OutputCount() ? line : 0;
    return PrefixedValue(Descriptor().outputs[size_t(l)].valuePrefix, ValueAt(l, bar), GetDigits(), withPrefix);
}

COLORREF CVolumeFamily::GetColor() const
{
    const CChartObjectView* view = GetCurrentView();
    // LookOf<COLORREF> takes just the leading colour, so a look drawn this way, such as
    // sVolumeLook, must keep its main colour as the first field.
    if (!view || Descriptor().outputs[0].lineRecord >= 0)
        return CKitIndicator::GetColor();
    return LookOf<COLORREF>(view);
}

// With no bars the index is -1 and the result 0.
float CVolumeFamily::LastValue(int line) const { return ValueAt(line, GetBarCount() - 1); }

void CVolumeFamily::PaintHistogram(Gdi& dc, CChartObjectView* view, int line, COLORREF up, COLORREF down)
{
    const std::span<const float> out = OutputValues(line);
    if (out.empty())
        return;
    DrawSeries(dc, out.data(), view, kHistogram, GdiPen::Null(), 1, up, down, line, 0);
}

int CVolumeFamily::HitHistogram(int bar, int y, CChartObjectView* view, int line)
{
    // A bar outside the chart has to miss here, because ValueAt would turn it into 0 and the test
    // would go on with a bar at the zero level.
    if (!view || bar < 0 || bar >= GetBarCount())
        return 0;
    return IsInHistogramBar(bar, view->PriceToY(ValueAt(line, bar)), 0, y, view) ? 1 : 0;
}

void CVolumeFamily::PaintPlotted(Gdi& dc, CChartObjectView* view, int line, const sLineF& look, int32_t plotType)
{
    const std::span<const float> out = OutputValues(line);
    if (out.empty())
        return;
    // Width 0 follows the bar spacing; a width from a file is bounded before it makes a pen.
    const float w = look.width == 0 ? view->GetBarWidth() / 9.0f : look.width;
    // A bar width of 18 gives a pen of 2, a stored width of 250 is cut to 100, and a negative or
    // NaN width fails the comparison and becomes 0.
    const int width = w > 0 ? int(std::min(w, 100.0f)) : 0;
    const int style = PenStyleOf(look.penStyle);
    // A plot type outside 0..2 is drawn as a line; HitPlotted tests it as one too.
    const int plot = plotType >= kLine && plotType <= kDots ? plotType : int(kLine);
    const GdiPen pen = GdiPen::Geometric(style, width, look.lineColor);
    view->ClipToPlotArea(dc);
    const GdiPen old = dc.SelectPen(pen);
    DrawSeries(dc, out.data(), view, plot, pen, width, look.lineColor, look.lineColor, line, 0);
    if (view->IsSelected())
        DrawPointMarkers(dc, out.data(), view, look.lineColor);
    // The old pen returns while `pen` still exists, since GDI cannot delete a selected pen. The
    // clip then goes back to the pane, or the price label would be confined to the plot area.
    dc.SelectPen(old);
    view->ClipToPane(dc);
    view->DrawPriceLabel(dc, look.showMarker, look.lineColor, look.markerTextColor, LastValue(line), GetDigits());
}

int CVolumeFamily::HitPlotted(int bar, int x, int y, CChartObjectView* view, int line, int32_t plotType)
{
    if (bar < 0)
        return 0;
    // A histogram is hit anywhere inside its bar, a line or dots near the drawn values. Without a
    // view there is no price scale to place the bar, so the line test serves.
    if (plotType == kHistogram && view)
        return HitHistogram(bar, y, view, line);
    const std::span<const float> out = OutputValues(line);
    return !out.empty() && IsNearLine(bar, out.data(), x, y) ? 1 : 0;
}

void CVolumeFamily::WidenRange(FILETIME first, FILETIME last, float& min, float& max, int line, bool skipZeros)
{
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
    if (m_firstVisible < 0 || m_lastVisible < 0)
        return;
    const std::span<const float> out = OutputValues(line);
    // `end` is exclusive: a last visible bar of 99 gives 100, lowered if there are fewer bars or
    // values.
    const int end = std::min<int>({m_lastVisible + 1, GetBarCount(), int(out.size())});
    for (int i = std::max(m_firstVisible, 0); i < end; ++i) {
        const float v = out[size_t(i)];
        // An infinity would stretch the range without limit, so values that are not finite are
        // passed over.
        if (!std::isfinite(v) || (skipZeros && v == 0.0f))
            continue;
        max = std::max(max, v);
        min = std::min(min, v);
    }
}

// --- Open Interest, Total Bid, Total Offer ---

CCopiedLine::CCopiedLine(IChartHost& host, const sIndicatorDescriptor& descriptor, sSeriesParam param, sPlotLook look)
    : CVolumeFamily(host, descriptor, &m_param, &m_appearance), m_param(param), m_appearance(look)
{
    // The base receives the addresses of m_param and m_appearance before either is initialised.
    // Construct runs in the body, when both hold their values.
    Construct();
}

void CCopiedLine::Compute() { CopyRepaired(SeriesInput(), Output(0)); }

void CCopiedLine::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int&)
{
    std::lock_guard g(BufferLock());
    // Zeros are skipped so that an empty bar does not drag the minimum down: 0, 5200 and 5300
    // widen the range by 5200 and 5300 alone.
    WidenRange(first, last, min, max, 0, true);
}

void CCopiedLine::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const sPlotLook look = LookOf<sPlotLook>(view);
    PaintPlotted(dc, view, 0, look.line, look.plotType);
}

int CCopiedLine::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    std::lock_guard g(BufferLock());
    return HitPlotted(bar, x, y, view, 0, view ? LookOf<sPlotLook>(view).plotType : 0);
}

QString CCopiedLine::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view)
{
    const int bar = FindBar(barTime);
    if (view && view->IsChartLocked())
        SetTexts(GetName(), QStringLiteral("Locked"));
    std::lock_guard g(BufferLock());
    return heading + QLatin1Char('\n') + GetLabel() + QLatin1String("\n\n") + FormatNumber(ValueAt(0, bar), GetDigits());
}

} // namespace kh

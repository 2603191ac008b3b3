// The drawing of the main series: the frame every style shares (high/low caption, price line,
// session delimiters and the daily code strip, price label, message boxes) and the bars of each
// style. Pens and brushes are made once per paint; the loops run over the visible bars only.

#include <algorithm>
#include <cmath>

#include "chart/model/basedata.h"
#include "chart/model/chartwindow.h"
#include "chart/model/objectparts.h"
#include "chart/model/objectview.h"
#include "chart/model/textroom.h"
#include "core/history/history.h"
#include "core/symbols/symbol.h"

namespace kh {

namespace {

// Integer division rounds each channel down: 200, 100, 51 become 100, 50, 25.
COLORREF Halved(COLORREF c) { return MakeColorRef(RedOf(c) / 2, GreenOf(c) / 2, BlueOf(c) / 2); }

COLORREF Tint(COLORREF c)
{
    // Moves a channel four fifths of the way to white: 0 becomes 204, 100 becomes 224 and 255
    // stays 255. The result cannot leave the range of a byte.
    auto t = [](uint8_t v) { return uint8_t(int(v + (255 - v) * 0.8)); };
    return MakeColorRef(t(RedOf(c)), t(GreenOf(c)), t(BlueOf(c)));
}

// The daily strip's colour of a bar code.
COLORREF CodeColour(int32_t code)
{
    // The values are COLORREFs, with blue in the high byte and red in the low one: 0xFF0000 is
    // blue, 0x0000FF is red and 0x80FFFF is a light yellow. Any code outside 1 to 5 gives white.
    switch (code) {
    case 1: return 0x80FFFF;
    case 2: return 0x00FF00;
    case 3: return 0xFF0000;
    case 4: return 0x0000FF;
    case 5: return 0x000000;
    default: return 0xFFFFFF;
    }
}

bool IsBarsStyle(int style) { return style == kStyleBars || style == kStyleBarsNoOpen || style == kStyleRangeBars; }
// Together with the bar styles, these are the styles for which each bar can be drawn without its
// neighbours. GetBarwisePaint and SetPriceLineApart accept no others.
bool IsCandleStyle(int style)
{
    return style == kStyleCandles || style == kStyleRenko || style == kStyleLineBreak || style == kStyleHeikinAshi;
}

} // namespace

// Filled by FillPaintTools and then only read, so that Paint and PaintPriceLine draw a bar with
// identical pens. For the footprint style only the style and the two up and down shadow pens are
// set.
struct CBaseData::sPaintTools {
    int style = 0;
    float barWidth = 0;
    int w = 1;  // line width of bars and Kagi
    int h = 1;  // half body width
    GdiPen shadow, up, down, thickUp, upShadow, downShadow, upWick, downWick;
    GdiBrush upBrush, downBrush;
};

const QFont& CBaseData::FontLarge()
{
    // Made at the first use and kept in the member, so later paints reuse it. The other two fonts
    // work the same way.
    if (!m_fontLarge)
        m_fontLarge = MakeGdiFont(QStringLiteral("Arial"), 24, 700);
    return *m_fontLarge;
}

const QFont& CBaseData::FontMedium()
{
    if (!m_fontMedium)
        m_fontMedium = MakeGdiFont(QStringLiteral("Arial"), 16, 700);
    return *m_fontMedium;
}

const QFont& CBaseData::FontSmall()
{
    if (!m_fontSmall)
        m_fontSmall = MakeGdiFont(QStringLiteral("Segoe UI"), 15, 400);
    return *m_fontSmall;
}

bool CBaseData::HistoryLoading(int& received) const
{
    // Without a history `received` is left as it was, so callers set it to 0 beforehand.
    const CHistory* h = m_history.load();
    if (!h)
        return false;
    // Limited while still a size_t, since a larger count would turn into a wrong or negative
    // number in the int.
    received = int(std::min<size_t>(h->GetCount(), size_t(INT32_MAX)));
    // A history waits for its data from the request until its synchronisation has finished;
    // one never asked for (no login) waits for nothing.
    return !h->IsActive() && h->IsRequested();
}

void CBaseData::DrawHighLowCaption(Gdi& dc, const GdiRect& rect)
{
    // A 0 on either side means that the symbol has no such price yet, and half a range is not
    // shown.
    const CSymbol* symbol = m_symbol.load();
    if (!symbol || symbol->GetLow(1) == 0 || symbol->GetHigh(2) == 0)
        return;
    const QString text = symbol->GetLowText(1) + QStringLiteral(" - ") + symbol->GetHighText(2);
    // Font, alignment and background mode are put back by hand at the end, because Paint goes on
    // with the same saved DC. The text colour is set by the caller.
    const QFont old = dc.SelectFont(FontSmall());
    const unsigned align = dc.SetTextAlign(TaCenter | TaTop);
    const int mode = dc.SetBkMode(BkTransparent);
    // Over the bars, which are drawn after it and would hide it.
    DrawLabelOverObjects(dc, (rect.left + rect.right) / 2, rect.top + 6, text,
                         {rect.left + 1, rect.top + 1, rect.right, rect.bottom - 1});
    dc.SetBkMode(mode);
    dc.SetTextAlign(align);
    dc.SelectFont(old);
}

void CBaseData::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!view)
        return;
    const sBaseDataAppearance a = ViewAppearance(view);
    dc.SaveDC();

    // 1. The day's range of the symbol above the bars.
    if (m_showHighLow) {
        dc.SetTextColor(a.shadowColour);
        QRect pane;
        if (view->GetPaneRect(pane))
            DrawHighLowCaption(dc, GdiRect{pane.left(), pane.top(), view->GetPlotRight(), pane.bottom() + 1});
    }

    // The stacking follows from the order of the calls below: price line first, then delimiters,
    // then bars, then the price label and last the messages. PaintPriceLine repeats the first
    // three for a single row, so a change in their order has to be made there too.
    sPaintTools t;
    FillPaintTools(t, view, a);

    // -1 stands for no bars. Without a history the values stay like this and the test on lastBar
    // below catches it.
    int firstBar = -1, lastBar = -1;
    // 3. Footprint bars come from the intraday recorder, which this series does not hold.
    if (t.style != kStyleFootprint && m_history.load()) {
        GetVisibleRange(firstBar, lastBar, first, last);
        // The painters index m_times and the value lines directly, so the range must lie within
        // the series. For 12 bars a range of -3 to 15 becomes 0 to 11. An empty series gives a
        // lastBar of -1.
        firstBar = std::max(firstBar, 0);
        lastBar = std::min(lastBar, BarCount() - 1);
    }
    // 4. Nothing but the messages without bars to show.
    if (t.style != kStyleFootprint && (lastBar < 0 || firstBar > lastBar)) {
        PaintMessages(dc, view, false, false, 0, EmptyBuildReason());
        dc.RestoreDC();
        return;
    }
    if (t.style != kStyleFootprint) {
        view->ClipToPlotArea(dc);
        // PaintKagi depends on this pen: without the bicolour option it selects none before its
        // line first turns thin or thick. The code between here and the bars therefore has to put
        // it back.
        dc.SelectPen(t.shadow);
        dc.SelectBrush(t.upBrush);

        // 5. The price line at the last price built.
        if (a.showPriceLine && !m_priceLineApart) {
            const GdiPen old = dc.SelectPen(GdiPen::Solid(a.priceLineColour));
            const int y = view->PriceToY(m_lastBuiltPrice);
            dc.Line(1, y, view->GetPlotRight(), y);
            dc.SelectPen(old);
        }
        // 6. Where sessions (or months, years) begin.
        if (m_showDelimiter && t.style != kStyleKagi && t.style != kStyleLineBreak) {
            PaintSessionDelimiters(dc, view, firstBar, lastBar);
            // PaintSessionDelimiters leaves the DC without a clip. Unless it is set again, the
            // bars would run over the price scale and into other panes.
            view->ClipToPlotArea(dc);
        }
        // 7. The bars.
        switch (t.style) {
        case kStylePointFigure:
            PaintPointFigure(dc, view, a, t.h, firstBar, lastBar);
            break;
        case kStyleKagi:
            PaintKagi(dc, view, t, firstBar, lastBar);
            break;
        case kStylePitBars:
            PaintPitBars(dc, view, a, t.h, firstBar, lastBar);
            break;
        default:
            // The line, dots, candle and bar styles all come here. PaintBars tells them apart
            // itself.
            PaintBars(dc, view, t, firstBar, lastBar);
            break;
        }
        // 8. The last price on the price scale.
        view->ClipToPane(dc);
        view->DrawPriceLabel(dc, a.showPriceLabel, a.shadowColour, a.labelTextColour, m_lastBuiltPrice, GetDigits(), 0,
                             1, m_displayPercent, m_changePercent.load());
    } else {
        DrawFootprint(dc, view);
    }
    // 9. Why bars are missing.
    int received = 0;
    const bool loading = HistoryLoading(received);
    // No reason for an empty build is passed, since for the other styles this point is reached
    // only with bars to show.
    PaintMessages(dc, view, m_tooMany.load(), loading, received, QString());
    dc.RestoreDC();
}

void CBaseData::FillPaintTools(sPaintTools& t, const CChartObjectView* view, const sBaseDataAppearance& a) const
{
    t.style = m_param.style;
    // 2. Wicks in the shadow colour, or in darker up and down colours.
    t.upShadow = GdiPen::Solid(m_autoShadow ? Halved(a.upColour) : a.shadowColour);
    t.downShadow = GdiPen::Solid(m_autoShadow ? Halved(a.downColour) : a.shadowColour);
    // The footprint has its own widths and pens in DrawFootprint, so the rest keeps its defaults.
    if (t.style == kStyleFootprint)
        return;
    t.barWidth = view->GetBarWidth();
    // The lines thicken with the zoom: a bar width of 5 gives 2 pixels and a width of 10 gives 3.
    // The remaining styles keep a width of 1.
    if (t.style == kStyleBars || t.style == kStyleBarsNoOpen || t.style == kStyleRangeBars || t.style == kStyleKagi)
        t.w = std::max(1, BoundedInt(1 + t.barWidth / 5));
    t.shadow = GdiPen::GeometricFlat(PenSolid, t.w, a.shadowColour);
    t.up = GdiPen::GeometricFlat(PenSolid, t.w, a.upColour);
    t.down = GdiPen::GeometricFlat(PenSolid, t.w, a.downColour);
    t.thickUp = GdiPen::GeometricFlat(PenSolid, t.w + 1, a.upColour);
    t.upBrush = GdiBrush::Solid(a.upColour);
    t.downBrush = GdiBrush::Solid(a.downColour);
    t.upWick = GdiPen::Solid(a.upColour);
    t.downWick = GdiPen::Solid(a.downColour);
    const bool touching = t.style == kStyleRenko || t.style == kStyleLineBreak;
    // A body reaches from x - h to x + h, so it is 2h + 1 pixels wide. At a bar width of 10, Renko
    // and line break get h = 5 and meet their neighbours. The others get h = 4 and leave a gap.
    // Never below 1, so that a body remains visible at any zoom.
    t.h = std::max(1, BoundedInt(t.barWidth * 0.5) - (touching ? 0 : 1));
}

// Answers whether the picture of each bar depends on nothing but its four prices and the options
// gathered in paint.state. False means that something else plays a part, such as markers, linked
// objects, a message box or the price line under the bars. The contents of `paint` count only when
// the result is true.
bool CBaseData::GetBarwisePaint(const CChartObjectView& view, sBarwisePaint& paint) const
{
    const int style = m_param.style;
    const sBaseDataAppearance a = ViewAppearance(&view);
    int received = 0;
    // The day codes under daily bars are read per bar, and not compared.
    if (!(IsCandleStyle(style) || IsBarsStyle(style)) || GetMarkerCount() > 0 || GetLinkedObjectCount() > 0 ||
        !m_history.load() || m_tooMany.load() || HistoryLoading(received) || (a.showPriceLine && !m_priceLineApart) ||
        (m_showDelimiter && GetPeriod() == 1440))
        return false;
    // The lines are handed out as bare pointers, so each must cover all the bars or a reader would
    // run past its end. The pointers hold only as long as the buffers in m_lines are neither
    // resized nor replaced.
    for (const int line : {kLineOpen, kLineHigh, kLineLow, kLineClose}) {
        if (m_lines[size_t(line)].size() < size_t(std::max(BarCount(), 0)))
            return false;
        paint.lines.push_back(m_lines[size_t(line)].data());
    }
    // Half a bar, the widest pen, the newest bar's 10-px tick.
    paint.reach = BoundedInt(view.GetBarWidth()) + 12;
    // Appends the raw bytes of a value. This suits plain values only: for a type that owns memory,
    // the bytes would show its pointer and not its contents.
    const auto put = [&paint](const auto& v) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&v);
        paint.state.insert(paint.state.end(), bytes, bytes + sizeof v);
    };
    // An option that changes how candles or bars look has to be added here as well. Otherwise a
    // change of it leaves the state equal and goes unnoticed.
    put(a), put(style), put(m_bicolor), put(m_gradient), put(m_autoShadow), put(m_showDelimiter), put(m_delimiterColour);
    put(m_priceLineApart);
    return true;
}

bool CBaseData::SetPriceLineApart(bool apart)
{
    // The request is granted only for candles and bars without markers, and the result tells the
    // caller what took effect. While the flag is set Paint leaves the price line out, so
    // PaintPriceLine has to be called for it to appear.
    m_priceLineApart = apart && (IsCandleStyle(m_param.style) || IsBarsStyle(m_param.style)) && GetMarkerCount() == 0;
    return m_priceLineApart;
}

void CBaseData::PaintPriceLine(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!view || !m_priceLineApart)
        return;
    // Rebuilds a single pixel row in the same order as Paint: the price line, then the delimiters
    // and bars that lie over it. Drawing the line alone on top of a finished picture would put it
    // in front of the bars.
    const sBaseDataAppearance a = ViewAppearance(view);
    int firstBar = -1, lastBar = -1;
    if (m_history.load()) {
        GetVisibleRange(firstBar, lastBar, first, last);
        firstBar = std::max(firstBar, 0);
        lastBar = std::min(lastBar, BarCount() - 1);
    }
    if (!a.showPriceLine || lastBar < 0 || firstBar > lastBar)
        return;
    sPaintTools t;
    FillPaintTools(t, view, a);
    const int y = view->PriceToY(m_lastBuiltPrice);
    // Whatever clears the clip below keeps to the row.
    constexpr int kFar = 1 << 24;
    dc.SaveDC();
    // The bound limits all drawing to row y, even after PaintSessionDelimiters has removed the
    // ordinary clip. It is lifted explicitly at the end, before the DC is restored.
    dc.SetClipBound(GdiRect{-kFar, y, kFar, y + 1});
    view->ClipToPlotArea(dc);
    dc.SelectPen(GdiPen::Solid(a.priceLineColour));
    dc.Line(1, y, view->GetPlotRight(), y);
    dc.SelectPen(t.shadow);
    dc.SelectBrush(t.upBrush);
    if (m_showDelimiter && t.style != kStyleKagi && t.style != kStyleLineBreak) {
        PaintSessionDelimiters(dc, view, firstBar, lastBar);
        view->ClipToPlotArea(dc);
    }
    // The bars whose wick, body or ticks may reach the row, as Paint draws them.
    const int margin = t.w + 2;
    for (int i = firstBar; i <= lastBar; ++i) {
        const int y1 = view->PriceToY(Value(kLineOpen, i)), y2 = view->PriceToY(Value(kLineHigh, i));
        const int y3 = view->PriceToY(Value(kLineLow, i)), y4 = view->PriceToY(Value(kLineClose, i));
        // With a line width of 3 the margin is 5, so a bar whose prices lie between rows 100 and
        // 140 is redrawn for rows 95 to 145 and skipped for others.
        if (y < std::min({y1, y2, y3, y4}) - margin || y > std::max({y1, y2, y3, y4}) + margin)
            continue;
        // Drawing one bar alone works because candles and bars take nothing from the bar before
        // them. The line style would not, as it continues from the previous point. The newest bar
        // is recognised by the bar count and not by the end of this range, so it keeps its longer
        // tick.
        PaintBars(dc, view, t, i, i);
    }
    dc.SetClipBound(std::nullopt);
    dc.RestoreDC();
}

void CBaseData::PaintBars(Gdi& dc, CChartObjectView* view, const sPaintTools& t, int firstBar, int lastBar)
{
    const int style = t.style;
    const int period = GetPeriod();
    const bool candle = IsCandleStyle(style);
    const bool bars = IsBarsStyle(style);
    const bool plainBars = style == kStyleBars || style == kStyleBarsNoOpen;
    // The gradient is made of two halves, which need some room. At a half width of 5 or less the
    // plain brush is used.
    const bool gradient = m_gradient && t.h > 5;
    const int n = BarCount();
    const int markers = GetMarkerCount();
    for (int i = firstBar; i <= lastBar; ++i) {
        const FILETIME time = m_times[size_t(i)];
        const int x = BoundedInt(view->TimeToX(time, period));
        const float o = Value(kLineOpen, i), hi = Value(kLineHigh, i), lo = Value(kLineLow, i), c = Value(kLineClose, i);
        const int yO = view->PriceToY(o), yH = view->PriceToY(hi), yL = view->PriceToY(lo), yC = view->PriceToY(c);

        // Pens by price, by pixel for plain bars, then the bicolor wicks.
        dc.SelectPen(c < o ? t.downShadow : c > o ? t.upShadow : t.shadow);
        // Each selection here overrides the one before. Compared by pixel, a plain bar whose open
        // and close share a row gets the shadow pen even if the prices differ slightly. A smaller
        // y is the higher price, so yC < yO means rising.
        if (plainBars)
            dc.SelectPen(yC < yO ? t.up : yC > yO ? t.down : t.shadow);
        // With two colours there is no neutral case: an unchanged close counts as down.
        if (m_bicolor)
            dc.SelectPen(c > o ? t.upWick : t.downWick);

        if (style == kStyleLinear) {
            // The line runs on from the DC's current position, so the first bar of the range only
            // sets it. Nothing else may move that position between two bars.
            if (i == firstBar)
                dc.MoveTo(x, yC);
            else
                dc.LineTo(x, yC);
            continue;
        }
        if (style == kStyleDots) {
            // Lines leave out their end pixel, so the four rows are 2, 4, 4 and 2 pixels wide and
            // form a small round dot around the close.
            dc.Line(x - 1, yC - 2, x + 1, yC - 2);
            dc.Line(x - 2, yC - 1, x + 2, yC - 1);
            dc.Line(x - 2, yC, x + 2, yC);
            dc.Line(x - 1, yC + 1, x + 1, yC + 1);
            continue;
        }
        if (!candle && !bars)
            continue;

        // KPaint conditions that hold at this bar: glyphs above or below, paint for the bar.
        std::optional<GdiBrush> painterBrush;
        if (markers > 0) {
            int above = yH - 15, below = yL + 4;
            for (int m = 0; m < markers; ++m) {
                IBarMarker* f = GetMarker(m);
                // A marker may be attached here and yet aim at another object, so its target is
                // checked before its condition is asked for this bar's time.
                if (!f || f->TargetObject() != this || !f->IsTrueAtTime(time))
                    continue;
                if (f->Flags() & IBarMarker::kGlyph) {
                    const int gs = f->GlyphStyle();
                    DrawGlyph(dc, gs, x, (gs % 2) ? below : above, f->MarkBrushColor(), f->MarkPenColor());
                }
                if (f->Flags() & IBarMarker::kPaint) {
                    // The pen takes effect at once for the wick and the outline, while the fill is
                    // only remembered, because the candle code below selects its own brush first.
                    // If several markers hold at this bar, the last one decides the pen.
                    dc.SelectPen(GdiPen::GeometricFlat(PenSolid, t.w, f->PaintColor()));
                    if (!(f->Flags() & IBarMarker::kPaintOutlineOnly))
                        painterBrush = GdiBrush::Solid(f->PaintColor());
                }
            }
        }

        // Wick.
        if (m_bicolor && !bars) {
            // The wick is drawn in two parts, high to close and open to low, so that nothing
            // crosses the hollow body of a rising candle. In a falling one the parts do cross the
            // body, which is then filled over them.
            dc.Line(x, yH, x, yC + 1);
            dc.Line(x, yO, x, yL + 1);
        } else {
            dc.Line(x, yH, x, yL + 1);
        }

        const bool rising = c > o;
        const bool hollow = rising && m_bicolor;
        if (candle) {
            // An unchanged close falls under this case too.
            if (!rising) {
                dc.SelectBrush(t.downBrush);
            } else if (hollow) {
                dc.SelectBrush(GdiBrush::Hollow());
            } else if (gradient) {
                const COLORREF up = t.upBrush.colour;
                // Two mirrored halves run from the full colour at the edges to the tint in the
                // middle and overlap around x, so no gap shows. A rising body is painted right
                // here, with its close on top, and the falling one further down.
                dc.GradientFillH(GdiRect{x - t.h, yC, x + 1, yO + 1}, up, Tint(up));
                dc.GradientFillH(GdiRect{x - 1, yC, x + t.h + 1, yO + 1}, Tint(up), up);
            } else {
                dc.SelectBrush(t.upBrush);
            }
        }
        if (bars) {
            // The open tick points left and the close tick points right.
            if (style != kStyleBarsNoOpen)
                dc.Line(x - t.h, yO, x, yO);
            // The newest bar's close tick is 10 px at any zoom.
            const int tick = i == n - 1 ? 9 : t.h;
            dc.Line(x, yC, x + tick + 1, yC);
            continue;
        }
        // Open and close on one row leave no body to fill, so a level line of the same width takes
        // its place.
        if (yO == yC) {
            dc.Line(x - t.h, yO, x + t.h + 1, yO);
        } else if (gradient && !hollow) {
            // Only the falling body is left to do, since the rising one was painted when its brush
            // was chosen.
            if (!rising) {
                const COLORREF down = t.downBrush.colour;
                dc.GradientFillH(GdiRect{x - t.h, yO, x + 1, yC + 1}, down, Tint(down));
                dc.GradientFillH(GdiRect{x - 1, yO, x + t.h + 1, yC + 1}, Tint(down), down);
            }
        } else {
            if (painterBrush)
                dc.SelectBrush(*painterBrush);
            // Rectangle leaves out its right and bottom edges, hence the added 1. With x = 50 and
            // h = 4 the body covers columns 46 to 54.
            dc.Rectangle(x - t.h, std::min(yO, yC), x + t.h + 1, std::max(yO, yC) + 1);
        }
    }
}

void CBaseData::PaintPointFigure(Gdi& dc, CChartObjectView* view, const sBaseDataAppearance& a, int h, int firstBar,
                                 int lastBar)
{
    const float box = m_pfBox;
    if (!(box > 0))
        return;
    // A column never holds more boxes than a build may make.
    constexpr int kMaxBoxes = 1'000'000;
    const GdiPen xPen = GdiPen::Solid(a.pfXColour), oPen = GdiPen::Solid(a.pfOColour);
    dc.SelectBrush(GdiBrush::Hollow());
    const int period = GetPeriod();
    for (int i = firstBar; i <= lastBar; ++i) {
        const int x = BoundedInt(view->TimeToX(m_times[size_t(i)], period));
        const float hi = Value(kLineHigh, i);
        // A column that closes below its open was falling and is drawn as circles. Any other is
        // drawn as crosses.
        const bool oColumn = Value(kLineClose, i) < Value(kLineOpen, i);
        dc.SelectPen(oColumn ? oPen : xPen);
        float v = Value(kLineLow, i);
        // Boxes are stacked from the low upwards. A column from 10 to 13 with a box of 1 gets
        // three, starting at 10, 11 and 12.
        for (int k = 0; v < hi && k < kMaxBoxes; ++k) {
            const float next = v + box;
            const int yBottom = view->PriceToY(v), yTop = view->PriceToY(next);
            if (oColumn) {
                dc.Ellipse(x - h + 1, yBottom - 1, x + h, yTop + 1);
            } else {
                dc.Line(x - h + 1, yBottom - 1, x + h, yTop);
                dc.Line(x - h + 1, yTop + 1, x + h, yBottom);
            }
            // At large prices a small box may vanish in the rounding of a float: 16777216 + 1 is
            // 16777216 again. The loop would then draw the same box until the limit, so it stops
            // after drawing it once.
            if (!(next > v))
                break;
            v = next;
        }
    }
}

void CBaseData::PaintKagi(Gdi& dc, CChartObjectView* view, const sPaintTools& t, int firstBar, int lastBar)
{
    // One line: the points between two pen changes go out as one polyline, so its corners are
    // joined instead of leaving a notch where each step meets the next line.
    std::vector<QPoint> run;
    auto select = [&](const GdiPen& pen) {
        if (run.size() >= 2)
            dc.Polyline(run);
        // The last point is kept as the start of the next stretch. After A, B and C have been
        // drawn with the old pen, C alone remains, so the line goes on there without a break in
        // the new one.
        if (!run.empty())
            run.erase(run.begin(), run.end() - 1);
        dc.SelectPen(pen);
    };
    const int period = GetPeriod();
    for (int i = firstBar; i <= lastBar; ++i) {
        const int x = BoundedInt(view->TimeToX(m_times[size_t(i)], period));
        const float o = Value(kLineOpen, i), c = Value(kLineClose, i);
        // Chosen before the open is added, so the step across from the last close already has the
        // new line's colour.
        if (m_bicolor)
            select(c > o ? t.upWick : t.downWick);
        // The first line starts at its open; every later one steps across from the last close.
        run.emplace_back(x, view->PriceToY(o));
        if (i > 0) {
            // Past the previous line's start the line turns thin (a broken waist) or thick (a
            // broken shoulder).
            const float previousOpen = Value(kLineOpen, i - 1);
            // Read from the bar before even when that one lies left of the visible range, so the
            // first visible line turns thin or thick in the right place.
            if (c <= o && c < previousOpen) {
                // The point where the pen changes lies on the line itself. If the previous line
                // rose from 10 to 12 and this one falls from 12 to 8, the part down to 10 keeps
                // the old pen and the part from 10 to 8 is thin.
                run.emplace_back(x, view->PriceToY(previousOpen));
                select(t.shadow);
            } else if (c > o && c > previousOpen) {
                run.emplace_back(x, view->PriceToY(previousOpen));
                select(t.thickUp);
            }
        }
        run.emplace_back(x, view->PriceToY(c));
    }
    // The last stretch has no pen change after it, so it has to be drawn here.
    if (run.size() >= 2)
        dc.Polyline(run);
    if (!run.empty())
        dc.MoveTo(run.back().x(), run.back().y());
}

void CBaseData::PaintPitBars(Gdi& dc, CChartObjectView* view, const sBaseDataAppearance& a, int h, int firstBar,
                             int lastBar)
{
    const int period = GetPeriod();
    // Widths are relative to the largest volume in view, so one pass finds it before the second
    // draws. Bars whose x is negative do not count for it.
    float largest = 0;
    for (int i = firstBar; i <= lastBar; ++i)
        if (view->TimeToX(m_times[size_t(i)], period) >= 0)
            largest = std::max(largest, Value(kLineVolume, i));
    m_largestVisibleVolume = BoundedInt(largest);
    const GdiBrush upBrush = GdiBrush::Solid(a.upColour), downBrush = GdiBrush::Solid(a.downColour);
    dc.SelectPen(GdiPen::Solid(a.shadowColour));
    for (int i = firstBar; i <= lastBar; ++i) {
        const int x = BoundedInt(view->TimeToX(m_times[size_t(i)], period));
        const float volume = Value(kLineVolume, i);
        const int b = m_largestVisibleVolume == 0
                          ? 2
                          : std::max(2, BoundedInt(double(volume) * h * 2 / m_largestVisibleVolume));
        // A down volume beyond the bar's volume (the sides come from other fields of the bar)
        // fills the bar, never the pane above it.
        const double share = volume == 0 ? 0.0 : std::clamp(double(Value(kLineVolumeDown, i)) / volume, 0.0, 1.0);
        const int yH = view->PriceToY(Value(kLineHigh, i)), yL = view->PriceToY(Value(kLineLow, i));
        // The bar is split by height: with yH = 100, yL = 200 and a down share of 0.25 the split
        // lies at 175. The up colour fills the upper 75 pixels and the down colour the rest.
        const int split = BoundedInt(yL - (yL - yH) * share);
        dc.FillRect(GdiRect{x - b / 2, yH, x + b / 2 + 1, split}, upBrush);
        dc.FillRect(GdiRect{x - b / 2, split, x + b / 2 + 1, yL + 1}, downBrush);
        const int yO = view->PriceToY(Value(kLineOpen, i)), yC = view->PriceToY(Value(kLineClose, i));
        dc.Line(x - h, yO, x, yO);
        dc.Line(x, yC, x + h + 1, yC);
    }
}

void CBaseData::PaintSessionDelimiters(Gdi& dc, CChartObjectView* view, int firstBar, int lastBar)
{
    const IChartWindow* chart = view->GetChart();
    if (!chart)
        return;
    // The lines run through the full height of the chart window and not just this pane, so the
    // clip has to go. It is not put back: the caller must clip again before it draws anything
    // else.
    dc.SelectClipNone();
    const int top = 0, bottom = chart->GetClientHeight();
    const GdiPen old = dc.SelectPen(GdiPen::Solid(m_delimiterColour));
    const int period = GetPeriod();
    const float barWidth = view->GetBarWidth();
    // Gives a number that stays the same within one session, and a line is drawn where it changes.
    // Below 1440 that is the trading day, and above it calendar units in the chart's local time.
    // For 40320 the years 2019 and 2020 give 403 and 404, so a line appears at the first bar of
    // 2020.
    auto key = [&](FILETIME t) -> int64_t {
        if (period < 1440)
            return TradingDayOfTime(t);
        const SYSTEMTIME local = FileTimeToSystemTime(ChartLocalTime(Host(), t));
        switch (period) {
        case 1440: return local.wMonth;
        case 10080: return local.wYear;
        case 40320: return local.wYear / 5;
        case 120960: return local.wYear / 10;
        default: return 0;
        }
    };
    int64_t previous = 0;
    for (int i = firstBar; i <= lastBar; ++i) {
        const FILETIME time = m_times[size_t(i)];
        const int x = BoundedInt(view->TimeToX(time, period));
        const int64_t k = key(time);
        // The first bar of the range has nothing to be compared with, so it gets a line wherever
        // the session really began.
        if (i == firstBar || k != previous) {
            // Half a bar to the left, so the line stands between two bars and not through the new
            // session's first one.
            const int lineX = BoundedInt(x - barWidth * 0.5);
            dc.Line(lineX, top + 1, lineX, bottom - 17);
        }
        previous = k;
        if (period == 1440) {
            const int half = BoundedInt(1 + barWidth) / 2;
            // The codes are indexed by bar number like the times, so m_codes has to hold an entry
            // for each bar of a daily series.
            dc.FillSolidRect(GdiRect{x - half, bottom - 22, x + BoundedInt(1 + barWidth), bottom - 17},
                             CodeColour(m_codes[size_t(i)]));
        }
    }
    dc.SelectPen(old);
}

void CBaseData::PaintMessages(Gdi& dc, CChartObjectView* view, bool tooMany, bool loading, int received,
                              const QString& emptyReason)
{
    QRect pane;
    if ((!tooMany && !loading && emptyReason.isEmpty()) || !view->GetPaneRect(pane))
        return;
    // Clip, pen, brush, colours and font are changed from here on and not put back. Both callers
    // enclose the call in SaveDC and RestoreDC.
    view->ClipToPane(dc);
    const int cx = pane.left() + pane.width() / 2, cy = pane.top() + pane.height() / 2;
    dc.SelectPen(GdiPen::Solid(0x000000));
    dc.SelectBrush(GdiBrush::Solid(0xACACAC));
    dc.SetTextColor(0x000000);
    dc.SetBkMode(BkTransparent);
    dc.SetTextAlign(TaCenter | TaTop);
    const QString name = GetName();
    // The box is as wide as its widest line (a long symbol or period name), never narrower than 240.
    auto box = [&](int halfHeight, std::initializer_list<std::pair<const QFont*, QString>> lines) {
        // Half the width, so the smallest box is 240 pixels. A text of 300 pixels gives 150 + 6 on
        // each side and a box of 312.
        int half = 120;
        for (const auto& [font, text] : lines) {
            // Measuring depends on the selected font and leaves the last line's font behind. The
            // code after each box therefore selects its font again before writing.
            dc.SelectFont(*font);
            half = std::max(half, dc.GetTextExtent(text).width() / 2 + 6);
        }
        dc.Rectangle(cx - half, cy - halfHeight, cx + half, cy + halfHeight);
    };
    if (tooMany) {
        const QString lines[] = {QStringLiteral("Cannot calculate all data"), name + QStringLiteral(" - Too much bars"),
                                 QStringLiteral("Change data parameters")};
        box(50, {{&FontMedium(), lines[0]}, {&FontMedium(), lines[1]}, {&FontMedium(), lines[2]}});
        dc.SelectFont(FontMedium());
        // The offsets are measured from the pane's centre inside a box of 50 pixels either way.
        // The free row between the second and the third text sets the advice apart.
        dc.TextOut(cx, cy - 40, lines[0]);
        dc.TextOut(cx, cy - 20, lines[1]);
        dc.TextOut(cx, cy + 20, lines[2]);
    }
    if (!emptyReason.isEmpty()) {
        const QString lines[] = {QStringLiteral("Nothing to draw"), name + QStringLiteral(" - ") + emptyReason,
                                 QStringLiteral("Change data parameters")};
        box(50, {{&FontMedium(), lines[0]}, {&FontMedium(), lines[1]}, {&FontMedium(), lines[2]}});
        dc.SelectFont(FontMedium());
        dc.TextOut(cx, cy - 40, lines[0]);
        dc.TextOut(cx, cy - 20, lines[1]);
        dc.TextOut(cx, cy + 20, lines[2]);
    }
    // All the boxes share one centre, so the loading message, drawn last, lies over another that
    // is shown at the same time.
    if (loading) {
        const QString lines[] = {QStringLiteral("Loading: ") + name, QStringLiteral("%1 bars loaded").arg(received)};
        box(30, {{&FontMedium(), lines[0]}, {&FontLarge(), lines[1]}});
        dc.SelectFont(FontMedium());
        dc.TextOut(cx, cy - 20, lines[0]);
        dc.SelectFont(FontLarge());
        dc.TextOut(cx, cy, lines[1]);
    }
}

void CBaseData::DrawStatusBox(Gdi& dc, CChartObjectView* view)
{
    int received = 0;
    const bool loading = HistoryLoading(received);
    // The reason is asked for only once loading is over, so this function shows one box at most.
    // While data is still arriving, an empty chart says nothing about the settings.
    const QString empty = loading ? QString() : EmptyBuildReason();
    if (!view || (!loading && empty.isEmpty()))
        return;
    dc.SaveDC();
    PaintMessages(dc, view, false, loading, received, empty);
    dc.RestoreDC();
}

QString CBaseData::EmptyBuildReason() const
{
    // The box is the point times the box size: a size of 0 or less makes no column of the bars.
    const CHistory* h = m_history.load();
    // Reports a reason only when data is there and the box size alone keeps it from being drawn.
    // In all other cases the empty string tells the callers that there is no message.
    if (m_param.style != kStylePointFigure || m_param.pfBox > 0 || !h || !h->HasData())
        return {};
    return QStringLiteral("Box size %1").arg(m_param.pfBox);
}

} // namespace kh

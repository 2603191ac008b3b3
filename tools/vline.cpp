/*
 * Draws a line down the full height of the chart at one stored time, with that time as text in a
 * box at the bottom edge. Placing or dropping the line writes the time and then rebuilds the text,
 * which painting only reads. Paint turns the time into an x position and keeps it with a shown
 * flag; hit testing and the drag preview work from that x, so they answer for the last paint and
 * not for a time changed since.
 */
#include "tools/vline.h"

#include <cmath>
#include <cstring>

#include <QDateTime>
#include <QLocale>

#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/model/textroom.h"

namespace kh {

const sToolDescriptor CToolVL::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolVL",
    .headerName = u"Vertical Line",
    .nameString = u"VertLine",
    .kindName = u"Vertical Line",
    .paramDefault = u"VertLineParam",
    .appearanceDefault = u"VertLineAppearance",
    .paramSize = sizeof(sVLParam),
    .appearanceSize = sizeof(sLineF),
    .nameAfterVersion = -1,
    .sheetCaption = u"Vertical Line Properties",
    .command = 32970,
    .ui = ToolCommandUi(90, u"Vertical Line", 30, "tool-vertical-line"),
};

CToolVL::CToolVL(IChartHost& host) : CLabelledLineTool(host, kDescriptor) { Construct(); }

// The stored time is shown in the machine's own zone: 14:05 UTC reads 16:05 where local time is
// two hours ahead.
QString CToolVL::CaptionOf(FILETIME utc)
{
    // Chart texts are the program's own, whatever the process locale.
    const QDateTime local = FileTimeToDateTime(utc).toLocalTime();
    return QLocale::c().toString(local, QStringLiteral("MMM dd, yyyy HH:mm"));
}

// Must run after every write to m_param.time, as AddPoint and Drop do: Paint takes the finished
// label and does not format the time again.
void CToolVL::UpdateCaption() { SetTexts(GetName(), CaptionOf(m_param.time)); }

// One click is enough, so the first point already returns true; the price is not used.
bool CToolVL::AddPoint(FILETIME time, float, int)
{
    m_param.time = time;
    UpdateCaption();
    return true;
}

namespace {

// Shared gate of the drawing and box methods. The order matters, as each pointer is tested before
// the next call goes through it, and callers use the chart without testing it again.
bool CanDraw(const CChartObjectView* view)
{
    return view && view->GetPane() && view->GetScale() && view->GetScale()->GetRangeLocked() && view->GetChart();
}

} // namespace

GdiRect CToolVL::CaptionBox(const Gdi& dc, CChartObjectView* view, int x) const
{
    if (!CanDraw(view) || !AppearanceOf(view).showMarker)
        return {};
    const int textWidth = dc.GetTextExtent(GetLabel()).width();
    const IChartWindow* chart = view->GetChart();
    const int bottom = chart->GetClientHeight();
    // Two pixels of margin on each side: a text 100 wide on a line at 300 gives a box from 248 to
    // 352.
    int left = x - textWidth / 2 - 2;
    // A line near either end of the plot keeps its whole date on the time axis, still touching
    // the line, rather than cut by the window's edge or hidden under the corner's buttons.
    if (const int plotRight = chart->GetPlotRight(); x >= 0 && x <= plotRight)
        left = std::max(0, std::min(left, plotRight - textWidth - 4));
    // With a text 100 wide and the plot ending at 800, a line at 790 has its box moved from 738
    // back to 696, and one at 10 gets it at 0. A line outside the plot skips that shift, so its
    // box stays centred on it.
    return {left, bottom - 18, left + textWidth + 4, bottom};
}

QRect CToolVL::AxisLabelBox(const Gdi& dc, CChartObjectView* view) const
{
    // Tested here as well as in CaptionBox because TimeToX is called on the view first. The x is
    // worked out afresh, so the answer does not depend on an earlier Paint.
    if (!CanDraw(view))
        return {};
    return CaptionBox(dc, view, BoundedInt(view->TimeToX(m_param.time, 0))).ToQRect();
}

void CToolVL::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    // Cleared before the early return, so a line that could not be drawn cannot be hit at its old
    // place.
    m_shown = false;
    if (!CanDraw(view))
        return;
    const IChartWindow* chart = view->GetChart();
    const sLineAppearance a = AppearanceOf(view);
    // The width is taken whole; below one pixel it follows the bar width.
    const float whole = std::trunc(a.WidthF());
    // The comparison with itself fails only for NaN, which then counts as 0. A width of 2.7 gives
    // 2, and 0.6 gives 0.
    const int width = PenWidth(whole == whole ? whole : 0, view);
    m_lineX = BoundedInt(view->TimeToX(m_param.time, 0));
    const int bottom = chart->GetClientHeight();
    // The clip is lifted so the line can cross all panes and reach the box at the bottom;
    // ClipToPane at the end sets the pane's clip for what is drawn next.
    dc.SelectClipNone();
    const int style = PenStyleOf(a.penStyle);
    const GdiPen old = dc.SelectPen(GdiPen::Geometric(style, width, a.lineColor));
    dc.Line(m_lineX, 0, m_lineX, bottom);
    dc.SelectPen(old);
    // Drawn after the line, so the box covers its foot. The line's pen is already put back, so the
    // border uses the caller's pen and only the fill has the line colour.
    if (const GdiRect box = CaptionBox(dc, view, m_lineX); !box.IsEmpty()) {
        const QString caption = GetLabel();
        // The axis's labels drawn after it keep off it too.
        if (CTextRoom* room = dc.TextRoom())
            room->Reserve(box);
        const GdiBrush oldBrush = dc.SelectBrush(GdiBrush::Solid(a.lineColor));
        dc.Rectangle(box);
        dc.SelectBrush(oldBrush);
        const COLORREF oldColour = dc.SetTextColor(a.markerTextColor);
        const int oldMode = dc.SetBkMode(BkTransparent);
        GdiRect text = box;
        text.left += 2;
        dc.DrawText(caption, text, DtLeft | DtSingleLine | DtVCenter | DtNoClip);
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldColour);
    }
    view->ClipToPane(dc);
    m_shown = true;
}

int CToolVL::CheckPoint(int, int x, int, CChartObjectView*)
{
    // Only the horizontal distance counts, since the line runs the full height.
    if (!m_shown || std::abs(x - m_lineX) > kHitTolerance)
        return 0;
    SetHitPart(0);
    return 1;
}

void CToolVL::DrawRubberBand(Gdi& dc, int x, int, float, IChartWindow* chart)
{
    CChartObjectView* view = GetCurrentView();
    if (!view || !view->GetPane() || !view->GetScale() || !chart)
        return;
    SetDigits(view->GetScale()->GetDigits());
    const sLineAppearance a = AppearanceOf(nullptr);
    // A style outside the visible range, the null pen included, falls back to solid so the line
    // can be seen while it is being placed.
    const int style = a.penStyle >= PenSolid && a.penStyle < PenNull ? a.penStyle : int(PenSolid);
    const GdiPen old = dc.SelectPen(GdiPen::Cosmetic(style, 1, a.lineColor));
    dc.Line(x, 0, x, chart->GetClientHeight());
    dc.SelectPen(old);
}

void CToolVL::DrawDragPreview(Gdi& dc, int x, int, float)
{
    CChartObjectView* view = GetCurrentView();
    if (!view || !view->GetChart())
        return;
    // Keeps the distance between mouse and line: with the line at 300, m_dragX at 302 and the
    // mouse at 350, the preview stands at 348.
    const int lx = m_lineX + (x - m_dragX);
    dc.Line(lx, 0, lx, view->GetChart()->GetClientHeight());
}

void CToolVL::Drop(int, int, int, FILETIME time, float, CChartObjectView*, int)
{
    if (time == 0)
        return;  // off the chart's bars
    m_param.time = time;
    UpdateCaption();
}

QString CToolVL::GetCursorValueAsText(const QString&, FILETIME, CChartObjectView*)
{
    return QLatin1Char('\n') + GetLabel() + QLatin1Char('\n') + Comment();
}

FILETIME CToolVL::GetLastTime() { return FileTimeNow(); }
FILETIME CToolVL::GetEndTime() const { return FileTimeNow(); }

} // namespace kh

KH_TOOL_KIND(kh::CToolVL, kh::CToolVL::kTypeId);
